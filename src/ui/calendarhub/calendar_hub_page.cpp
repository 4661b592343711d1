/*
 * Shows a month calendar with each day's spend and income, a month summary and the selected day's
 * bills. The constructor puts up a placeholder, and a timer later runs becomeReady(), which builds
 * the real widgets; until then _ready holds back rebuild() and event-bus reloads. Taps, swipes,
 * the title picker and the jump button move the selected date in _data and then redraw or start a
 * load, and CalendarHubData::changed leads back to rebuild(). A month change must call
 * slideTowards() before the date moves, since the slide needs a picture of the old month.
 */
#include "ui/calendarhub/calendar_hub_page.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_key.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/calendarhub/calendar_hub_rules.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/kv/kv.h"
#include "core/settings/user_switches.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/animations.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/scroll_keys.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/calendarhub/calendar_item_with_detail_widget.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/statistics/controls/date_filter_pick_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "utils/date_utils.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace calendar_hub_page {
// True under this key means the swipe hint was dismissed. The constructor reads it and
// _hideSlideGuide() writes it; renaming the key would bring the hint back for people who had
// already dismissed it.
const QString kGuideKey = QStringLiteral("calendar_slide_guide");

QDateTime now()
{
    // Goes through nowMs() so that the page's checks for today, the current month and the year
    // limits share one clock.
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

// A card whose top or bottom corners are rounded.
class Card : public QWidget {
public:
    Card(bool top, QWidget *parent)
        : QWidget(parent)
        , _top(top)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::CardBgV2));
        const QRectF r = rect();
        // All four corners are rounded first, then a plain rectangle covers the half that must be
        // square. For a top card 100 high it covers y 50 to 100. The calendar and summary cards
        // sit one above the other with no spacing, so their square edges meet and they look like
        // one card.
        p.drawRoundedRect(r, 12, 12);
        // Square the other two corners.
        p.drawRect(_top ? r.adjusted(0, r.height() / 2, 0, 0) : r.adjusted(0, 0, 0, -r.height() / 2));
    }

private:
    bool _top;
};

// The dark card over the calendar with the swipe hint.
class Guide : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        // The dark theme hides the weekday captions behind an opaque colour; the light theme's
        // scrim at 0.87 lets them show through faintly.
        QColor bg = theme.color(theme.isDark() ? ColorRole::Background : ColorRole::Scrim);
        bg.setAlphaF(theme.isDark() ? 1 : 0.87);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setPen(theme.color(ColorRole::OnAccentV2));
        p.setFont(theme.font(TextRole::BodyMedium));
        p.drawText(rect(), Qt::AlignCenter, S::calendar_hub_slide_tips());
    }
};

// A round floating button with a painted glyph.
class Fab : public DVTappable {
public:
    static constexpr int kFadeMs = 250;

    Fab(bool small, bool plus, QWidget *parent)
        : DVTappable(parent)
        , _plus(plus)
    {
        // CalendarHubPage::resizeEvent() and the height of the page's tail both depend on these
        // sizes, so change them together.
        setFixedSize(small ? 40 : 56, small ? 40 : 56);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    // Fades in or out; gone (and untappable) once faded out. The first call
    // only places it: the page opens with the button as it should be.
    void fadeTo(bool shown)
    {
        // std::exchange returns the old flag and sets it in one step, so this branch runs once per
        // button.
        if (!std::exchange(_placed, true)) {
            _shown = shown;
            _opacity = shown ? 1.0 : 0.0;
            setEnabled(shown);
            setVisible(shown);
            return;
        }
        if (shown == _shown)
            return;
        // Records the target, not what is on screen: during a fade-out the widget is still visible
        // while this is already false.
        _shown = shown;
        // Disabled at the start of a fade-out, so a half-faded button no longer takes taps.
        setEnabled(shown);
        if (shown)
            show();
        if (_anim)
            _anim->stop();
        QPointer<Fab> self = this;
        // Starts from the current opacity, so reversing a fade at 0.4 continues from 0.4 instead
        // of jumping to an end.
        _anim = Animations::run(
            this, _opacity, shown ? 1.0 : 0.0, kFadeMs, QEasingCurve::Linear,
            [self](double v) {
                if (!self)
                    return;
                self->_opacity = v;
                self->update();
            },
            [self, shown] {
                // Checks the target again, since a fade-in may have been requested meanwhile and
                // the button must then stay visible.
                if (self && !shown && !self->_shown)
                    self->hide();
            });
    }
    double opacity() const { return _opacity; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(_opacity);
        const AppTheme &theme = currentTheme();
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(_plus ? ColorRole::AccentV2 : ColorRole::CardBgV2));
        // Drawn one pixel inside the widget so its antialiased edge isn't clipped.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        const QPointF c = QRectF(rect()).center();
        QPen pen(theme.color(_plus ? ColorRole::OnAccentV2 : ColorRole::Secondary), 2.2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        if (_plus) {
            p.drawLine(QPointF(c.x() - 10, c.y()), QPointF(c.x() + 10, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - 10), QPointF(c.x(), c.y() + 10));
        } else {
            // A ring of radius 6 with four ticks running from 7 to 10 away from the centre, the
            // same reach as the arms of the plus.
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 6, 6);
            p.drawLine(QPointF(c.x(), c.y() - 10), QPointF(c.x(), c.y() - 7));
            p.drawLine(QPointF(c.x(), c.y() + 7), QPointF(c.x(), c.y() + 10));
            p.drawLine(QPointF(c.x() - 10, c.y()), QPointF(c.x() - 7, c.y()));
            p.drawLine(QPointF(c.x() + 7, c.y()), QPointF(c.x() + 10, c.y()));
        }
    }

private:
    bool _plus;
    bool _placed = false;
    bool _shown = true;
    double _opacity = 1;
    // Reads as null once the animation object is gone, so fadeTo() can test it before calling
    // stop().
    QPointer<QVariantAnimation> _anim;
};

// Holds the month grid. A month change slides the new month in from the side
// it comes from while the picture of the old one leaves on the other side.
class MonthPager : public QWidget {
public:
    static constexpr int kSlideMs = 300;

    explicit MonthPager(QWidget *parent)
        : QWidget(parent)
    {
    }

    void setPage(QWidget *page)
    {
        // The page is placed by hand through place(), not by a layout, because a slide has to move
        // it sideways out of the visible area.
        _page = page;
        if (_page->parentWidget() != this)
            _page->setParent(this);
        place();
    }
    QSize sizeHint() const override { return _page ? _page->sizeHint() : QSize(); }

    // Call before the grid shows the new month; `direction` 1 brings a later
    // month in from the right, -1 an earlier one from the left.
    void slide(int direction)
    {
        if (_anim)
            _anim->stop();
        _anim = nullptr;
        // With nothing to animate, finish() also drops any picture left from an interrupted slide
        // and puts the page back at x 0.
        if (Animations::instant() || direction == 0 || !isVisible()) {
            finish();
            return;
        }
        // What shows now, also halfway through another slide.
        _old = grab();
        // Set only after grab(), which paints with the former direction, progress and picture;
        // changing them earlier would distort a snapshot taken in mid-slide. place() at progress 0
        // then parks the page one full width to the side, where the caller fills in the new month.
        _direction = direction;
        _t = 0;
        place();
        QPointer<MonthPager> self = this;
        // CSS's ease-out: a fast start that settles softly.
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        _anim = Animations::run(
            this, 0, 1, kSlideMs, easeOut,
            [self](double t) {
                if (!self)
                    return;
                self->_t = t;
                self->place();
                self->update();
            },
            [self] {
                if (self)
                    self->finish();
            });
    }
    // The old month's picture doubles as the running flag: slide() fills it and finish() clears
    // it.
    bool sliding() const { return !_old.isNull(); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void paintEvent(QPaintEvent *) override
    {
        if (_old.isNull())
            return;
        QPainter p(this);
        // The picture leaves opposite to the side the page enters from. At width 300, direction 1
        // and progress 0.25 it is drawn at x -75 while place() puts the page at 225, so the two
        // stay edge to edge.
        p.drawPixmap(QPointF(-_direction * _t * width(), 0), _old);
    }

private:
    void finish()
    {
        _old = QPixmap();
        _t = 1;
        place();
        update();
    }
    void place()
    {
        if (!_page)
            return;
        // At progress 0 this is a full width to the right or left, at progress 1 it is 0. Outside
        // a slide the page simply fills the pager, which is also how a resize is handled.
        const int x = sliding() ? int(std::lround(_direction * (1 - _t) * width())) : 0;
        _page->setGeometry(x, 0, width(), height());
    }

    QPointer<QWidget> _page;
    QPixmap _old;
    int _direction = 0;
    double _t = 1;
    QPointer<QVariantAnimation> _anim;
};
} // namespace calendar_hub_page

CalendarHubPage::CalendarHubPage(int year, int month, QWidget *parent)
    : QWidget(parent)
{
    using namespace calendar_hub_page;
    setObjectName(QStringLiteral("calendar_hub_page"));
    _data = new CalendarHubData(CalendarHubRules::initialSelectedDate(year, month, now()), this);
    _guideDismissed = KV::getSysBool(kGuideKey, false);
    // Sets _w, which rebuildCalendar() needs for the row count, the cell positions and the caption
    // order.
    _refreshStartOfWeek();
    initState();
    _stack = new QStackedLayout(this);
    _stack->addWidget(new LazyLoadEmptyPage(S::calendar_hub_title()));
    connect(_data, &CalendarHubData::changed, this, &CalendarHubPage::rebuild);
    // Entering or leaving selection mode affects the bill list and the floating buttons, so the
    // month grid isn't rebuilt for it.
    connect(&billBatchProvider(), &BillBatchNotifier::stateChanged, this, [this] { rebuildDayList(); });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    QPointer self = this;
    // Building the heavy content is put off, so the page first appears with just the placeholder.
    // The QPointer covers the page being closed before the timer fires.
    QTimer::singleShot(kReadyMs, this, [self] {
        if (self)
            self->becomeReady();
    });
}

CalendarHubPage::~CalendarHubPage() = default;

EventMap CalendarHubPage::initEventBus()
{
    QPointer self = this;
    // Events that arrive before the page is ready can be dropped, because becomeReady() ends with
    // a refresh of its own.
    auto reload = [self](const QVariant &) {
        if (self && self->_ready)
            self->autoRefresh();
    };
    return { { QStringLiteral("bill.on_sync_success"), reload }, { QStringLiteral("bill.add"), reload },
        { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload } };
}

void CalendarHubPage::autoRefresh()
{
    // Returns before the load is done; the redraw comes through the changed signal that the
    // constructor connects to rebuild().
    fireAndForget(_data->autoRefresh(), "日历刷新");
}

void CalendarHubPage::becomeReady()
{
    using calendar_hub_page::Card;
    // Has to be set before the rebuild() at the end, which returns at once while this is false.
    _ready = true;
    _content = new QWidget(this);
    _frame = new QVBoxLayout(_content);
    _frame->setContentsMargins(0, 0, 0, 0);
    _frame->setSpacing(0);
    _scroll = new QScrollArea(_content);
    _scroll->setObjectName(QStringLiteral("calendar_hub_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(16, 12, 16, 0);
    rows->setSpacing(0);

    _calendar = new Card(true, column);
    _calendar->setObjectName(QStringLiteral("calendar_hub_calendar"));
    // Swipes and sideways wheel movement on the card are handled in eventFilter() of this page.
    _calendar->installEventFilter(this);
    auto *cal = new QVBoxLayout(_calendar);
    cal->setContentsMargins(0, 0, 0, 0);
    cal->setSpacing(0);
    auto *weekdays = new QWidget(_calendar);
    // rebuildCalendar() finds this row by its object name to refill the captions, so both strings
    // must stay the same.
    weekdays->setObjectName(QStringLiteral("calendar_hub_weekdays"));
    weekdays->setFixedHeight(36);
    new QHBoxLayout(weekdays);
    weekdays->layout()->setContentsMargins(0, 0, 0, 0);
    cal->addWidget(weekdays);
    // The member has a plainer type, and the code casts it back with static_cast, so the object
    // created here must remain a MonthPager.
    _pager = new calendar_hub_page::MonthPager(_calendar);
    _pager->setObjectName(QStringLiteral("calendar_hub_month_pager"));
    auto *gridBox = new QWidget(_pager);
    gridBox->setObjectName(QStringLiteral("calendar_hub_month_grid"));
    _grid = new QGridLayout(gridBox);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(0);
    static_cast<calendar_hub_page::MonthPager *>(_pager)->setPage(gridBox);
    cal->addWidget(_pager);
    _guide = new calendar_hub_page::Guide(_calendar);
    _guide->setObjectName(QStringLiteral("calendar_hub_slide_guide"));
    // The hint lies on top of the card; without this it would swallow presses, and a swipe begun
    // on it would not reach the calendar.
    _guide->setAttribute(Qt::WA_TransparentForMouseEvents);
    rows->addWidget(_calendar);

    auto *summaryCard = new Card(false, column);
    auto *sc = new QVBoxLayout(summaryCard);
    sc->setContentsMargins(12, 10, 12, 12);
    _summary = new QLabel(summaryCard);
    _summary->setObjectName(QStringLiteral("calendar_hub_summary"));
    _summary->setWordWrap(true);
    sc->addWidget(_summary);
    rows->addWidget(summaryCard);
    rows->addSpacing(12);

    _groupHeader = new QLabel(column);
    _groupHeader->setObjectName(QStringLiteral("calendar_hub_day_header"));
    _groupHeader->setContentsMargins(4, 4, 4, 4);
    rows->addWidget(_groupHeader);
    _list = new QListView(column);
    ScrollKeys::install(_list);
    _list->setObjectName(QStringLiteral("calendar_hub_day_bills"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->viewport()->setAutoFillBackground(false);
    _model = new PlainBillRowsModel({ .showDate = true, .fullDate = false }, this);
    // The view shows the proxy, so clicked indexes and row heights are in proxy rows, while
    // setBills() and the batch hook work with the source model.
    _proxy = new BillBatchRowsProxy(this);
    _proxy->setSourceModel(_model);
    _list->setModel(_proxy);
    _hook = new BillBatchListHook(_list, [this] { return _model->bills(); });
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // While bills are being selected, a click must not also open the bill.
        if (billBatchProvider().state().isSelectionMode())
            return;
        if (const auto bill = billAtIndex(index))
            openBillRow(this, *bill);
    });
    rows->addWidget(_list);
    auto *tail = new QWidget(column);
    tail->setObjectName(QStringLiteral("calendar_hub_tail"));
    // Equals the space the floating buttons take up from the bottom in resizeEvent(): 24 margin +
    // 56 add button + 12 gap + 40 jump button = 132. The last bill can therefore be scrolled clear
    // of both.
    tail->setFixedHeight(132);
    rows->addWidget(tail);
    rows->addStretch(1);
    _scroll->setWidget(column);

    rebuildAppBar();
    _frame->addWidget(_scroll, 1);

    // Both buttons are children of the content without a layout, so they float over the scroll
    // area and resizeEvent() positions them.
    _jumpToday = new calendar_hub_page::Fab(true, false, _content);
    _jumpToday->setSemantics(QStringLiteral("jump_today"), S::date_today());
    _jumpToday->setOnTap([this] { _jumpToToday(); });
    _addBill = new calendar_hub_page::Fab(false, true, _content);
    _addBill->setSemantics(QStringLiteral("add_bill"), S::add_bill());
    _addBill->setToolTip(S::add_bill());
    _addBill->setOnTap([this] { openAddBill(); });

    _stack->addWidget(_content);
    _stack->setCurrentWidget(_content);
    rebuild();
    autoRefresh();
}

void CalendarHubPage::rebuildAppBar()
{
    // The bar is built anew each time so that its title shows the selected month. deleteLater() is
    // used because the rebuild can start from a handler of a widget inside the old bar.
    if (_appBar) {
        _frame->removeWidget(_appBar);
        _appBar->deleteLater();
    }
    const QDate d = _data->selectedDate().date();
    DateFilterPickWidget::Fields f;
    f.dateFilter = DateFilter::create(d.year(), d.month());
    QPointer self = this;
    f.onFilterChanged = [self](const DateFilter &picked) {
        // Waits for the next turn of the event loop, so the picker's callback has returned before
        // a month change can replace the bar that holds the picker. Picks that aren't a single
        // month are ignored.
        if (self && picked.isMonthFilter())
            QTimer::singleShot(0, self, [self, picked] {
                if (self)
                    self->chooseMonth(picked.year, picked.month);
            });
    };
    DVAppBarOptions bar;
    bar.closeIcon = QIcon();
    bar.titleWidget = new DateFilterPickWidget(f);
    bar.centerTitle = true;
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.scrollArea = _scroll;
    SimpleBarActionOptions week;
    week.svgAsset = QStringLiteral("assets/icons/ic_date.svg");
    week.svgSize = 24;
    week.tooltips = S::title_week_start();
    week.semanticsIdentifier = QStringLiteral("calendar_week_start_button");
    bar.actions << DVAppBar::buildSimpleBarAction([this] { _showWeekStartPicker(); }, week);
    _appBar = DVAppBar::build(bar, _content);
    // Index 0 keeps the bar above the scroll area, including when it replaces an earlier one.
    _frame->insertWidget(0, _appBar);
}

QSizeF CalendarHubPage::_calculateViewHeight() const
{
    // Despite the name this gives the size of one day cell, worked out from the window rather than
    // this widget. The ratio is width over height: a cell 50 wide with ratio 0.8 is 62.5 high,
    // which rebuildCalendar() cuts to 62.
    const QWidget *w = window();
    const QSizeF win = w ? QSizeF(w->size()) : QSizeF(size());
    const bool landscape = Responsive::isLandscape(win);
    const bool mobilePortrait = Responsive::isMobile(win) && !landscape;
    const double r
        = CalendarHubRules::cellRatio(mobilePortrait, Responsive::isSmallPhone(win), landscape, win.width());
    const double width = CalendarHubRules::cellWidth(win.width());
    return { width, width / r };
}

void CalendarHubPage::rebuildCalendar()
{
    qDeleteAll(_cells);
    _cells.clear();
    const QDate selected = _data->selectedDate().date();
    const int rows = CalendarHubRules::getMaxRowsInCalendar(selected.year(), selected.month(), _w);
    const QSizeF cell = _calculateViewHeight();
    const int last = getLastDateOfMonth(selected.year(), selected.month());
    for (int day = 1; day <= last; ++day) {
        const QDate date(selected.year(), selected.month(), day);
        CalendarItemWithDetailWidget::Fields f;
        f.cellWidth = cell.width();
        f.focused = date == selected;
        f.day = date;
        // A day without a group keeps the default spend and income of the cell's fields.
        if (BillGroupDay *g = _data->dayGroup(date)) {
            f.spend = g->getTotalSpend();
            f.income = g->getTotalIncome();
        }
        f.pos = CalendarHubRules::getPosInCalendar(date, _w);
        f.rows = rows;
        f.lunar = _data->lunarLabels().value(day);
        auto *w = new CalendarItemWithDetailWidget(f, _grid->parentWidget());
        w->setFixedHeight(int(cell.height()));
        w->setOnTap([this, date] { tapDay(date); });
        _grid->addWidget(w, f.pos.row, f.pos.column);
        _cells << w;
    }
    for (int c = 0; c < 7; ++c)
        _grid->setColumnMinimumWidth(c, int(cell.width()));
    // The grid lays its cells out by itself; the box around it is told the
    // month's height, as it has no layout to learn it from.
    _pager->setFixedHeight(rows * int(cell.height()));

    // Weekday captions in the chosen order.
    QWidget *weekdays = _calendar->findChild<QWidget *>(QStringLiteral("calendar_hub_weekdays"));
    if (weekdays) {
        QLayout *l = weekdays->layout();
        // takeAt() hands over the layout item but doesn't delete its label, so both are deleted
        // here; otherwise old captions would pile up beside the new ones.
        while (QLayoutItem *item = l->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const int start = CalendarHubRules::normaliseWeekStart(_w);
        for (int i = 0; i < 7; ++i) {
            // Weekdays count from 1 for Monday to 7 for Sunday, as QLocale does. With start 7 the
            // formula gives 7, 1, 2 and on to 6, so Sunday comes first.
            const int weekday = (start - 1 + i) % 7 + 1;
            auto *label = new QLabel(QLocale().dayName(weekday, QLocale::ShortFormat), weekdays);
            label->setAlignment(Qt::AlignCenter);
            label->setFont(currentTheme().font(TextRole::BodySmall));
            l->addWidget(label);
        }
    }
    _guide->setVisible(!_guideDismissed);
    // As tall as the weekday row and inset 16 on both sides: a card 400 wide gets a hint 368 wide.
    // The max() keeps the width from going negative before the card has been laid out.
    _guide->setGeometry(16, 0, std::max(0, _calendar->width() - 32), 36);
    _guide->raise();
}

void CalendarHubPage::rebuildDayList()
{
    if (!_ready)
        return;
    const bool selecting = billBatchProvider().state().isSelectionMode();
    const QList<Bill> &bills = _data->dayBills();
    _model->setBills(bills);
    _groupHeader->setVisible(!bills.isEmpty());
    _groupHeader->setText(S::bill_list_title() + QLatin1Char(' ') + date2Short(_data->selectedDate()));
    // The list is made as tall as all its rows together, so it never scrolls by itself and the
    // page's scroll area moves everything as one. Three rows of 60 give 180.
    int height = 0;
    for (int i = 0; i < _proxy->rowCount(); ++i)
        height += _list->sizeHintForRow(i);
    _list->setFixedHeight(height);
    _list->setVisible(!bills.isEmpty());
    // Uses the "shown" property last stored by rebuild(), so a change of selection mode can fade
    // the button without working out the month again.
    static_cast<calendar_hub_page::Fab *>(_jumpToday)
        ->fadeTo(_jumpToday->property("shown").toBool() && !selecting);
    _addBill->setVisible(!selecting);
}

void CalendarHubPage::rebuild()
{
    if (!_ready)
        return;
    rebuildAppBar();
    rebuildCalendar();
    _summary->setText(
        CalendarHubRules::summaryText(_data->monthList().statSet(), CurrencyHelper::getCommonCurrencySign()));
    _summary->setFont(currentTheme().font(TextRole::BodySmall));
    rebuildDayList();
    const QDate today = calendar_hub_page::now().date();
    const QDate sel = _data->selectedDate().date();
    // Tells whether another month than today's is selected. It must be stored before the
    // resizeEvent() call below, which reads it.
    _jumpToday->setProperty("shown", sel.year() != today.year() || sel.month() != today.month());
    resizeEvent(nullptr);
}

void CalendarHubPage::resizeEvent(QResizeEvent *e)
{
    // rebuild() passes null to reuse the placement code without a real resize, and the base class
    // must not receive that.
    if (e)
        QWidget::resizeEvent(e);
    if (!_ready)
        return;
    const bool shown = _jumpToday->property("shown").toBool();
    // In a content area of 400 by 800 the add button lands at 328, 720 and the jump button at 336,
    // 668. The margins of 16 and 24 differ because the sizes do: both centres end up at x 356.
    _addBill->move(_content->width() - _addBill->width() - 16, _content->height() - _addBill->height() - 24);
    _jumpToday->move(_content->width() - _jumpToday->width() - 24, _addBill->y() - _jumpToday->height() - 12);
    static_cast<calendar_hub_page::Fab *>(_jumpToday)
        ->fadeTo(shown && !billBatchProvider().state().isSelectionMode());
    _jumpToday->raise();
    _addBill->raise();
    if (_guide)
        _guide->setGeometry(16, 0, std::max(0, _calendar->width() - 32), 36);
}

void CalendarHubPage::tapDay(const QDate &day)
{
    // The redraw happens at once with what is already loaded, and the day's bills are fetched
    // afterwards. Tapping the day that is already selected loads nothing, but like any other tap
    // it leaves selection mode.
    if (day != _data->selectedDate().date()) {
        _data->setSelectedDate(CalendarHubRules::changeDate(day, calendar_hub_page::now()));
        _hideSlideGuide();
        rebuild();
        fireAndForget(_data->loadSelectedDay(), "日历当日账单");
    }
    if (billBatchProvider().state().isSelectionMode())
        billBatchProvider().exitSelectionMode();
}

void CalendarHubPage::slideTowards(const QDate &target)
{
    if (!_pager)
        return;
    const QDate shown = _data->selectedDate().date();
    // Months become one running number so that year ends compare correctly: December 2024 is 24300
    // and January 2025 is 24301, which slides forward. Two dates in the same month don't slide.
    const int from = shown.year() * 12 + shown.month();
    const int to = target.year() * 12 + target.month();
    if (from != to)
        static_cast<calendar_hub_page::MonthPager *>(_pager)->slide(to > from ? 1 : -1);
}

bool CalendarHubPage::monthSliding() const
{
    return _pager && static_cast<calendar_hub_page::MonthPager *>(_pager)->sliding();
}

void CalendarHubPage::pageChanged(const QDate &focused)
{
    // Comes first because it compares the target with the month still selected and takes its
    // picture; after setSelectedDate() the two would be equal and nothing would slide.
    slideTowards(focused);
    _hideSlideGuide();
    _data->setSelectedDate(CalendarHubRules::changeDate(focused, calendar_hub_page::now()));
    // The old month's data is dropped before the refresh, so its figures aren't kept for the new
    // month.
    _data->clearMonth();
    autoRefresh();
    if (billBatchProvider().state().isSelectionMode())
        billBatchProvider().exitSelectionMode();
}

void CalendarHubPage::changeMonth(int delta)
{
    const QDate first = _data->selectedDate().date();
    // Counting from the first of the month avoids the day being shortened, as in January 31 plus
    // one month.
    const QDate target = QDate(first.year(), first.month(), 1).addMonths(delta);
    const int year = calendar_hub_page::now().date().year();
    // Both limits are January firsts and are themselves allowed. In 2025 the range runs from
    // January 2013 to January 2037, and a swipe on to February 2037 does nothing.
    if (target < QDate(year - 12, 1, 1) || target > QDate(year + 12, 1, 1))
        return;
    pageChanged(target);
}

void CalendarHubPage::chooseMonth(int year, int month)
{
    // As in pageChanged(), the slide must be started while the old month is still the selected
    // one.
    slideTowards(QDate(year, month, 1));
    _data->setSelectedDate(
        CalendarHubRules::monthFromDateBar(_data->selectedDate(), year, month, calendar_hub_page::now()));
    _data->clearMonth();
    autoRefresh();
    if (billBatchProvider().state().isSelectionMode())
        billBatchProvider().exitSelectionMode();
}

void CalendarHubPage::_jumpToToday()
{
    const QDateTime now = calendar_hub_page::now();
    const QDate shown = _data->selectedDate().date();
    if (shown.year() != now.date().year() || shown.month() != now.date().month()) {
        // The calendar turns to today's month; its page change loads it.
        pageChanged(now.date());
        return;
    }
    // Keeps the current time of day too, which openAddBill() then passes on as the bill's time.
    // The month is already on show, so just the day's bills are loaded.
    _data->setSelectedDate(now);
    rebuild();
    fireAndForget(_data->loadSelectedDay(), "日历今日账单");
}

void CalendarHubPage::_refreshStartOfWeek()
{
    _w = CalendarHubRules::normaliseWeekStart(UserApiConfigs::getWeekStart());
}

void CalendarHubPage::_setStartOfWeek(int w)
{
    // The integer "week" wins when the week start is read, so it is
    // written too: otherwise a stored 6 or 7 would override this choice.
    const Json configs = CalendarHubRules::weekStartConfigs(w);
    // Saved before _refreshStartOfWeek(), which reads the setting back from the stored configs; in
    // the other order the grid would be redrawn with the old week start.
    UserApiConfigs::saveConfigsNow(configs);
    _refreshStartOfWeek();
    rebuild();
    // Not waited for; offline it waits for the server in the switches' queue.
    UserSwitches::sendConfigs(configs);
    // The home's weekly card counts its weeks from this day too.
    weeklyEntryParamProvider().refresh();
}

void CalendarHubPage::_showWeekStartPicker()
{
    QPointer self = this;
    auto option = [self](const QString &text, int w) {
        auto *row = new DVSimpleDialogOption(text, {}, true);
        QPointer<QWidget> rowRef = row;
        // The dialog is closed before the choice is applied. The row and the page are held weakly,
        // as either may be gone by the time of the tap.
        row->setOnTap([self, w, rowRef] {
            if (rowRef)
                closeRouteOf(rowRef);
            if (self)
                self->_setStartOfWeek(w);
        });
        return row;
    };
    QList<DVSimpleDialogOption *> options { option(S::common_week_monday(), 1),
        option(S::common_week_saturday(), 6), option(S::common_week_sunday(), 7) };
    fireAndForget(showSimpleOptionDialog(this, S::title_week_start(), options), "week start picker");
}

void CalendarHubPage::_hideSlideGuide()
{
    // Once dismissed, later calls return here, so the flag is written to storage a single time.
    if (_guideDismissed)
        return;
    _guideDismissed = true;
    KV::saveSysBool(calendar_hub_page::kGuideKey, true);
    if (_guide)
        _guide->hide();
}

void CalendarHubPage::openAddBill()
{
    // The selected date is passed in seconds, so the new bill starts out on the day chosen in the
    // calendar.
    NamedRoutes::push(Routes::kSubmitBill,
        { { QStringLiteral("initType"), 0 },
            { QStringLiteral("billTime"), _data->selectedDate().toSecsSinceEpoch() } },
        this);
}

bool CalendarHubPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _calendar) {
        if (event->type() == QEvent::MouseButtonPress) {
            _pressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
            // A release counts as a swipe only if its press was also seen on the card.
            _pressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease && _pressed) {
            _pressed = false;
            const int dx = static_cast<QMouseEvent *>(event)->position().toPoint().x() - _pressAt.x();
            // Movement of 40 pixels or less counts as a tap. Pressing at x 200 and releasing at
            // 150 gives -50, a swipe to the left, which brings the next month.
            if (std::abs(dx) > 40)
                changeMonth(dx < 0 ? 1 : -1);
        } else if (event->type() == QEvent::Wheel) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            // Purely vertical wheel movement isn't consumed here, so it can still scroll the page.
            // Sideways movement is consumed even during a slide, when it changes no month.
            if (wheel->angleDelta().x() != 0) {
                // A touchpad swipe sends a stream of these: one month per
                // slide, not one per event.
                if (!monthSliding())
                    changeMonth(wheel->angleDelta().x() < 0 ? 1 : -1);
                return true;
            }
        } else if (event->type() == QEvent::Resize && _guide) {
            // The card's width can change without a rebuild, and the hint is in no layout that
            // would follow it.
            _guide->setGeometry(16, 0, std::max(0, _calendar->width() - 32), 36);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarHubPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

void registerCalendarHubRoutes()
{
    // A missing year or month arrives as 0, because toInt() of an empty QVariant is 0, and goes in
    // that form to CalendarHubRules::initialSelectedDate().
    NamedRoutes::define(Routes::kCalendarHub, [](const QVariantMap &args) {
        return pageRoute(Routes::kCalendarHub,
            new CalendarHubPage(
                args.value(QStringLiteral("year")).toInt(), args.value(QStringLiteral("month")).toInt()));
    });
}
