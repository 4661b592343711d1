#pragma once

#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class HomePageDataLoader;
class MainBillListForPC;
class DVRefreshAppBarButton;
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
    ~HomePageForPC() override;

    // Reloads the displayed period, then synchronises when forced or due.
    QCoro::Task<> autoRefresh(bool forceSync = false);

    MainBillListForPC *billList() const { return _billList; }
    HomePageDataLoader *loader() const { return _loader; }

protected:
    EventMap initEventBus() override;

private:
    HomePageDataLoader *_loader;
    MainBillListForPC *_billList = nullptr;
};
