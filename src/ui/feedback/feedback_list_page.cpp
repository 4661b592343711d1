/*
 * Builds the forum's list screen and keeps it in step with one FeedbackLists object. Slot 0 is the
 * public list with its search, slot 1 the user's own; the same number indexes the stack pages, the
 * tab pills and the per-slot widget arrays. Searches and scrolling near the end call into
 * FeedbackLists, whose changed signal leads to rebuild(), which works out rows and visibility
 * afresh from its state. Widgets must exist before the signals are connected and the first load
 * starts, so the constructor runs in that order.
 */
#include "ui/feedback/feedback_list_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/server_host_config.h"
#include "core/feedback/feedback_local.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/feedback/feedback_card_list.h"
#include "ui/feedback/feedback_taps.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/segment_pill.h"
#include "ui/widget/tipssheet/tile_tips_list_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

FeedbackListPage::FeedbackListPage(FeedbackMode mode, FeedbackTab tab, QWidget *parent)
    : QWidget(parent)
    , _lists(new FeedbackLists(this))
{
    setObjectName(QStringLiteral("feedback_list_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    DVAppBarOptions bar;
    bar.withDivider = true;
    bar.centerTitle = true;
    if (mode == FeedbackMode::defaultMode) {
        auto *box = new QWidget;
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(2, 2, 2, 2);
        h->setSpacing(0);
        const QStringList labels { S::feedback_all(), S::feedback_my() };
        const QStringList spoken { S::a11y_feedback_tab_all(), S::a11y_feedback_tab_mine() };
        for (int i = 0; i < 2; ++i) {
            const SegmentPillLook look { .thumb = [](const AppTheme &t) { return t.color(ColorRole::Card); },
                .extraWidth = 28,
                .height = 32 };
            auto *seg = new SegmentPill(
                labels[i], look, [this, i] { selectTab(i); }, box);
            seg->setObjectName(
                i == 0 ? QStringLiteral("feedback_tab_all") : QStringLiteral("feedback_tab_mine"));
            seg->setAccessibleName(spoken[i]);
            _segments << seg;
            h->addWidget(seg);
        }
        bar.titleWidget = box;
    } else {
        bar.title = tab == FeedbackTab::mine ? S::feedback_mine() : S::feedback_title();
    }
    {
        SimpleBarActionOptions o;
        o.title = S::guide_submit2();
        o.semanticsIdentifier = QStringLiteral("feedback_submit_action");
        _submitAction = new DVAppBarAction([this] { openSubmit(); }, o);
        bar.actions << _submitAction;
    }
    {
        SimpleBarActionOptions o;
        o.title = S::common_shuoming();
        o.semanticsLabel = S::a11y_feedback_help();
        o.semanticsIdentifier = QStringLiteral("feedback_help_action");
        bar.actions << new DVAppBarAction([this] { showTips(); }, o);
    }
    // The public-only page links to the own list by pushing this same route with mode user and tab
    // mine. The page opened that way fails this condition, so it offers no further link.
    if (mode == FeedbackMode::user && tab == FeedbackTab::all) {
        SimpleBarActionOptions o;
        o.title = S::feedback_mine();
        o.semanticsLabel = S::a11y_feedback_tab_mine();
        o.semanticsIdentifier = QStringLiteral("feedback_mine_action");
        bar.actions << new DVAppBarAction(
            [this] {
                NamedRoutes::push(Routes::kFeedbackList,
                    { { QStringLiteral("mode"), QStringLiteral("user") },
                        { QStringLiteral("tab"), QStringLiteral("mine") } },
                    this);
            },
            o);
    }
    bar.tapScrollToTop = true;
    // The tab is read at the time of the tap, so the list on show scrolls; view() gives null for a
    // slot that was not built.
    bar.onTap = [this] {
        if (auto *v = view(_lists->tab()))
            v->scrollToTop();
    };
    column->addWidget(DVAppBar::build(bar, this));

    _stack = new QStackedWidget(this);
    // User mode builds one slot: tab mine makes showPublic false, tab all makes showOwn false,
    // while the default mode leaves both true. A blank widget fills the other place so that the
    // own list stays at stack index 1.
    const bool showPublic = !(mode == FeedbackMode::user && tab == FeedbackTab::mine);
    const bool showOwn = !(mode == FeedbackMode::user && tab == FeedbackTab::all);
    _stack->addWidget(showPublic ? buildSlot(0) : new QWidget);
    _stack->addWidget(showOwn ? buildSlot(1) : new QWidget);
    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(_stack, 1);
    column->addLayout(centre, 1);

    _bottomBar = new QWidget(this);
    auto *bl = new QHBoxLayout(_bottomBar);
    bl->setContentsMargins(12, 8, 12, 8);
    auto *submit = DVBtnV2::primary(QStringLiteral("+ ") + S::guide_submit2(), [this] { openSubmit(); });
    submit->setObjectName(QStringLiteral("feedback_submit_bottom"));
    bl->addWidget(submit, 1);
    column->addWidget(_bottomBar);
    applyLayout();

    connect(_lists, &FeedbackLists::changed, this, [this] { rebuild(); });
    // A list with nothing to show says it in place; a further page that fails says it by toast.
    connect(_lists, &FeedbackLists::failed, this, [this](const QString &m) {
        if (!_lists->items(FeedbackLists::Slot(_lists->tab())).empty())
            toast(m);
    });
    // Feedback submitted or refreshed on another page reaches the lists through the shared
    // FeedbackProviders object. With this as the context, both connections end with the page.
    connect(&FeedbackProviders::instance(), &FeedbackProviders::submitted, this,
        [this](const Feedback &f) { _lists->insertSubmitted(f); });
    connect(&FeedbackProviders::instance(), &FeedbackProviders::refreshed, this,
        [this](const Feedback &f) { _lists->replaceChanged(f); });

    // The tab is chosen before load(true), which is not told a slot. List state and stack are set
    // together so that they agree from the start.
    const int first = tab == FeedbackTab::mine ? 1 : 0;
    _lists->setTab(first);
    _stack->setCurrentIndex(first);
    rebuild();
    initState();
    fireAndForget(_lists->load(true), "feedback list");
    // The lambda captures nothing because its closure is gone at the end of this statement, while
    // the coroutine may still be waiting for the config; anything captured would dangle.
    fireAndForget(
        []() -> QCoro::Task<> {
            auto loading = ProjectConfigSource::load();
            co_await std::move(loading);
        }(),
        "feedback config");
}

FeedbackListPage::~FeedbackListPage()
{
    dispose();
}

// Builds the column for one slot and records its widgets in the members for that slot. The holder
// has no parent here; adding it to the stack gives it one. View, spinner, empty hint and failure
// notice share the column, and rebuild() decides which of them shows.
QWidget *FeedbackListPage::buildSlot(int slot)
{
    auto *holder = new QWidget;
    auto *col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (slot == 0) {
        _search = new TextEditingController({}, this);
        SearchWidgetInListOptions o;
        o.hint = S::feedback_search_hint();
        o.controller = _search;
        o.searchAsYouType = false;
        o.fieldIdentifier = QStringLiteral("feedback_search_field");
        o.clearIdentifier = QStringLiteral("feedback_search_clear");
        o.onChanged = [this](const QString &text) { fireAndForget(_lists->search(text), "feedback search"); };
        col->addWidget(new SearchWidgetInList(o, holder));
    }
    auto *v = new FeedbackRowsView(holder);
    v->setObjectName(
        slot == 0 ? QStringLiteral("feedback_public_list") : QStringLiteral("feedback_own_list"));
    v->rowsDelegate()->maxLines = 10;
    // Only card rows open; the footer row carries no item. The callback is stored in v itself, so
    // the captured pointer lasts as long as it does.
    v->onRowTap = [this, v](int row) {
        if (const FeedbackRow *r = v->rowsModel()->rowAt(row); r && r->kind == FeedbackRow::Kind::card)
            openItem(r->feedback);
    };
    v->onLinkTap = [this](int, const LinkMatch &m) { FeedbackTaps::openLinkOptions(this, m); };
    // The media index counts within the categorised media group, not within all attachments, so
    // the grouping is done again before opening. A missing attachment list counts as empty.
    v->onMediaTap = [this, v](int row, int media) {
        if (const FeedbackRow *r = v->rowsModel()->rowAt(row))
            FeedbackTaps::openMedia(this,
                AttachmentRules::categorize(r->feedback.attachments.value_or(std::vector<Attachment>()))
                    .media,
                media);
    };
    v->onReferenceTap = [this](const QString &id) { FeedbackTaps::openFeedback(this, id); };
    v->onNearEnd = [this, slot] { loadMoreIfNeeded(slot); };
    (slot == 0 ? _publicView : _ownView) = v;
    col->addWidget(v, 1);
    _spinner[slot] = new ActivityIndicator(10, {}, holder);
    _spinner[slot]->setObjectName(QStringLiteral("feedback_list_spinner"));
    col->addWidget(_spinner[slot], 0, Qt::AlignHCenter);
    EmptyListHintOptions eo;
    if (slot == 0)
        eo.hint = S::feedback_search_hint_empty();
    _empty[slot] = new EmptyListHintWidget(eo, holder);
    _empty[slot]->setObjectName(QStringLiteral("feedback_list_empty"));
    col->addWidget(_empty[slot], 1);
    _failed[slot] = new ServerUnreachableNotice(holder, ServerUnreachableNotice::Kind::Read);
    _failed[slot]->setRetry([this] { fireAndForget(_lists->load(true), "feedback list"); });
    col->addWidget(_failed[slot], 1, Qt::AlignTop);
    return holder;
}

void FeedbackListPage::applyLayout()
{
    // Desktop windows submit from the bar; narrower ones from the bottom.
    const QSizeF window = isVisible() ? QSizeF(this->window()->size()) : QSizeF(size());
    // Until the page is visible its own size stands in for the window's, and a zero width counts
    // as neither desktop nor tablet. Each resize runs this again.
    const bool desktop = window.width() > 0 && Responsive::isDesktop(window);
    _submitAction->setVisible(desktop);
    _bottomBar->setVisible(!desktop);
    const bool tablet = !desktop && window.width() > 0 && Responsive::isTablet(window);
    // The column is capped at 760 pixels on desktop and 620 on tablet. QWIDGETSIZE_MAX lifts an
    // earlier cap when the window becomes narrower.
    _stack->setMaximumWidth(desktop ? 760 : (tablet ? 620 : QWIDGETSIZE_MAX));
}

void FeedbackListPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyLayout();
}

void FeedbackListPage::loadMoreIfNeeded(int slot)
{
    // load(false) is not told which slot asked, so a request from the list that is not current is
    // dropped here. The loading check keeps repeated scroll events from starting a second load.
    if (_lists->tab() != slot || _lists->loading() || !_lists->hasMore(FeedbackLists::Slot(slot)))
        return;
    fireAndForget(_lists->load(false), "feedback list page");
}

void FeedbackListPage::selectTab(int tab)
{
    // tab must be 0 or 1; nothing checks it here. rebuild() comes last because the pills and the
    // spinner depend on the current tab.
    _stack->setCurrentIndex(tab);
    _lists->setTab(tab);
    rebuild();
}

void FeedbackListPage::rebuild()
{
    for (int i = 0; i < _segments.size(); ++i)
        _segments[i]->setChecked(i == _lists->tab());
    for (int slot = 0; slot < 2; ++slot) {
        FeedbackRowsView *v = view(slot);
        // In user mode one slot has no view, and its spinner, hint and notice are null too, so the
        // whole slot is skipped.
        if (!v)
            continue;
        const auto &items = _lists->items(FeedbackLists::Slot(slot));
        std::vector<FeedbackRow> rows;
        for (const Feedback &f : items)
            rows.push_back({ FeedbackRow::Kind::card, f, {}, {}, 0 });
        // The closing line needs items and no further page: 20 items with nothing more to load
        // give 21 rows, the footer at index 20. An empty list gets no footer, which leaves the
        // place to the hint.
        if (!items.empty() && !_lists->hasMore(FeedbackLists::Slot(slot)))
            rows.push_back({ FeedbackRow::Kind::footer, {}, {},
                QStringLiteral("--- ") + S::feedback_list_no_more() + QStringLiteral(" ---"), 0 });
        v->setRows(std::move(rows));
        const bool empty = items.empty();
        // One loading flag serves both lists, so it counts for the current tab alone.
        const bool loading = _lists->loading() && _lists->tab() == slot;
        const std::optional<QString> &failure = _lists->failure(FeedbackLists::Slot(slot));
        // With items present only the list is visible, even during a load or after a failure.
        // Without them one other widget takes its place: the spinner while loading, otherwise the
        // failure notice or the empty hint.
        v->setVisible(!empty);
        _spinner[slot]->setVisible(empty && loading);
        _empty[slot]->setVisible(empty && !loading && !failure);
        if (empty && !loading && failure)
            _failed[slot]->showLoadFailedWith(*failure);
        else
            _failed[slot]->hide();
    }
}

void FeedbackListPage::openItem(const Feedback &f)
{
    // Any window that is not mobile counts here, a different test from the one in applyLayout().
    // The item is copied into the route arguments, so the detail page does not depend on the row
    // it came from.
    const bool desktop = !Responsive::isMobile(QSizeF(window()->size()));
    NamedRoutes::push(Routes::kFeedbackDetail,
        { { QStringLiteral("feedback"), QVariant::fromValue(f) }, { QStringLiteral("asDialog"), desktop } },
        this);
}

void FeedbackListPage::openSubmit()
{
    const bool desktop = !Responsive::isMobile(QSizeF(window()->size()));
    NamedRoutes::push(Routes::kFeedbackSubmit, { { QStringLiteral("asDialog"), desktop } }, this);
}

void FeedbackListPage::showTips()
{
    BaseTipsListSheetOptions o;
    o.title = S::common_shuoming();
    o.semanticsIdentifier = QStringLiteral("feedback_tips");
    const QList<TileItem> tiles {
        { S::feedback_tips_2_title(), S::feedback_tips_2_hint(),
            ServerHostConfig::getResUrl(QStringLiteral("app/ic_feedback_warning.svg")) },
        { S::feedback_tips_3_title(), S::feedback_tips_3_hint(),
            ServerHostConfig::getResUrl(QStringLiteral("app/ic_feedback_review.svg")) },
    };
    OverlayOptions overlay;
    overlay.routeName = QStringLiteral("feedback_tips");
    pushOverlay(this, OverlayKind::Sheet, new TileTipsListSheet(o, tiles), overlay);
}

void FeedbackListPage::paintEvent(QPaintEvent *)
{
    // The stack can be narrower than the page, so the background is filled across the whole
    // widget.
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Canvas));
}
