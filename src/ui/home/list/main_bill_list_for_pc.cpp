/*
 * Shows a period's bills in day groups and keeps the reader's place across reloads. Each change
 * published by the home's provider runs reload, which refills the model; rows are revealed a page
 * at a time, and when they run out readMore fetches older days. Select all, a jump to an unread
 * day and the return to an earlier depth wait on that same read and resume when it lands. A reload
 * moves _readSeq so that older reads are dropped, while _restoring and _settling keep the list's
 * own scrolling from being recorded as the user's.
 */
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/base/scroll_keys.h"

#include "account/account_manager.h"
#include "bean/billlist/bill_groups.h"
#include "bean/billlist/range_bill_list_day.h"
#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/home_page/home_list_anchor.h"
#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/period_bill_query.h"
#include "core/presenter/presenter.h"
#include "core/startup/first_frame_gate.h"
#include "core/startup/startup_mark.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/home/list/home_period_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"

#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {
// Works in local time, and startOfDay gives the first valid moment of a day whose midnight is
// skipped by a clock change. 15:30 on 3 May becomes 00:00 on 3 May.
qint64 dayStartOf(qint64 time)
{
    return QDateTime::fromSecsSinceEpoch(time).date().startOfDay().toSecsSinceEpoch();
}

qint64 atCurrentTimeOfDay(QDate day)
{
    const QTime now = QDateTime::fromMSecsSinceEpoch(nowMs()).time();
    return QDateTime(day, QTime(now.hour(), now.minute(), now.second())).toSecsSinceEpoch();
}

void openEntry(QWidget *context, qint64 billTime, std::optional<int> initType = std::nullopt)
{
    QVariantMap args { { QStringLiteral("billTime"), billTime } };
    // Without a type the key is left out altogether, so the entry page can tell "not given" from
    // 0.
    if (initType)
        args.insert(QStringLiteral("initType"), *initType);
    NamedRoutes::push(Routes::kSubmitBill, args, context);
}
} // namespace

MainBillListForPC::MainBillListForPC(QWidget *parent)
    : QWidget(parent)
    , _watch(homeDataProvider().watch())
{
    setObjectName(QStringLiteral("main_bill_list_pc"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);

    _empty = new QLabel(S::no_bill_data(), this);
    _empty->setObjectName(QStringLiteral("main_bill_list_empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setContentsMargins(24, 24, 24, 24);
    _layout->addWidget(_empty);
    // Until the period's first rows arrive: never "No bill data".
    _loading = new ActivityIndicator(10, {}, this);
    _loading->setObjectName(QStringLiteral("main_bill_list_loading"));
    _loading->hide();
    _layout->addWidget(_loading, 0, Qt::AlignHCenter);

    _view = new QListView(this);

    ScrollKeys::install(_view);
    _view->setObjectName(QStringLiteral("main_bill_list_view"));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setUniformItemSizes(false);
    // The focus row is the view's current index and batch selection is kept by billBatchProvider,
    // so the view needs no selection of its own.
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _layout->setContentsMargins(0, 0, 12, 0);
    _view->setItemDelegate(new BillListDelegate(_view));
    _view->viewport()->setAutoFillBackground(false);
    _view->setAutoFillBackground(false);
    _layout->addWidget(_view, 1);
    connect(_view, &QListView::clicked, this, &MainBillListForPC::onClicked);
    // A Tab stop of its own: arrows move its focus row, Enter opens it.
    _view->setFocusPolicy(Qt::StrongFocus);
    _view->installEventFilter(this);
    _proxy = new BillBatchRowsProxy(this);
    // Select all takes every bill of the period, shown yet or not.
    _hook = new BillBatchListHook(_view, [this] {
        QList<Bill> out;
        if (_model)
            for (const BillListRow &row : _model->list().items())
                if (row.bill)
                    out << *row.bill;
        return out;
    });
    // Select all here always selects and never ends the selection.
    _hook->setPanelOptions(false, 22);
    _hook->setSelectAllHandler([this](bool) { selectWholePeriod(); });
    connect(_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { recordPlace(); });

    const auto restyle = [this] {
        QPalette pal = _empty->palette();
        pal.setColor(QPalette::WindowText, themeColor(ColorRole::Hint));
        _empty->setPalette(pal);
        _empty->setFont(currentTheme().font(TextRole::BodyMedium));
        _view->viewport()->update();
    };
    restyle();
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, restyle);
    connect(&homeDataProvider(), &HomeDataProvider::changed, this, &MainBillListForPC::reload);
    // The signal only tells of later changes; what the provider already holds is taken here.
    reload();
}

MainBillListForPC::~MainBillListForPC() = default;

BillListModel *MainBillListForPC::model() const
{
    return _model;
}

// Serves two objects: the view for focus and keys, and its viewport, which reload hooks only until
// the first rows are painted. A filter sees the paint before the viewport does, hence the zero
// timer.
bool MainBillListForPC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _view && handleViewKeys(event))
        return true;
    if (!_rowsMarked && watched == _view->viewport() && event->type() == QEvent::Paint) {
        // Marked once the paint that shows the first rows has finished.
        _rowsMarked = true;
        _view->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, this, [] {
            StartupMark::markOnce("home_rows_shown");
            FirstFrameGate::instance().open();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void MainBillListForPC::setCalendar(QWidget *calendar)
{
    // The list owns its calendar. Deleting the replaced one also takes it out of the layout, and a
    // null argument leaves the place empty.
    delete _calendar;
    _calendar = calendar;
    if (_calendar)
        _layout->insertWidget(0, _calendar);
}

void MainBillListForPC::reload()
{
    const HomeDataProvider::Value data = homeDataProvider().shown();
    const bool month = data->dateFilter.isMonthFilter();
    const bool withYear = data->dateFilter.year < 1;
    // The year flag goes into the constructor of RangeBillListDay, so a change of it needs a new
    // model.
    if (!_model || withYear != _modelWithYear) {
        auto *old = _model;
        _model = new HomePeriodListModel(std::make_unique<RangeBillListDay>(withYear), this);
        _model->setPageRows(kPageRows);
        connect(_model, &HomePeriodListModel::moreWanted, this, &MainBillListForPC::readMore);
        _modelWithYear = withYear;
        // The proxy moves to the new model before the old one is deleted, so it never refers to a
        // dead source. The view is given the proxy once and keeps it.
        _proxy->setSourceModel(_model);
        if (!_view->model())
            _view->setModel(_proxy);
        delete old;
    }
    const bool samePeriod = HomeListAnchor::periodKey(data->dateFilter) == _shownPeriod;
    _shownPeriod = HomeListAnchor::periodKey(data->dateFilter);
    // Read before the refresh below, which rebuilds the rows and may move the scroll bar.
    const int value = _view->verticalScrollBar()->value();
    // The oldest day read of a paged period: a reload of it reads down to
    // that day again, so the place shown stays.
    std::optional<qint64> readDownTo;
    // rowCount counts the rows revealed so far, while totalRows also counts held rows that are not
    // revealed yet.
    int shownRows = _model->rowCount();
    int placeValue = value;
    if (samePeriod && !_placePending && shownRows > 0 && !_model->list().bills().isEmpty()) {
        readDownTo = dayStartOf(_model->list().bills().constLast().time);
        // A reload while the last one still reads down (a sync landing just
        // after a save) keeps that one's place, not the days read so far.
        if (_readDownTo && _readDownTo->day < *readDownTo) {
            // Say the list had been read down to the 1st, a reload cut it to the 20th, and reads
            // are back at the 10th when another reload comes. The 1st is earlier than the 10th, so
            // it stays the target with its own row count and scroll value.
            readDownTo = _readDownTo->day;
            shownRows = _readDownTo->rows;
            placeValue = _readDownTo->value;
        }
    }
    // Held until the place is set again; without it the scroll changes caused by the refresh would
    // overwrite the shared anchor.
    _restoring = true;
    BillItemOptions rows;
    rows.showDate = !month;
    rows.fullDate = !month;
    _model->setRowOptions(rows);
    BillGroupOptions groups;
    groups.clickable = true;
    _model->setGroupOptions(groups);
    _model->refresh(data->dayList ? data->dayList->bills() : QList<Bill>(), true);
    // A read still under way will find its number outdated and return before it touches _reading,
    // so the flag has to be cleared here or no further read could start.
    ++_readSeq;
    _reading = false;
    _dayWanted.reset();
    _readDownTo.reset();
    updateMoreToRead();
    if (_selectAllPending)
        finishSelectAll(); // the new list's unread days are read in turn
    const bool waiting = data->isEmpty() && !homeDataProvider().complete();
    _empty->setVisible(data->isEmpty() && !waiting);
    _loading->setVisible(waiting);
    if (!_rowsMarked && _model->rowCount() > 0)
        _view->viewport()->installEventFilter(this);
    // Lays the rows out now, because the scroll bar clamps a value to its range and that range
    // must already fit the new rows.
    _view->doItemsLayout();
    // A reload of the same period keeps its place; a new list (or a list
    // made for another layout) opens where the shared anchor says.
    if (samePeriod && !_placePending)
        _view->verticalScrollBar()->setValue(value);
    else if (!data->isEmpty())
        restorePlace();
    _restoring = false;
    // Times grow with the date, so a last held day greater than the target means the reload
    // brought back fewer days than were shown before.
    if (readDownTo && _model->moreToRead()
        && dayStartOf(_model->list().bills().constLast().time) > *readDownTo) {
        _readDownTo = ReadDownTo { *readDownTo, shownRows, placeValue };
        readMore();
    }
    // When restorePlace has just run, its timer emits this once the place is final.
    if (!_settling)
        emit rowsShown();
}

namespace {
// Names a row by its bill id or group time, which still finds it after a rebuild has shifted the
// row numbers. A row of another kind gives an empty key.
QString rowKeyOf(const BillListRow &row)
{
    if (row.bill)
        return HomeListAnchor::billRowKey(row.bill->id);
    if (auto *day = dynamic_cast<BillGroupDay *>(row.group))
        return HomeListAnchor::groupRowKey(day->time);
    if (auto *month = dynamic_cast<BillGroupMonth *>(row.group))
        return HomeListAnchor::groupRowKey(month->time);
    return QString();
}
} // namespace

void MainBillListForPC::recordPlace()
{
    if (_restoring || _settling || _placePending || !_model || _model->rowCount() == 0)
        return;
    const QModelIndex at = _view->indexAt(QPoint(_view->viewport()->width() / 2, 0));
    QString key;
    int offset = _view->verticalScrollBar()->value();
    if (at.isValid()) {
        key = rowKeyOf(_model->rowAt(at.row()));
        // The pixels of the top row that are scrolled out of sight: a row whose top is at -12
        // gives 12.
        if (!key.isEmpty())
            offset = -_view->visualRect(at).top();
    }
    HomeListAnchor::instance().set(
        BookManager::instance().getCurrentBookId(), homeDataProvider().shown()->dateFilter, key, offset);
}

void MainBillListForPC::restorePlace()
{
    // From now on a reload of the same period keeps the scroll value instead of asking the anchor.
    _placePending = false;
    applyPlace();
    // Rows settle their sizes in the layout passes that follow; the place
    // is taken again once they have, and only then does scrolling count as
    // the user's.
    _settling = true;
    QPointer<MainBillListForPC> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->_view->doItemsLayout();
        self->applyPlace();
        self->_settling = false;
        emit self->rowsShown();
    });
}

void MainBillListForPC::applyPlace()
{
    const auto place = HomeListAnchor::instance().placeFor(
        BookManager::instance().getCurrentBookId(), homeDataProvider().shown()->dateFilter);
    // The former value is put back at the end, since reload calls this with the flag already set
    // and still needs it afterwards.
    const bool was = std::exchange(_restoring, true);
    int value = 0;
    if (place && !place->rowKey.isEmpty()) {
        for (int r = 0; r < _model->totalRows(); ++r) {
            if (rowKeyOf(_model->rowAt(r)) == place->rowKey) {
                if (r >= _model->rowCount()) {
                    // Reveals a page beyond the row as well, because the last revealed row could
                    // not be scrolled up to the top. Row 250 with 200 shown asks for row 450.
                    _model->ensureRowShown(r + kPageRows);
                    _view->doItemsLayout();
                }
                // visualRect is relative to the viewport, so the scroll value turns it into a
                // position in the whole content: a top of 300 while scrolled by 700 is 1000, and
                // an offset of 12 gives 1012. A key that matches no row leaves 0, the top.
                value = _view->visualRect(_proxy->index(r, 0)).top() + _view->verticalScrollBar()->value()
                    + place->offset;
                break;
            }
        }
    }
    _view->verticalScrollBar()->setValue(value);
    _restoring = was;
}

void MainBillListForPC::onClicked(const QModelIndex &index)
{
    if (!index.isValid() || !_model)
        return;
    const BillListRow &row = _model->rowAt(index.row());
    if (row.isGroup()) {
        openEntry(this, entryTimeForGroup(static_cast<BillGroupDay *>(row.group)->time), 0);
        return;
    }
    if (row.bill && !billBatchProvider().state().isSelectionMode())
        openBillRow(this, *row.bill);
}

bool MainBillListForPC::handleViewKeys(QEvent *event)
{
    auto *delegate = static_cast<BillListDelegate *>(_view->itemDelegate());
    const auto markFocus = [&](bool marked) {
        if (delegate->focusMarked() == marked)
            return;
        delegate->setFocusMarked(marked);
        _view->viewport()->update();
    };
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
        if (byKeys && !_view->currentIndex().isValid())
            _view->setCurrentIndex(firstBillIndex());
        // Focus that comes back for another reason, such as the window becoming active, leaves the
        // mark as it was; only the mouse takes it away.
        markFocus(byKeys || (delegate->focusMarked() && reason != Qt::MouseFocusReason));
        return false;
    }
    case QEvent::MouseButtonPress:
        markFocus(false);
        return false;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Auto-repeat is left out so that holding Enter does not open the entry again and
            // again.
            if (!_view->currentIndex().isValid() || key->isAutoRepeat())
                return false;
            onClicked(_view->currentIndex());
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            markFocus(true);
            // With no current row the first arrow press only picks the first bill. It is consumed,
            // or the view would move one row further; later presses are left to the view.
            if (!_view->currentIndex().isValid()) {
                _view->setCurrentIndex(firstBillIndex());
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

// Skips group headers, so keyboard focus starts on a bill; with no bill revealed it falls back to
// row 0.
QModelIndex MainBillListForPC::firstBillIndex() const
{
    QAbstractItemModel *m = _view->model();
    if (!m || !_model)
        return {};
    for (int r = 0; r < m->rowCount(); ++r)
        if (r < _model->rowCount() && _model->rowAt(r).bill)
            return m->index(r, 0);
    return m->rowCount() > 0 ? m->index(0, 0) : QModelIndex();
}

qint64 MainBillListForPC::entryTimeForGroup(qint64 groupTime)
{
    return HomeMobileRules::entryTimeForGroup(groupTime);
}

void MainBillListForPC::scrollToTop()
{
    commonScrollToTop(_view);
}

void MainBillListForPC::updateMoreToRead()
{
    // The count is compared only when the provider holds this very period and book, as its figures
    // would otherwise describe other bills. With 500 bills held of 1200 there is more to read; at
    // 1200 there is not.
    HomeDataProvider &home = homeDataProvider();
    _model->setMoreToRead(home.paged() && home.holds(home.shown()->dateFilter, home.bookId())
        && _model->list().bills().size() < home.figures()->bills);
}

void MainBillListForPC::readMore()
{
    // One read runs at a time. A caller refused here loses nothing, because _dayWanted and
    // _selectAllPending are set before the call and looked at when the running read lands.
    if (_reading || !_model || !_model->moreToRead() || _model->list().bills().isEmpty())
        return;
    _reading = true;
    const int seq = _readSeq;
    // Older than every held day: the last held bill's day is whole.
    const qint64 before = dayStartOf(_model->list().bills().constLast().time);
    const DateFilter period = homeDataProvider().shown()->dateFilter;
    // The lambda captures nothing and takes everything as parameters: those are copied into the
    // coroutine's frame, whereas captures would die with the lambda when readMore returns, while
    // the read is still suspended.
    auto run
        = [](QPointer<MainBillListForPC> self, int seq, qint64 before, DateFilter period) -> QCoro::Task<> {
        const QString userId = AccountManager::instance().getLoginUserId();
        const Book book = BookManager::instance().currentBook();
        auto read = tableResult(queryPeriodDaysBefore(userId, book, period, before, kReadBills));
        Result<QList<Bill>> got = co_await std::move(read);
        // The widget may be gone after the wait, so self is tested first. An outdated read leaves
        // _reading alone, as the flag may now belong to a newer one.
        if (!self || seq != self->_readSeq)
            co_return;
        self->_reading = false;
        // A failed read is tried again on the next scroll to the end.
        if (!got)
            co_return;
        const QList<Bill> bills = std::move(got).value();
        if (bills.isEmpty()) {
            // Ends the paging even if the figures count more bills; otherwise finishSelectAll
            // would ask for the same empty answer without end.
            self->_model->setMoreToRead(false);
            if (self->_selectAllPending)
                self->finishSelectAll();
            co_return;
        }
        // Appending builds the rows again: the view keeps its place.
        const int value = self->_view->verticalScrollBar()->value();
        const bool was = std::exchange(self->_restoring, true);
        self->_model->append(bills);
        self->updateMoreToRead();
        self->_view->doItemsLayout();
        self->_view->verticalScrollBar()->setValue(value);
        self->_restoring = was;
        if (const auto down = self->_readDownTo) {
            // With the 1st as target and the 10th reached, the next read starts at once, and a
            // wanted day or a select all waits until the depth is restored.
            if (self->_model->moreToRead() && dayStartOf(bills.constLast().time) > down->day) {
                self->readMore();
                co_return;
            }
            // Down to where the list was before the reload: back to its place.
            self->_readDownTo.reset();
            const bool restoring = std::exchange(self->_restoring, true);
            // rows is a count, so the last row has index rows - 1: 340 rows need row 339.
            self->_model->ensureRowShown(down->rows - 1);
            self->_view->doItemsLayout();
            self->_view->verticalScrollBar()->setValue(down->value);
            self->_restoring = restoring;
        }
        // Taken out before the jump, because scrollToDay sets it again when the day is still
        // unread and a later reset would lose that.
        if (const std::optional<qint64> day = std::exchange(self->_dayWanted, std::nullopt)) {
            const QDate d = QDateTime::fromSecsSinceEpoch(*day).date();
            self->scrollToDay(d.year(), d.month(), d.day());
        }
        if (self->_selectAllPending)
            self->finishSelectAll();
    };
    fireAndForget(run(QPointer(this), seq, before, period), "home list more days");
}

void MainBillListForPC::selectWholePeriod()
{
    _selectAllPending = true;
    finishSelectAll();
}

void MainBillListForPC::finishSelectAll()
{
    if (_model && _model->moreToRead() && !_model->list().bills().isEmpty()) {
        readMore(); // comes back here once the next days are in
        return;
    }
    _selectAllPending = false;
    // The user may have left selection mode while the days were being read; then nothing is
    // selected.
    if (billBatchProvider().state().isSelectionMode())
        billBatchProvider().selectAll(_hook->shownBills());
}

void MainBillListForPC::scrollToDay(int year, int month, int day)
{
    if (!_model)
        return;
    const qint64 time = QDateTime(QDate(year, month, day), QTime(0, 0)).toSecsSinceEpoch();
    const std::optional<int> row = _model->list().getGroupIndex(time);
    if (!row) {
        // A day of a paged period not read yet: read on down to it.
        const QList<Bill> &held = _model->list().bills();
        // Bills are newest first, so the last one is the oldest held. If it is from 20 May, a jump
        // to 12 May reads on, while a jump to an empty 25 May does nothing.
        if (_model->moreToRead() && !held.isEmpty() && held.constLast().time > time) {
            _dayWanted = time;
            readMore();
        }
        return;
    }
    if (*row >= _model->rowCount()) {
        _model->ensureRowShown(*row + kPageRows);
        _view->doItemsLayout();
    }
    _view->scrollTo(_proxy->index(*row, 0), QAbstractItemView::PositionAtTop);
}

std::optional<QDate> MainBillListForPC::topDay() const
{
    if (!_model || _model->rowCount() == 0)
        return std::nullopt;
    // A point with no row under it starts the search at row 0. Otherwise it climbs from the row
    // found: a bill in row 7 under a header in row 5 gives the day of row 5.
    const QModelIndex at = _view->indexAt(QPoint(_view->viewport()->width() / 2, 0));
    // A bill row at the top belongs to the day group above it.
    for (int r = at.isValid() ? _proxy->mapToSource(at).row() : 0; r >= 0; --r) {
        if (auto *day = dynamic_cast<BillGroupDay *>(_model->rowAt(r).group))
            return QDateTime::fromSecsSinceEpoch(day->time).date();
    }
    return std::nullopt;
}

void MainBillListForPC::doubleTapDay(int year, int month, int day)
{
    openEntry(this, atCurrentTimeOfDay(QDate(year, month, day)));
}
