/*
 * Carries out what a link asks for: a page is pushed on a navigator, an address goes to the URL
 * opener and a message to the toast. The static open() is the entry; it hands GotoHandler a new
 * instance of this class as its context and turns a parse error into a logged false.
 * PageNotAvailable is a plain placeholder page that pops itself.
 */
#include "ui/goto/app_goto_actions.h"

#include "core/functions.h"
#include "core/goto/goto_handler.h"
#include "generated/l10n/s/common.h"
#include "generated/l10n/s/not.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "utils/logger/logger.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// The navigator is held by a QPointer, which turns null when the navigator is destroyed, so
// openPage tests it before pushing.
AppGotoActions::AppGotoActions(Navigator *navigator)
    : _navigator(navigator ? navigator : Navigator::main())
{
}

QCoro::Task<> AppGotoActions::openPage(GotoTarget target)
{
    // Without the in-app web page, the system browser shows the address
    // with the client's web parameters.
    if (target.page == Routes::kWebView && !NamedRoutes::has(target.page)) {
        co_await ::openUrlOrSay(target.params.value(QStringLiteral("url")).toString(), true);
        co_return;
    }
    if (!_navigator) {
        logw(QStringLiteral("GotoHandler: no navigator for ") + target.page);
        co_return;
    }
    // A page no feature defines yet opens as the not-available page.
    _navigator->push(NamedRoutes::build(target.page, target.params));
}

QCoro::Task<bool> AppGotoActions::openUrl(QString url, bool beautyUrl)
{
    co_return co_await ::openUrlOrSay(std::move(url), beautyUrl);
}

// The qualified name picks the free function; a plain toast(text) would find this method and
// recurse without end.
void AppGotoActions::toast(QString text)
{
    ::toast(text);
}

QCoro::Task<bool> AppGotoActions::open(QString link, std::optional<QString> title)
{
    try {
        co_return co_await GotoHandler::openGoto(
            std::make_shared<AppGotoActions>(), std::move(link), std::move(title));
    } catch (const GotoParseError &e) {
        // Just GotoParseError ends here as false; another exception passes on to the awaiting
        // caller.
        loge(QStringLiteral("GotoHandler: not a link"), QString::fromUtf8(e.what()));
        co_return false;
    }
}

PageNotAvailable::PageNotAvailable(const QString &page, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page_not_available"));
    setProperty("page", page);
    auto *column = new QVBoxLayout(this);
    // Stretches of 1 above and 2 below split the spare height, so 300 spare pixels put 100 above
    // the text and 200 below the button.
    column->addStretch(1);
    auto *label = new QLabel(S::not_support(), this);
    label->setObjectName(QStringLiteral("page_not_available_text"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(currentTheme().text(TextRole::TitleMedium).font());
    column->addWidget(label);
    column->addSpacing(16);
    auto *close = DVButtonV2::label(
        S::common_close(),
        [this] {
            // Looked up at tap time, as the page may not be inside a navigator yet while it is
            // constructed.
            if (Navigator *nav = Navigator::of(this))
                nav->pop();
        },
        DVButtonV2Size::h40);
    close->setObjectName(QStringLiteral("page_not_available_close"));
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch(2);
}

void PageNotAvailable::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Background));
}
