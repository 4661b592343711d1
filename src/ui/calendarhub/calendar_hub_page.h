#pragma once

#include "core/calendarhub/calendar_hub_presenter.h"
#include "ui/base/base_state.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QListView;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class BillBatchListHook;
class BillBatchRowsProxy;
class CalendarItemWithDetailWidget;
class DVTappable;
class PlainBillRowsModel;

// The calendar of the current book: a month of day cells with each day's
// spending and income (or its lunar day), the month's summary and the
// selected day's bills with multi-select.
class CalendarHubPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    CalendarHubPage(int year, int month, QWidget *parent = nullptr);
    ~CalendarHubPage() override;

    static constexpr int kReadyMs = 250;

    bool ready() const { return _ready; }
    CalendarHubData &data() { return *_data; }
    int weekStart() const { return _w; }
    bool guideDismissed() const { return _guideDismissed; }
    QList<CalendarItemWithDetailWidget *> dayCells() const { return _cells; }
    QListView *dayList() const { return _list; }
    QLabel *summary() const { return _summary; }
    DVTappable *jumpToday() const { return _jumpToday; }
    // True while the month grid slides from one month to the next.
    bool monthSliding() const;

    // The user's moves, as the controls make them.
    void tapDay(const QDate &day);
    void changeMonth(int delta); // a swipe
    void chooseMonth(int year, int month); // the date bar
    void _jumpToToday();
    void _setStartOfWeek(int w);
    void _showWeekStartPicker();
    void _refreshStartOfWeek();
    void _hideSlideGuide();
    // The cell size from the window.
    QSizeF _calculateViewHeight() const;

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void becomeReady();
    void rebuild();
    void rebuildAppBar();
    void rebuildCalendar();
    void rebuildDayList();
    void pageChanged(const QDate &focused);
    // Starts the slide from the shown month towards `target`'s.
    void slideTowards(const QDate &target);
    void openAddBill();
    void autoRefresh();

    CalendarHubData *_data = nullptr;
    bool _ready = false;
    bool _guideDismissed = false;
    int _w = 1;

    QStackedLayout *_stack = nullptr;
    QWidget *_content = nullptr;
    QVBoxLayout *_frame = nullptr;
    QWidget *_appBar = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_calendar = nullptr;
    QWidget *_pager = nullptr;
    QGridLayout *_grid = nullptr;
    QWidget *_guide = nullptr;
    QList<CalendarItemWithDetailWidget *> _cells;
    QLabel *_summary = nullptr;
    QLabel *_groupHeader = nullptr;
    QListView *_list = nullptr;
    PlainBillRowsModel *_model = nullptr;
    BillBatchRowsProxy *_proxy = nullptr;
    BillBatchListHook *_hook = nullptr;
    DVTappable *_jumpToday = nullptr;
    DVTappable *_addBill = nullptr;
    QPoint _pressAt;
    bool _pressed = false;
};

void registerCalendarHubRoutes();
