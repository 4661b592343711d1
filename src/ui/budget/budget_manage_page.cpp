/*
 * Shows and edits the budgets of one period. The presenter delivers a set through onGetData, the
 * dialogs change only the local copy in _set, and Save hands that whole copy back, with the
 * outcome arriving in onSaveReachability and onSaveFinished. rebuild draws the page from _period,
 * _set and the flags, so code that changes them calls it afterwards. An unsaved edit sets _edited,
 * which swaps the refresh controls for the save bar. Work that may finish after the page is gone
 * holds a QPointer to it and checks that first.
 */
#include "ui/budget/budget_manage_page.h"

#include "bean/filter/book_filter.h"
#include "book/book_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/budget/budget_manage_presenter_impl.h"
#include "core/budget/budget_view_rules.h"
#include "core/date/date_picker_rules.h"
#include "core/functions.h"
#include "core/home_page/home_budget_refresh_provider.h"
#include "core/home_page/home_time_provider.h"
#include "core/network/server_reachability.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/preview/asset_glyph_button.h"
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/billsheets/bill_list_by_bill_flag_v2.h"
#include "ui/billsheets/bill_list_by_category_v2.h"
#include "ui/budget/budget_category_list.h"
#include "ui/budget/full_budget_widget.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/overlay.h"
#include "ui/statistics/controls/date_filter_pick_widget.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/datepicker/date_picker_title_widget.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/notice/dv_page_guide_widget.h"
#include "ui/widget/notice/notice_widget.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"
#include "ui/widget/switch_button.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"
#include "utils/money/dv_money_formatter.h"
#include "widgetkit/widget_kit_helper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace budget_manage_page_detail {
// Wraps the money formatters as plain functions for the text dialogs. Each one captures its own
// copy of f, because the loop reference is gone by the time the user types.
std::vector<InputFormatter> moneyFormatters()
{
    std::vector<InputFormatter> out;
    for (const auto &f : DVMoneyFormatter::getInputFormatterForMoney())
        out.push_back(
            [f](const TextEditValue &o, const TextEditValue &n) { return f->formatEditUpdate(o, n); });
    return out;
}

// The header of the category budgets; its corners follow the rows below it.
class CategoryTitle : public DVTappable {
public:
    CategoryTitle(bool withRows, QWidget *parent)
        : DVTappable(parent)
        , _withRows(withRows)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        if (_withRows) {
            // With rows below, this strip squares the bottom corners so that header and rows look
            // like one card; without rows all four corners stay round.
            path.addRect(QRectF(0, height() - 12, width(), 12));
            path.setFillRule(Qt::WindingFill);
        }
        p.fillPath(path.simplified(), theme.color(ColorRole::CardBgV2));
        if (_withRows) {
            p.setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
            p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
        }
    }

private:
    bool _withRows;
};

} // namespace budget_manage_page_detail

// _set is built from _period, and members are initialised in the order the class declares them, so
// _period has to be declared before _set.
BudgetManagePage::BudgetManagePage(std::optional<DateFilter> filter, bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _period(_toSupportedBudgetFilter(filter))
    , _set(_period)
    , _presenter(new BudgetManagePresenterImpl(this, this))
{
    setObjectName(QStringLiteral("budget_manage_page"));
    setAccessibleName(S::budget_manage_title());
    _stack = new QStackedLayout(this);
    // The placeholder is added first and so is the visible page of the stack until onGetData
    // switches to index 1.
    _stack->addWidget(new LazyLoadEmptyPage(S::budget_manage_title(), true));
    _content = new QWidget(this);
    _stack->addWidget(_content);
    buildBody();
    if (autoLoad) {
        QPointer self = this;
        // The load waits for the next turn of the event loop, so the constructor has returned
        // before the presenter can call back into the page.
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->_doRefresh(), "BudgetManagePage._doRefresh");
        });
    }
}

BudgetManagePage::~BudgetManagePage() = default;

// Checked anew on each call, so signing in or out takes effect at the next tap or rebuild.
bool BudgetManagePage::editable() const
{
    return SessionContext::instance().signedIn();
}

// Takes the given filter when it has a year. Without one, or with a year of 0, the home page's
// period is used if it is a month or a year, and a new month filter if it is neither.
DateFilter BudgetManagePage::_toSupportedBudgetFilter(const std::optional<DateFilter> &filter)
{
    if (filter && filter->year > 0) {
        DateFilter copy;
        copy.copy(*filter);
        return copy;
    }
    const DateFilter home = checkMonth();
    if (home.isMonthFilter() || home.isYearFilter())
        return home;
    return DateFilter::newMonthFilter();
}

void BudgetManagePage::buildBody()
{
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _refresh = new DVRefreshAppBarButton(
        [this] {
            // Makes _doRefresh take the branch that asks the presenter for a refresh by the user.
            _byUser = true;
            fireAndForget(_doRefresh(), "BudgetManagePage.refresh");
        },
        QStringLiteral("budget_refresh_button"), this);
    auto *help = new AssetGlyphButton(
        AssetGlyphButton::Glyph::Help, 40, QStringLiteral("budget_help_button"), S::common_help(), this);
    help->setOnTap([] {
        // The url and title are parameters rather than captures: the lambda object dies at the end
        // of this statement, while a coroutine keeps its parameters in its own frame until it
        // finishes.
        fireAndForget(
            [](QString url, QString title) -> QCoro::Task<> { co_await AppGotoActions::open(url, title); }(
                                               BudgetViewRules::guideUrl(), S::budget_guide_title()),
            "budget guide");
    });
    // The month / year switch in the bar stays one widget (the bar places its
    // title once); rebuild moves its mark, and a pick is taken against the
    // period shown now, not the one it was made with.
    _periodTitle = new DatePickerTitleWidget(
        _period,
        [this](const DateFilter &picked) {
            const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs()).date();
            _onChangeType(DatePickerRules::filterForTitleSegment(
                _period, DatePickerRules::titleSegmentOf(picked), today));
        },
        _content);
    _periodTitle->setObjectName(QStringLiteral("budget_period_title"));
    DVAppBarOptions bar;
    bar.title = S::budget_manage_title();
    bar.titleWidget = _periodTitle;
    bar.centerTitle = true;
    bar.withDivider = false;
    bar.actions = { _refresh, help };
    column->addWidget(DVAppBar::build(bar, _content));

    _dateBarHolder = new QWidget(_content);
    auto *dateLayout = new QVBoxLayout(_dateBarHolder);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_dateBarHolder);

    _scroll = new QScrollArea(_content);
    _scroll->setObjectName(QStringLiteral("budget_scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rows = new QWidget();
    _rows->setObjectName(QStringLiteral("budget_rows"));
    _rowsLayout = new QVBoxLayout(_rows);
    _rowsLayout->setContentsMargins(12, 12, 12, 12);
    _rowsLayout->setSpacing(0);
    _scroll->setWidget(_rows);
    bindThemePalette(_scroll->viewport(), { { QPalette::Window, roleColor(ColorRole::PageBgV2) } });
    bindThemePalette(_rows, { { QPalette::Window, roleColor(ColorRole::PageBgV2) } });
    DVRefreshIndicatorOptions pull;
    // Pulling down, Try again and a change of period go through this indicator, and its refresh
    // callback is _doRefresh.
    pull.onRefresh = [this] { return _doRefresh(); };
    _pull = new DVRefreshIndicator(_scroll, pull);
    // A server load that failed says so above the (kept) budgets, with Try again.
    _loadFailed = new ServerUnreachableNotice(_content, ServerUnreachableNotice::Kind::Read);
    _loadFailed->setRetry([this] { fireAndForget(_pull->startRefresh(), "BudgetManagePage.retry"); });
    column->addWidget(_loadFailed);
    column->addWidget(_scroll, 1);

    _unreachable = new ServerUnreachableNotice(_content, ServerUnreachableNotice::Kind::Write);
    column->addWidget(_unreachable);

    ProcessButtonOptions save;
    save.onPressed = [this] { _startSave(); };
    save.semanticsIdentifier = QStringLiteral("budget_save_button");
    _save = new ProcessButton(S::common_save(), save, _content);
    auto *saveRow = new QWidget(_content);
    auto *saveLayout = new QHBoxLayout(saveRow);
    saveLayout->setContentsMargins(16, 8, 16, 16);
    saveLayout->addWidget(_save);
    saveRow->setObjectName(QStringLiteral("budget_save_bar"));
    column->addWidget(saveRow);
    // Comes last, because rebuild uses the refresh button, the save button, the pull indicator,
    // the period title and both holders without checking them for null.
    rebuild();
}

QWidget *BudgetManagePage::buildCategoryTitle()
{
    // The count includes the entry at index 0, which rebuild leaves out of the category rows. So 2
    // or more means there is at least one category row, and with it a total to show and square
    // bottom corners.
    const int n = int(_set.budgets.size());
    auto *title = new budget_manage_page_detail::CategoryTitle(n >= 2, _rows);
    title->setSemantics(QStringLiteral("budget_category_title"), S::budget_category());
    title->setOnTap([this] { _chooseCategory(); });
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(16, 14, 16, 14);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto *name = new QLabel(S::budget_category(), title);
    name->setFont(budgetTitleFont());
    bindThemePalette(name, { { QPalette::WindowText, roleColor(ColorRole::PrimaryTextV2) } });
    const QString line = n >= 2 ? S::total() + QStringLiteral(":") + formatMoney(_set.getTotalCateLimit())
                                : S::budget_category_empty_tips();
    auto *sub = new QLabel(line, title);
    sub->setObjectName(QStringLiteral("budget_category_total"));
    sub->setFont(currentTheme().text(TextRole::BodySmall).font());
    bindThemePalette(sub, { { QPalette::WindowText, roleColor(ColorRole::SecondaryTextV2) } });
    for (QLabel *l : { name, sub }) {
        // The labels let the mouse through, so a tap on the text reaches the header and opens the
        // category chooser.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(l);
    }
    row->addLayout(texts, 1);
    auto *add = new AssetGlyphButton(
        AssetGlyphButton::Glyph::Add, 32, QStringLiteral("budget_category_add"), S::choose_category(), title);
    // The same goes for the plus: it has no action of its own, and a tap on it is a tap on the
    // header.
    add->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(add);
    return title;
}

// Brings the whole page in line with the current state. The bar, the save button and the notices
// are kept and only adjusted, while the date bar and the rows are thrown away and made again.
// Pointers to old row widgets must not be kept across a call.
void BudgetManagePage::rebuild()
{
    const bool canEdit = editable();
    // A refresh would replace _set and lose unsaved edits, so the button and the pull gesture are
    // both off while there are any.
    _refresh->setVisible(canEdit && !_edited);
    // The parent is the bar around the button; hiding it takes its margins away too.
    _save->parentWidget()->setVisible(_edited && canEdit);
    _save->setProcessing(_saving);
    _pull->setPullEnabled(!_edited);

    // The date bar names the period; its arrows wait while a load runs.
    // Later, not now: a change from the bar itself rebuilds it.
    while (QLayoutItem *item = _dateBarHolder->layout()->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Until the event loop deletes it, the old widget is still a child of the holder and
            // would show beside the new one.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item to the caller, and deleting the item doesn't delete its
        // widget.
        delete item;
    }
    _periodTitle->control()->setSelectedIndex(DatePickerRules::titleSegmentOf(_period));
    _periodTitle->control()->update();

    DateFilterPickWidget::Fields bar;
    bar.dateFilter = _period;
    bar.bookFilter = new BookFilter(BookManager::instance().currentBook(), _dateBarHolder);
    bar.onFilterChanged = [this](const DateFilter &f) { _onChangeType(f); };
    // Reads _loading when it is asked, not when the bar is made, so the bar needs no rebuild to
    // follow the start of a load.
    bar.canSwitch = [this](bool) { return !_loading; };
    bar.showArrow = true;
    auto *dateBar = new DateFilterPickWidget(bar, _dateBarHolder);
    dateBar->setObjectName(QStringLiteral("budget_date_bar"));
    _dateBarHolder->layout()->addWidget(dateBar);

    // Rows: notice, whole budget, category header, category budgets, rules.
    while (QLayoutItem *item = _rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deleting a budget gets here from inside the list's own mouse handler, through
            // onAction, _onDeleteBudget and setEdited. The list has to live until that handler has
            // returned.
            w->deleteLater();
        }
        delete item;
    }
    // Both old widgets are on their way to deletion, so the pointers are cleared before the new
    // ones are made.
    _full = nullptr;
    _categories = nullptr;
    // The notice appears only when there is a date on which the budgets will be copied for this
    // period.
    if (const auto start
        = BudgetViewRules::autoCopyStartDate(_period, QDateTime::fromMSecsSinceEpoch(nowMs()).date())) {
        NoticeWidget::Options notice;
        notice.title = S::budget_will_auto_copy();
        notice.desc = S::budget_will_auto_copy_message(
            DateTimeExtension::formattedDate(QDateTime(*start, QTime(0, 0))));
        auto *banner = new NoticeWidget(notice, _rows);
        banner->setObjectName(QStringLiteral("budget_will_copy"));
        _rowsLayout->addWidget(banner);
        _rowsLayout->addSpacing(12);
    }
    _full = new FullBudgetWidget(
        _set, _period, BookManager::instance().currentBook(), [this] { _onTapFull(); },
        [this](double amount) { openNotBudget(amount); }, _rows);
    _rowsLayout->addWidget(_full);
    _rowsLayout->addSpacing(12);
    _rowsLayout->addWidget(buildCategoryTitle());

    const int n = int(_set.budgets.size());
    QList<BudgetCategoryRow> rows;
    // Starts at 1 because index 0 is not a category row. With four entries the rows are 1, 2 and
    // 3, and 3 is marked last, which gives it the round bottom corners. A budget without a
    // category id never counts as one without a parent.
    for (int i = 1; i < n; ++i) {
        const UserBudget &b = _set.budgets.at(i);
        rows.push_back({ b, i == n - 1, b.cateid && _set.isNoParentCategoryBudget(*b.cateid) });
    }
    _categories = new BudgetCategoryListView(_rows);
    _categories->setEditable(canEdit);
    const QSizeF windowSize(this->window()->size());
    // The share of a row that the two actions cover. Small windows need more for the same button
    // width: on a 360 wide row 0.5 gives 90 pixels each, on a 1000 wide one 0.2 gives 100. The
    // window is measured here, so a resize shows at the next rebuild.
    _categories->setSlideRatio(Responsive::isDesktop(windowSize) ? 0.2
            : Responsive::isMobile(windowSize)                   ? 0.5
                                                                 : 0.3);
    _categories->setRows(rows);
    _categories->onTap = [this](const UserBudget &b) { _onClickCategoryBudget(b); };
    _categories->onAction = [this](const UserBudget &b, BudgetCategoryListView::Action a) {
        if (a == BudgetCategoryListView::Delete) {
            _onDeleteBudget(b);
            return;
        }
        // Editing needs the category for its dialog, so a budget without one is left alone; Delete
        // above works without it.
        if (b.category)
            fireAndForget(_inputCategoryLimit(b, *b.category, b.money), "BudgetManagePage.edit");
    };
    // Scrolling the page closes an open row. The list is the context object, so the connection
    // goes away with it and connections from earlier rebuilds don't pile up.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, _categories,
        [list = _categories] { list->model()->closeSlide(); });
    _rowsLayout->addWidget(_categories);
    if (n >= 1) {
        DVPageGuideWidget::Options guide;
        guide.title = S::budget_rules();
        guide.closeKey = QStringLiteral("show_budget_guide2");
        guide.tips = { S::budget_tip_1(), S::budget_tip_copy(), S::budget_tip_2(), S::budget_tip_5() };
        auto *rules = new DVPageGuideWidget(guide, _rows);
        rules->setObjectName(QStringLiteral("budget_rules"));
        _rowsLayout->addSpacing(12);
        _rowsLayout->addWidget(rules);
    }
    // Takes up the spare height, which keeps a short page's rows at the top.
    _rowsLayout->addStretch(1);
}

// Starts a load of the current period; the result comes through onGetData, which also clears
// _loading. _byUser picks the kind of load: it is off after a change of period and on again once a
// set has arrived.
QCoro::Task<> BudgetManagePage::_doRefresh()
{
    QPointer self = this;
    _loading = true;
    if (_byUser) {
        _refresh->startRefresh();
        // The page says it when no server answers: no toast over it.
        auto load = ServerUnreachableNotice::post([&] { return _presenter->refreshByUser(_period); });
        co_await std::move(load);
    } else {
        // These copies live in the coroutine's frame, so they stay unchanged for the whole wait
        // even if _onChangeType moves _period meanwhile.
        const DateFilter period = _period;
        const Book book = BookManager::instance().currentBook();
        co_await _presenter->refreshAuto(period, book);
    }
    if (!self)
        co_return;
}

// Takes in what a load found. A call with loaded false shows its set but leaves _loading on and
// the refresh button running. A call without a set keeps the budgets already shown and stops the
// button.
void BudgetManagePage::onGetData(std::optional<BudgetSetV2> set, bool loaded, bool fromServer)
{
    if (loaded)
        _loading = false;
    _loaded = true;
    _stack->setCurrentIndex(1);
    // Only a server answer touches the load notice; a missing set from elsewhere is no sign of a
    // failed server load.
    if (fromServer) {
        if (set) {
            _loadFailed->hide();
        } else {
            // One notice names the address: the newer failure's.
            _unreachable->hide();
            _loadFailed->showLoadFailed(unreachableServer(std::nullopt));
        }
    }
    if (!set) {
        _refresh->stopRefresh();
        rebuild();
        return;
    }
    // A reload of the same period keeps the kept-out total it already showed.
    UserBudget *fresh = nullptr;
    // fresh points into the list inside set, so it may be used only until set is moved into _set
    // below.
    for (UserBudget &b : set->budgets)
        if (b.isFull()) {
            fresh = &b;
            break;
        }
    const UserBudget *shown = _set.getFullBudget();
    // For the same typeinfo, a fresh total of 0 takes over the shown one: 120 on screen stays 120,
    // while a fresh 80 replaces it.
    if (fresh && shown && fresh->typeinfo == shown->typeinfo && fresh->notBudgetMoney == 0)
        fresh->notBudgetMoney = shown->notBudgetMoney;
    _set = std::move(*set);
    // From here on, pulling down or Try again counts as a refresh by the user, until the period
    // changes.
    _byUser = true;
    _edited = false;
    rebuild();
    if (loaded)
        _refresh->stopRefresh();
    // Tells the home page's budget that newer server data is there; sets from elsewhere don't
    // trigger it.
    if (fromServer)
        homeBudgetRefreshProvider().increment();
}

// Switches the page to another period and loads it. Unsaved edits of the old period are dropped.
void BudgetManagePage::_onChangeType(const DateFilter &filter)
{
    _period = _toSupportedBudgetFilter(filter);
    // An empty set for the new period replaces the old one before the redraw, so the old budgets
    // don't stand under the new period while the load runs. It reads _period, which therefore has
    // to be set first.
    _set = BudgetSetV2(_period);
    _edited = false;
    _byUser = false;
    rebuild();
    fireAndForget(_pull->startRefresh(), "BudgetManagePage._loadList");
}

// Sends the whole set, not just the changed budgets. _saving blocks a second save until
// onSaveFinished clears it, and the rebuild puts the button into its processing state.
void BudgetManagePage::_startSave()
{
    if (_saving)
        return;
    _saving = true;
    rebuild();
    fireAndForget(ServerUnreachableNotice::post([&] { return _presenter->saveBudget(_set, _period); }),
        "BudgetManagePage.save");
}

// A host here names the server the save couldn't reach. Without one, the load's notice stays as it
// was.
void BudgetManagePage::onSaveReachability(std::optional<QString> unreachableHost)
{
    _unreachable->showFor(unreachableHost);
    // The save's notice says what the load's said, about the latest try.
    if (unreachableHost)
        _loadFailed->hide();
}

void BudgetManagePage::onSaveFinished(std::optional<QList<UserBudget>> list)
{
    _saving = false;
    // The budget card and the home-screen data follow the save from the
    // presenter's write, which runs on when the page is gone.
    if (list && !list->isEmpty()) {
        _set.refresh(*list);
        _edited = false;
    }
    rebuild();
}

// Rebuilds even if the flag doesn't change, because callers have just altered _set and count on
// this call to show it.
void BudgetManagePage::setEdited(bool edited)
{
    _edited = edited;
    rebuild();
}

// Lets the user pick a category, then asks for its limit. No budget and a limit of 0 tell
// _inputCategoryLimit that this is an addition.
void BudgetManagePage::_chooseCategory()
{
    if (!editable())
        return;
    QPointer self = this;
    // The sheet's callback needs the sheet, which doesn't exist yet when the callback is made.
    // Both share this pointer, which is filled in right after construction and turns null if the
    // sheet is destroyed.
    auto held = std::make_shared<QPointer<QWidget>>();
    auto *sheet
        = new ChooseCategorySheetWidget(S::choose_category(), BookManager::instance().getCurrentBookId(), 2,
            0, [self, held](const Category &c, const std::optional<Book> &) {
                if (*held)
                    closeRouteOf(*held);
                if (self)
                    fireAndForget(self->_inputCategoryLimit(std::nullopt, c, 0), "BudgetManagePage.add");
            });
    *held = sheet;
    OverlayOptions o;
    o.routeName = QStringLiteral("ChooseCategorySheetWidget");
    // The coroutine gets the page, the sheet and the options as parameters for the same reason as
    // the guide link in buildBody.
    fireAndForget(
        [](QWidget *from, QWidget *content, OverlayOptions options) -> QCoro::Task<> {
            co_await showOverlay(from, OverlayKind::Sheet, content, options);
        }(this, sheet, o),
        "budget category chooser");
}

// Asks for a category's limit and passes the text on. budget is empty for a new category, and
// limit is the amount already counted for it, which also fills the field.
QCoro::Task<> BudgetManagePage::_inputCategoryLimit(
    std::optional<UserBudget> budget, Category category, double limit)
{
    QPointer self = this;
    // Stays empty unless onText has run, which tells a dialog closed without an answer from one
    // confirmed with empty text. It is shared because the callback and this coroutine both hold
    // it.
    auto typed = std::make_shared<std::optional<QString>>();
    TextFieldDialogV2Options options;
    options.inputFormatters = budget_manage_page_detail::moneyFormatters();
    options.keyboardType = KeyboardType::number;
    // Built before the co_await: GCC 12 mis-builds lambdas inside it.
    std::function<void(const QString &)> onText = [typed](const QString &text) { *typed = text; };
    auto dialog = showTextFieldDialogV2(
        this, S::budget_input_category_limit_title(), QString(), formatMoney(limit), onText, options);
    co_await std::move(dialog);
    // The page may have gone while the dialog was open, so self is tested before any member is
    // used.
    if (!self || !*typed)
        co_return;
    co_await _applyCategoryLimit(budget, category, limit, **typed);
}

QCoro::Task<> BudgetManagePage::_applyCategoryLimit(
    std::optional<UserBudget> budget, Category category, double limit, QString text)
{
    const double value = string2Double(text);
    // A limit of 0 or less means removal for an existing budget; for a new category there is
    // nothing to remove, so the user gets a message instead.
    if (value <= 0) {
        if (budget)
            _onDeleteBudget(*budget);
        else
            toast(S::budget_error_limit_must_0());
        co_return;
    }
    // The old limit is taken out so it isn't counted twice: with a total of 500, raising one
    // category from 100 to 250 gives 650.
    const double sum = Decimal::add(_set.getTotalCateLimit(), Decimal::sub(value, limit));
    const UserBudget *full = _set.getFullBudget();
    // Without a whole budget the bound is 0, so even a first category of 100 brings up the tip.
    const double whole = full ? full->money : 0;
    // Going over the whole budget is allowed, but the user is told the first time. _tipShown is
    // never reset here, so later limits on this page go straight through.
    if (sum > whole && !_tipShown) {
        _tipShown = true;
        QPointer self = this;
        DVDialogV2::TextOptions o;
        o.confirmText = S::common_i_see();
        // The limit is set only if the user confirms the tip. Closing it any other way leaves _set
        // unchanged, which is why the function returns below without adding.
        o.onConfirm = [self, category, value] {
            if (self)
                fireAndForget(self->_finalAddCategory(category, value), "BudgetManagePage.finalAdd");
        };
        DVDialogV2 *dialog = DVDialogV2::text(S::budget_tips_total_category_over_full(), S::common_tips(), o);
        dialog->setObjectName(QStringLiteral("budget_over_full_tip"));
        fireAndForget(
            [](QWidget *from, DVDialogV2 *d) -> QCoro::Task<> { co_await DVDialogV2::show(from, d); }(
                                                 this, dialog),
            "budget over tip");
        co_return;
    }
    co_await _finalAddCategory(category, value);
}

// Puts the limit into _set, for additions and edits alike. An edit doesn't pass its old budget
// along: a new one is built for the same category, and its spending is read again from the local
// records.
QCoro::Task<> BudgetManagePage::_finalAddCategory(Category category, double value)
{
    if (value <= 0)
        co_return;
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    const DateFilter period = _period;
    UserBudget budget = UserBudget::newCategoryBudget(userId, BookManager::instance().getCurrentBookId(),
        UserBudget::buildTypeByFilter(period), UserBudget::buildTypeInfo(period), category, 0, value, 0);
    Result<UserBudget> withStat = co_await LocalRecords::categoryBudgetStat(period, budget);
    // If the period changed during the read, the result is dropped; otherwise spending and limit
    // for one month could land in another month's set.
    if (!self || !(_period == period))
        co_return;
    // A failed read (logged) adds the category without its spending.
    if (withStat)
        budget = std::move(withStat).value();
    // Only a change that the set accepts marks the page as edited.
    if (_set.addCategory(budget, value))
        setEdited(true);
}

// Asks for the limit of the whole budget, starting from the present one or from 0 if there is
// none.
void BudgetManagePage::_onTapFull()
{
    if (!editable())
        return;
    QPointer self = this;
    const UserBudget *full = _set.getFullBudget();
    const double limit = full ? full->money : 0;
    TextFieldDialogV2Options options;
    options.inputFormatters = budget_manage_page_detail::moneyFormatters();
    options.keyboardType = KeyboardType::number;
    fireAndForget(showTextFieldDialogV2(
                      this, S::budget_input_full_limit_title(), QString(), formatMoney(limit),
                      [self](const QString &text) {
                          if (self)
                              self->_applyFullLimit(text);
                      },
                      options),
        "BudgetManagePage.full");
}

// The whole budget may not be smaller than the sum of the categories. With a sum of 500, 499 is
// refused and 500 is accepted. This is strict, unlike a category limit, which may go over after
// the tip.
void BudgetManagePage::_applyFullLimit(const QString &text)
{
    const double value = string2Double(text);
    if (value < _set.getTotalCateLimit()) {
        toast(S::budget_error_full_must_over_category());
        return;
    }
    _set.addFull(UserBudget::newFullBudget(_period, value), value);
    setEdited(true);
}

// Removal is written as a limit of 0 and changes only _set; the presenter gets it with the next
// save. If the set refuses the category change, nothing is marked as edited.
void BudgetManagePage::_onDeleteBudget(const UserBudget &budget)
{
    if (budget.isCategory()) {
        if (!_set.addCategory(budget, 0))
            return;
    } else {
        _set.addFull(budget, 0);
    }
    setEdited(true);
}

// Opens the bills behind a category budget for the period shown. Signed out, or without a
// category, a tap does nothing.
void BudgetManagePage::_onClickCategoryBudget(const UserBudget &budget)
{
    if (!editable() || !budget.category)
        return;
    const Category category = *budget.category;
    const Book book = BookManager::instance().currentBook();
    BillListFilterOptions options;
    options.sheet.title = category.name.value_or(S::bill_list_title());
    options.dateFilter = _period;
    // Both a missing parent id and -1 mean no parent, so a level 1 category with either is a root.
    const bool root = category.level == 1 && category.parentId.value_or(-1) == -1;
    QPointer self = this;
    SheetV2Options sheet;
    sheet.isOverHalf = true;
    fireAndForget(showSheetV2(
                      this,
                      [options, category, book, root]() -> QWidget * {
                          return new BillListByCategoryV2(options, category, book.config, root);
                      },
                      sheet)
                      .then([](QVariant) {}),
        "budget category bills");
}

// Lists the bills kept out of the budget for this period and book, with the amount that
// FullBudgetWidget reported. It only shows data, so it doesn't ask for editable() as the editing
// paths do.
void BudgetManagePage::openNotBudget(double amount)
{
    BillListFilterOptions options;
    options.sheet.title = S::bill_flag_both();
    options.dateFilter = _period;
    // The filter gets the page as its parent, so it is still there while the sheet uses it and
    // goes when the page does.
    options.bookFilter = new BookFilter(BookManager::instance().currentBook(), this);
    SheetV2Options sheet;
    sheet.isOverHalf = true;
    fireAndForget(
        showSheetV2(
            this,
            [options, amount]() -> QWidget * { return new BillListByBillFlagV2(options, amount, 0, 1); },
            sheet)
            .then([](QVariant) {}),
        "budget kept-out bills");
}
