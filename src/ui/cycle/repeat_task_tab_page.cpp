/*
 * Builds a page whose app bar holds a two-segment switch and whose body is a stacked widget
 * holding both lists, so switching tabs changes which list is visible without rebuilding either.
 * The shared state is _current: it decides the visible list, the checked segment, the list to
 * refresh and the guide to open. A tap on a segment goes through _setCurrentPage, which updates
 * the stack, both lists and the segments together. A refresh starts in refreshCurrent and ends
 * when a list runs the callback it got at construction, which resets the button.
 */
#include "ui/cycle/repeat_task_tab_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/api_configs.h"
#include "generated/l10n/s.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/segment_pill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace repeat_task_tab_detail {
// The rounded track the two segments sit on.
class SegmentTrack : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is looked up on every paint, so a changed theme shows at the next repaint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::SubtleBgV2));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};
} // namespace repeat_task_tab_detail

// An initialTab other than 1 becomes 0, so 1 gives 1 while 7 or -1 gives 0. This keeps _current a
// valid index for the stack and the segments.
RepeatTaskTabPage::RepeatTaskTabPage(int initialTab, QWidget *parent)
    : QWidget(parent)
    , _current(initialTab == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("repeat_task_tab_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *track = new repeat_task_tab_detail::SegmentTrack();
    auto *segRow = new QHBoxLayout(track);
    segRow->setContentsMargins(2, 2, 2, 2);
    segRow->setSpacing(0);
    const QStringList titles { S::installment_list_title(), S::repeattask_list_title() };
    for (int i = 0; i < 2; ++i) {
        const SegmentPillLook look { .thumb = [](const AppTheme &t) { return t.color(ColorRole::CardBgV2); },
            .extraWidth = 28,
            .height = 32 };
        // The lambda copies i, so each segment keeps its own tab index after the loop ends.
        auto *seg = new SegmentPill(
            titles.at(i), look, [this, i] { _setCurrentPage(i); }, track);
        seg->setObjectName(
            i == 0 ? QStringLiteral("repeat_tab_installment") : QStringLiteral("repeat_tab_recurring"));
        seg->setAccessibleName(titles.at(i));
        _segments << seg;
        segRow->addWidget(seg);
    }
    // Created before the lists, because their callbacks reach this button through stopRefresh().
    _refresh = new DVRefreshAppBarButton([this] { refreshCurrent(); }, QStringLiteral("repeat_tab_refresh"));
    SimpleBarActionOptions help;
    help.title = QStringLiteral("?");
    help.semanticsLabel = S::title_guide();
    help.semanticsIdentifier = QStringLiteral("repeat_tab_help");
    auto *helpAction = DVAppBar::buildSimpleBarAction([this] { openGuide(); }, help);
    DVAppBarOptions bar;
    bar.titleWidget = track;
    bar.centerTitle = true;
    bar.withDivider = true;
    bar.actions = { _refresh, helpAction };
    column->addWidget(DVAppBar::build(bar, this));

    _pages = new QStackedWidget(this);
    // Added first, so it gets stack index 0 and matches tab 0. The order of the two addWidget
    // calls has to follow the order of the titles.
    _installmentList = new InstallmentListPage(_current == 0, [this] { stopRefresh(); });
    _pages->addWidget(_installmentList);
    _repeatList = new RepeatTaskListPage(_current == 1, [this] { stopRefresh(); });
    _pages->addWidget(_repeatList);
    _pages->setCurrentIndex(_current);
    column->addWidget(_pages, 1);
    updateSegments();
}

void RepeatTaskTabPage::_setCurrentPage(int tab)
{
    // Tapping the segment already shown changes nothing, so the lists get no repeated setActive
    // call.
    if (tab == _current)
        return;
    _current = tab;
    _pages->setCurrentIndex(tab);
    _repeatList->setActive(tab == 1);
    _installmentList->setActive(tab == 0);
    updateSegments();
}

void RepeatTaskTabPage::updateSegments()
{
    for (int i = 0; i < _segments.size(); ++i)
        _segments[i]->setChecked(i == _current);
}

void RepeatTaskTabPage::refreshCurrent()
{
    // The button is set busy before the list starts. If a list finished at once, its stopRefresh()
    // would still come last and the button would not stay busy.
    _refresh->updateRefreshState(true);
    if (_current == 1) {
        _repeatList->startRefresh();
        return;
    }
    _installmentList->startRefresh();
}

void RepeatTaskTabPage::stopRefresh()
{
    _refresh->updateRefreshState(false);
}

void RepeatTaskTabPage::openGuide()
{
    const bool installment = _current == 0;
    const QString url
        = installment ? ApiConfigs::getInstallmentGuideUrl() : ApiConfigs::getRepeatTaskGuideUrl();
    const QString title = installment ? S::installment_list_title() : S::repeattask_list_title();
    // The URL and title are passed as parameters, which the coroutine copies into its frame.
    // Captures would live in the temporary lambda, which is gone once this statement ends, while
    // the coroutine may still be suspended.
    fireAndForget(
        [](QString u, std::optional<QString> t) -> QCoro::Task<> {
            auto open = AppGotoActions::open(u, t);
            co_await std::move(open);
        }(url, title),
        "RepeatTaskTabPage.guide");
}
