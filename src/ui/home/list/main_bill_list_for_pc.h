#pragma once

#include "core/home_page/home_data_provider.h"

#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>

class BillBatchListHook;
class BillBatchRowsProxy;
class BillListModel;
class HomePeriodListModel;
class QLabel;
class QListView;
class QModelIndex;
class QVBoxLayout;

// The bill list of the displayed period on the desktop home: the day
// calendar's place on top, "No bill data" when the period is empty, then
// the bills grouped by day, newest first. It shows whatever the home's
// loader publishes and has no events of its own.
class MainBillListForPC : public QWidget {
    Q_OBJECT
public:
    explicit MainBillListForPC(QWidget *parent = nullptr);
    ~MainBillListForPC() override;

    // Where the period's calendar goes; the list takes the widget.
    void setCalendar(QWidget *calendar);

    void scrollToTop();
    // Scrolls to that day's group; a day without bills does nothing.
    void scrollToDay(int year, int month, int day);
    // Opens the entry page on that day at the current time of day.
    void doubleTapDay(int year, int month, int day);

    // The entry page's time for a click on a day group's header.
    static qint64 entryTimeForGroup(qint64 groupTime);

    // The day whose bills the list shows at its top; none without rows.
    std::optional<QDate> topDay() const;

    BillListModel *model() const;
    QListView *view() const { return _view; }
    QLabel *emptyLabel() const { return _empty; }
    QWidget *loadingIndicator() const { return _loading; }
    BillBatchListHook *batchHook() const { return _hook; }

    // Rows laid out and formatted at a time, more as the view scrolls.
    static constexpr int kPageRows = 200;
    // Bills of a paged period read at a time (whole days) as it scrolls.
    static constexpr int kReadBills = 500;
    // Whether a read of further days of a paged period is under way.
    bool reading() const { return _reading; }

signals:
    // A published list is shown and in its place.
    void rowsShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void onClicked(const QModelIndex &index);
    // Focus, arrows and Enter on the list; true when the event is used.
    bool handleViewKeys(QEvent *event);
    QModelIndex firstBillIndex() const;
    // The place in the list, kept in the shared anchor across layouts.
    void recordPlace();
    void restorePlace();
    void applyPlace();
    // The next days of a paged period, after the held ones.
    void readMore();
    void updateMoreToRead();
    // Select all in a paged period: the days not read yet are read first.
    void selectWholePeriod();
    void finishSelectAll();

    std::unique_ptr<HomeDataProvider::Watch> _watch;
    QVBoxLayout *_layout;
    QWidget *_calendar = nullptr;
    QLabel *_empty;
    QWidget *_loading = nullptr;
    QListView *_view;
    HomePeriodListModel *_model = nullptr;
    bool _modelWithYear = false;
    BillBatchRowsProxy *_proxy = nullptr;
    BillBatchListHook *_hook = nullptr;
    QString _shownPeriod;
    bool _restoring = false;
    bool _settling = false;
    bool _placePending = true;
    bool _rowsMarked = false; // the start-up mark of the first rows shown
    bool _reading = false;
    int _readSeq = 0; // moves with every reload: a read begun before is dropped
    std::optional<qint64> _dayWanted; // scrolled to, not read yet
    bool _selectAllPending = false; // select all waits for the unread days
    // After a reload of a paged period: the day read down to before, and
    // the place to go back to once it is read again (rows shown, scroll).
    struct ReadDownTo {
        qint64 day;
        int rows;
        int value;
    };
    std::optional<ReadDownTo> _readDownTo;
};
