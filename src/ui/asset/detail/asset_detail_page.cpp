#include "ui/asset/detail/asset_detail_page.h"

#include "bean/billlist/range_bill_list_credit.h"
#include "bean/billlist/range_bill_list_debt.h"
#include "bean/billlist/range_bill_list_month.h"
#include "core/async/fire_and_forget.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/asset/asset_helper.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/simple_option_list_sheet.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"
#include "widgets/refresh_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kDetailSide = 12;

// The card behind the header's lines.
class AssetDetailHeaderCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::Card));
        p.drawRoundedRect(rect(), OptionRowStyles::kGroupCorner, OptionRowStyles::kGroupCorner);
    }
};

std::unique_ptr<BillListCore> billListFor(const Asset &a)
{
    if (a.type == Asset::typeDebtLoan)
        return std::make_unique<RangeBillListDebt>(a);
    const int day = a.creditInfo ? a.creditInfo->statedate : -1;
    if (a.type == Asset::typeCredit && day >= 1 && !(a.isHuaBei() && day == 1))
        return std::make_unique<RangeBillListCredit>(a);
    auto list = std::make_unique<RangeBillListMonth>(a);
    return list;
}
} // namespace

AssetDetailHeader AssetDetailHeader::of(const Asset &a, bool amountVisible)
{
    AssetDetailHeader h;
    double money = a.getMoneyWithInstalment();
    if (std::fabs(money) < 0.01)
        money = 0;
    h.caption = S::yue();
    if (a.type == Asset::typeCredit)
        h.caption = money == 0 ? S::asset_credit_no_debt()
            : money > 0        ? S::asset_credit_over()
                               : S::account_credit_debt();
    const QString sign = CurrencyHelper::getAssetSign(&a);
    h.amount = amountVisible ? formatMoney(a.type == Asset::typeDebtLoan ? std::fabs(money) : money, -1, sign)
                             : QStringLiteral("******");
    if (a.getInstallMoney() > 0)
        h.installment = S::asset_detail_has_installment_prefix() + formatMoney(a.getInstallMoney(), -1, sign)
            + S::asset_detail_has_installment_suffix();
    if (a.type != Asset::typeCredit)
        return h;
    const CreditInfo credit = a.creditInfo.value_or(CreditInfo());
    const bool shared = credit.shareAsset || credit.shareMoney;
    std::optional<double> limit = credit.limit;
    if (credit.shareAsset && credit.shareAsset->creditInfo)
        limit = credit.shareAsset->creditInfo->limit;
    const bool limitSet = limit && *limit >= 0;
    h.cells << Cell { shared ? S::account_credit_limit_shared() : S::account_credit_limit_short(),
        limitSet ? formatMoney(*limit) : S::common_not_set(), limitSet };
    h.cells << Cell { S::credit_available(),
        limitSet ? formatMoney(std::max(0.0, a.getAvailable())) : S::common_not_set(), limitSet };
    const bool dayOk = credit.statedate >= 1;
    h.cells << Cell { S::account_state_date_short(),
        dayOk ? QStringLiteral("%1").arg(credit.statedate, 2, 10, QLatin1Char('0')) : S::common_not_set(),
        dayOk };
    const auto next = CreditInfo::getNextPayDate(&credit);
    h.cells << Cell { S::account_pay_date_short(),
        next ? DateTimeExtension::formattedMonthDate(*next) : S::common_not_set(),
        credit.paydate.has_value() };
    return h;
}

AbsAssetDetailPage::AbsAssetDetailPage(Asset asset, QWidget *parent)
    : QWidget(parent)
    , _asset(std::move(asset))
{
    setObjectName(QStringLiteral("asset_detail_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    DVAppBarOptions bar;
    _titleLabel = themedLabel(
        _asset.name, DVAppBar::titleStyle(currentTheme()), textRoleColor(TextRole::AppBarTitle));
    bar.titleWidget = _titleLabel;
    QPointer self = this;
    SimpleBarActionOptions more;
    more.title = S::common_setting();
    more.semanticsIdentifier = QStringLiteral("asset_detail_setting");
    bar.actions << DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                self->openSettings();
        },
        more);
    col->addWidget(DVAppBar::build(bar, this));

    _header = new AssetDetailHeaderCard(this);
    _header->setObjectName(QStringLiteral("asset_detail_header"));
    auto *hcol = new QVBoxLayout(_header);
    hcol->setContentsMargins(OptionRowStyles::kOptionItemPadding);
    _caption = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint));
    _caption->setObjectName(QStringLiteral("asset_detail_caption"));
    _amount = themedLabel(
        QString(), textStyleOf(TextRole::HeadlineSmall, 26, 700), textRoleColor(TextRole::BodyLarge));
    _amount->setObjectName(QStringLiteral("asset_detail_amount"));
    _cells = themedLabel(QString(), textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall));
    _cells->setObjectName(QStringLiteral("asset_detail_cells"));
    hcol->addWidget(_caption);
    hcol->addWidget(_amount);
    hcol->addWidget(_cells);
    auto *entries = new QHBoxLayout;
    auto *stat = DVBtnV2::secondaryTonal(S::stat_title(), [self] {
        if (self)
            NamedRoutes::push(QStringLiteral("SingleStatPage"),
                { { QStringLiteral("assetId"), self->getAssetId() } }, self);
    });
    stat->setObjectName(QStringLiteral("asset_detail_stat"));
    auto *edit = DVBtnV2::secondaryTonal(S::common_edit(), [self] {
        if (self)
            AssetHelper::gotoEdit(self, self->_asset);
    });
    edit->setObjectName(QStringLiteral("asset_detail_edit"));
    // The account's month-end balances (its value line).
    auto *trend = DVBtnV2::secondaryTonal(S::asset_line(), [self] {
        if (self)
            NamedRoutes::push(QStringLiteral("AssetLinePage"),
                { { QStringLiteral("asset"), QVariant::fromValue(self->_asset) } }, self);
    });
    trend->setObjectName(QStringLiteral("asset_detail_trend"));
    entries->addWidget(stat, 1);
    entries->addWidget(trend, 1);
    entries->addWidget(edit, 1);
    hcol->addLayout(entries);
    auto *headerBox = new QWidget(this);
    auto *hb = new QVBoxLayout(headerBox);
    hb->setContentsMargins(kDetailSide, kDetailSide, kDetailSide, 0);
    hb->addWidget(_header);
    col->addWidget(headerBox);

    _model = new BillListModel(billListFor(_asset), this);
    _list = new RefreshListView(this);
    _list->setObjectName(QStringLiteral("asset_detail_bills"));
    _list->setItemModel(_model, new BillListDelegate(_list));
    col->addWidget(_list, 1);

    auto *bottom = new QWidget(this);
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(kDetailSide, 8, kDetailSide, kDetailSide);
    const bool credit = _asset.type == Asset::typeCredit;
    auto *add = DVBtnV2::primaryOutline(S::add_new_bill(), [self] {
        if (self)
            NamedRoutes::push(QStringLiteral("SubmitBillPage"),
                { { QStringLiteral("initAssetId"), self->getAssetId() } }, self);
    });
    add->setObjectName(QStringLiteral("asset_detail_add_bill"));
    auto *second = DVBtnV2::primary(credit ? S::tranfser_credit_simple() : S::transfer(), [self, credit] {
        if (!self)
            return;
        QVariantMap args { { QStringLiteral("initType"), 2 } };
        args.insert(
            credit ? QStringLiteral("transferInAssetId") : QStringLiteral("initAssetId"), self->getAssetId());
        NamedRoutes::push(QStringLiteral("SubmitBillPage"), args, self);
    });
    second->setObjectName(QStringLiteral("asset_detail_transfer"));
    bl->addWidget(add, 1);
    bl->addWidget(second, 1);
    col->addWidget(bottom);

    rebuildHeader();
    initState();
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->doRefresh(), "asset detail refresh");
    });
}

AbsAssetDetailPage::~AbsAssetDetailPage() = default;

void AbsAssetDetailPage::rebuildHeader()
{
    const AssetDetailHeader h = AssetDetailHeader::of(_asset);
    _titleLabel->setText(_asset.name);
    _caption->setText(h.caption);
    _amount->setText(h.amount);
    QStringList cells;
    for (const AssetDetailHeader::Cell &c : h.cells)
        cells << c.caption + QStringLiteral("  ") + c.value;
    if (!h.installment.isEmpty())
        cells.prepend(h.installment);
    _cells->setText(cells.join(QStringLiteral("    ")));
    _cells->setVisible(!cells.isEmpty());
}

QCoro::Task<> AbsAssetDetailPage::doRefresh()
{
    QPointer self = this;
    _loading = true;
    const QList<Bill> bills
        = co_await BillDao().listByAsset(SessionContext::instance().loginUserId(), _asset.assetId, 0, -1);
    if (!self)
        co_return;
    _model->refresh(bills);
    _loading = false;
}

EventMap AbsAssetDetailPage::initEventBus()
{
    QPointer self = this;
    auto asset = [self](const QVariant &v) {
        if (self)
            self->onAssetChanged(v);
    };
    // Bill events reload the account's bills after the current frame.
    auto reload = [self](const QVariant &) {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    fireAndForget(self->doRefresh(), "asset detail reload");
            });
    };
    return { { QStringLiteral("asset.submit"), asset },
        { QStringLiteral("asset.detail_change_single"), asset },
        { QStringLiteral("bill.on_sync_success"), reload }, { QStringLiteral("bill.add"), reload },
        { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload } };
}

void AbsAssetDetailPage::onAssetChanged(const QVariant &payload)
{
    if (!payload.canConvert<Asset>())
        return;
    Asset next = payload.value<Asset>();
    if (next.assetId != _asset.assetId)
        return;
    const bool reread = next.name != _asset.name
        || (next.creditInfo ? next.creditInfo->statedate : -1)
            != (_asset.creditInfo ? _asset.creditInfo->statedate : -1)
        || (next.creditInfo ? next.creditInfo->statein : 0)
            != (_asset.creditInfo ? _asset.creditInfo->statein : 0);
    next.installmentList = _asset.installmentList;
    _asset = next;
    rebuildHeader();
    if (reread)
        fireAndForget(doRefresh(), "asset detail reread");
}

void AbsAssetDetailPage::openSettings()
{
    QPointer self = this;
    SimpleOptionListSheetOptions o;
    o.title = _asset.name;
    o.options = { S::common_edit(), S::common_delete() };
    auto held = std::make_shared<QPointer<QWidget>>();
    o.onSelected = [self, held](int index, const QString &) {
        if (*held)
            closeRouteOf(*held);
        if (!self)
            return;
        if (index == 0)
            AssetHelper::gotoEdit(self, self->_asset);
        else
            AssetHelper::deleteAsset(self, self->_asset, [self] {
                if (self)
                    closeRouteOf(self);
            });
    };
    auto *sheet = new SimpleOptionListSheet(o);
    *held = sheet;
    OverlayOptions overlay;
    overlay.routeName = QStringLiteral("asset_detail_settings");
    overlay.contentPaintsPanel = true;
    pushOverlay(this, OverlayKind::Sheet, sheet, overlay);
}
