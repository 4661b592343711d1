#pragma once

#include "bean/filter/date_filter.h"
#include "core/configkit/config_kit_data.h"
#include "core/home_page/home_page_initer.h"
#include "core/lifecycle/page_lifecycle_listener.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// What the home page does while it lives, whatever layout it shows: it
// follows the account's choice of the minimal bottom navigation, keeps the
// displayed period in step with today and synchronises when the
// application comes back, and once per life shows this build's change log,
// refreshes the client configuration and pulls the remote configuration
// with its notice or version offer.
class HomePageDuties : public QObject {
    Q_OBJECT
public:
    static constexpr int kUpgradeLogDelayMs = 1000;

    // The displayed period and today's natural period for the current book.
    struct PeriodHooks {
        std::function<DateFilter()> shown;
        std::function<void(const DateFilter &)> setShown;
        std::function<DateFilter()> today;
    };
    // The calls that reach the network; tests replace them.
    struct ServiceHooks {
        std::function<QCoro::Task<>()> refreshClientConfigs;
        std::function<QCoro::Task<std::optional<ConfigKitData>>()> pullConfigKit;
        std::function<QCoro::Task<>()> startSyncIfNeeded;
        // The change-log sheet; started, not waited for.
        std::function<void(QWidget *context)> showUpgradeLog;
        std::function<QCoro::Task<>(QWidget *context, ConfigKitData data, bool upgradeLogShown)>
            showConfigKit;
    };
    static PeriodHooks defaultPeriodHooks();
    static ServiceHooks defaultServiceHooks();
    // Tests: the service hooks every home page made from now on gets; none
    // restores the shipped ones.
    static void setServiceHooksForTest(std::optional<ServiceHooks> hooks);

    HomePageDuties(QWidget *page, PeriodHooks periods = defaultPeriodHooks(),
        ServiceHooks services = defaultServiceHooks());
    ~HomePageDuties() override;

    // Registers the lifecycle observer and starts the one-second timer.
    void start();

    // "account.change".
    void onAccountChange();
    // The application is in the foreground again.
    void onResumed();
    void _syncHomeTimeWithCurrentDate();

    QCoro::Task<> _handleUpgradeLog();
    QCoro::Task<> startConfigKit(bool upgradeLogShown);

    PageLifecycleListener *lifecycleListener() const { return _pageLifecycleListener.get(); }
    const DateFilter &lastAutoHomeTime() const { return _follower.lastAutoHomeTime(); }
    bool upgradeLogTimerActive() const { return _upgradeLogTimer.isActive(); }

    // The narrow home, reached by other code to switch its tab.
    static QPointer<QWidget> &homeV2MobileKey();

signals:
    // The timer's step has finished (tests).
    void upgradeLogDone();

private:
    QPointer<QWidget> _page;
    PeriodHooks _periods;
    ServiceHooks _services;
    HomeTimeFollower _follower;
    std::unique_ptr<PageLifecycleListener> _pageLifecycleListener;
    QMetaObject::Connection _appState;
    QTimer _upgradeLogTimer;
};
