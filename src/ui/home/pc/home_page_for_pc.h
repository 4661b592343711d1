#pragma once

#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class BookEntryForPC;
class DVRefreshAppBarButton;
class HomePageDataLoader;
class MainBillListCalendar;
class MainBillListForPC;
class MainHeaderWidget;
class QHBoxLayout;
class QVBoxLayout;

// The bills page of a wide window: the app bar with the current book, the
// search box, refresh, statistics and the new-bill button; below it the
// dashboard column and the bill list of the displayed period. It loads the
// period of the current book and publishes it for the list and dashboards.
class HomePageForPC : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit HomePageForPC(QWidget *parent = nullptr);
    // `autoLoad` false leaves the first load to the caller (previews, tests).
    explicit HomePageForPC(bool autoLoad, QWidget *parent = nullptr);
    ~HomePageForPC() override;

    // Reloads the displayed period, then synchronises when forced or due.
    QCoro::Task<> autoRefresh(bool forceSync = false);
    void scrollToTop();

    // Dashboards 5 to list 4 on a broad landscape window, else 5 to 3.
    static std::pair<int, int> contentFlex(QSizeF window);

    MainBillListForPC *billList() const { return _billList; }
    HomePageDataLoader *loader() const { return _loader; }
    MainHeaderWidget *totals() const { return _totals; }
    QWidget *dashboardSlot() const { return _dashboardSlot; }
    MainBillListCalendar *calendar() const { return _calendar; }
    DVRefreshAppBarButton *refreshButton() const { return _refresh; }
    QWidget *newBillButton() const { return _newBill; }
    int syncStarts() const { return _syncStarts; }

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void build();
    void buildBody();
    void updateNewBill();
    void refreshLater(bool forceSync);

    bool _autoLoad;
    HomePageDataLoader *_loader;
    QVBoxLayout *_root = nullptr;
    QWidget *_bar = nullptr;
    QWidget *_body = nullptr;
    // The body was built for another sign-in state or try-out than now holds.
    bool bodyOutdated() const;
    bool _bodySignedIn = false; // whom the body was built for
    bool _bodyInvites = false; // the sign-in invitation fills the body
    QHBoxLayout *_row = nullptr;
    BookEntryForPC *_bookEntry = nullptr;
    DVRefreshAppBarButton *_refresh = nullptr;
    QWidget *_newBill = nullptr;
    MainBillListForPC *_billList = nullptr;
    MainHeaderWidget *_totals = nullptr;
    QWidget *_dashboardSlot = nullptr;
    MainBillListCalendar *_calendar = nullptr;
    int _syncStarts = 0;
};
