/*
 * Shows a spinner at once, then replaces it in the same layout when checkMode, a coroutine started
 * by the constructor, has its answer. The constructor must set up _column and _shown before that
 * start, since checkMode uses both. _shown holds whatever widget is on display: first the spinner,
 * then the notice or the list. The page paints its own canvas colour behind them.
 */
#include "ui/feedback/feedback_entry_page.h"

#include "core/async/fire_and_forget.h"
#include "core/feedback/feedback_mode.h"
#include "core/network/api/client_api.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

FeedbackEntryPage::FeedbackEntryPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("feedback_entry_page"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _shown = new ActivityIndicator(10, {}, this);
    _column->addWidget(_shown, 1, Qt::AlignCenter);
    fireAndForget(checkMode(), "feedback mode");
}

QCoro::Task<> FeedbackEntryPage::checkMode()
{
    // The page may be destroyed while the request runs, so members may be touched after the await
    // only once this pointer has been checked.
    QPointer<FeedbackEntryPage> self = this;
    std::optional<QString> text;
    try {
        // Named before awaiting: GCC 12 destroys temporaries of an awaited
        // expression twice.
        const ClientAPI api;
        const QString uid = SessionContext::instance().loginUserId();
        auto request = api.checkFeedback2(uid);
        const auto r = co_await std::move(request);
        if (r.isSuccess())
            text = r.data;
    } catch (const std::exception &) {
        // Any failure shows the default list.
    }
    if (!self)
        co_return;
    // After a failure text is still empty, and the parser turns that into a mode too.
    const FeedbackMode mode = FeedbackModeParser::fromApi(text);
    // Deletion waits for the event loop, and the layout drops the spinner when it goes.
    _shown->deleteLater();
    if (mode == FeedbackMode::disable) {
        auto *page = new QWidget(this);
        page->setObjectName(QStringLiteral("feedback_disabled"));
        auto *col = new QVBoxLayout(page);
        col->setContentsMargins(0, 0, 0, 0);
        DVAppBarOptions bar;
        bar.title = S::feedback_title();
        bar.centerTitle = true;
        bar.withDivider = true;
        col->addWidget(DVAppBar::build(bar, page));
        auto *note = new QLabel(S::feedback_disable_guide(), page);
        note->setObjectName(QStringLiteral("feedback_disable_guide"));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        note->setContentsMargins(24, 0, 24, 0);
        col->addWidget(note, 1);
        _shown = page;
    } else {
        const bool user = mode == FeedbackMode::user;
        _shown = NamedRoutes::buildContent(Routes::kFeedbackList,
            { { QStringLiteral("mode"), user ? QStringLiteral("user") : QStringLiteral("defaultMode") },
                { QStringLiteral("tab"), user ? QStringLiteral("mine") : QStringLiteral("all") } });
        // If no content was built, the page stays empty and shown() returns null.
        if (!_shown)
            co_return;
        _shown->setParent(this);
    }
    _column->addWidget(_shown, 1);
}

void FeedbackEntryPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Canvas));
}
