// The left navigation column signed out and signed in, the month chooser
// and the reimbursement card.
#include "preview_registry.h"

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/session/session_context.h"
#include "ui/home/side/app_bar_chose_month_widget.h"
#include "ui/home/side/bao_xiao_entry_widget.h"
#include "ui/home/side/pc_left_side.h"

#include <QDateTime>
#include <QHBoxLayout>

namespace {

void holdUser()
{
    Json user = Json::object();
    user["id"] = "u1";
    user["name"] = "  Lin Xiaoyu  ";
    user["time"] = QDateTime::currentSecsSinceEpoch() - 412 * 86400;
    AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
    SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("tok"));
    HomeSwitchProviders::instance().baoxiaoSwitchProvider.set(true);
}

QWidget *columns()
{
    auto *row = new QWidget();
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(24);
    auto *signedOut = new PcLeftSide(false);
    signedOut->setFixedWidth(160);
    layout->addWidget(signedOut);
    holdUser();
    leftSideIndexProvider().set(HomeNavKey::budgets);
    auto *signedIn = new PcLeftSide(true);
    signedIn->setFixedWidth(160);
    layout->addWidget(signedIn);
    auto *narrow = new PcLeftSide(true);
    narrow->setFixedWidth(130);
    layout->addWidget(narrow);
    layout->addStretch(1);
    return row;
}

QWidget *smallViews()
{
    BaoXiaoEntryWidget::Options open;
    open.total = 1280.5;
    open.unreimbursed = 320;
    open.period = DateFilter::create(2025, 3);
    BaoXiaoEntryWidget::Options settled = open;
    settled.unreimbursed = 0;
    settled.period = DateFilter::newYearFilter(2025);
    settled.isV2 = true;
    return previewBoard({
        { QStringLiteral("month chooser, month"),
            new AppBarChoseMonthWidget(DateFilter::create(2025, 3), nullptr) },
        { QStringLiteral("month chooser, all"), new AppBarChoseMonthWidget(DateFilter(), nullptr) },
        { QStringLiteral("reimbursement card"), new BaoXiaoEntryWidget(open) },
        { QStringLiteral("reimbursement card, settled, V2"), new BaoXiaoEntryWidget(settled) },
    });
}

static PreviewRegistrar reg({
    { "home_side_columns", columns, { 560, 720 } },
    { "home_side_views", smallViews, { 820, 260 } },
});

} // namespace
