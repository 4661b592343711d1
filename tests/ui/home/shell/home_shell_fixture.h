/*
 * Gives home screen tests a shown window with a navigator in it, and resets the process-wide state
 * those tests change. SetUp resets the shared holders and installs the recording duty hooks before
 * it creates a widget, so a page built later meets a known state; TearDown destroys the window
 * first and resets the holders afterwards. The helpers work on that one window and account: they
 * push a root page, sign a user in, define simple routes and click widgets, with events pumped
 * after a push, a resize or a click.
 */
#pragma once

#include "../../../core/core/config/settings_store_fixture.h"
#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/left_side_index_provider.h"
#include "support/await.h"
#include "ui/home/duties/home_page_duties.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QLabel>
#include <QTest>

#include <memory>

// The name is taken by value so that the coroutine owns its text; the log is a bare pointer and
// must outlive the task.
inline QCoro::Task<> noteDuty(QStringList *log, QString name)
{
    log->append(name);
    co_return;
}
inline QCoro::Task<std::optional<ConfigKitData>> notePull(QStringList *log, std::optional<ConfigKitData> data)
{
    log->append(QStringLiteral("pull"));
    co_return data;
}

// A window with a navigator over a fresh settings store, signed out, with
// the home's shared holders reset and its network duties recorded instead
// of run.
class HomeShellFixture : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        NamedRoutes::resetForTest();
        LeftSideIndexProvider::resetForTest();
        UserApiConfigs::resetForTest();
        HomeSwitchProviders::resetForTest();
        AccountManager::resetForTest();
        HomePageDuties::ServiceHooks s;
        s.refreshClientConfigs = [this] { return noteDuty(&duties, QStringLiteral("refresh")); };
        s.pullConfigKit = [this] { return notePull(&duties, pulled); };
        s.startSyncIfNeeded = [this] { return noteDuty(&duties, QStringLiteral("sync")); };
        s.showUpgradeLog = [this](QWidget *) { duties << "upgrade log"; };
        s.showConfigKit = [this](QWidget *, ConfigKitData, bool logShown) {
            return noteDuty(&duties,
                logShown ? QStringLiteral("show config (log shown)") : QStringLiteral("show config"));
        };
        HomePageDuties::setServiceHooksForTest(s);
        host = std::make_unique<QWidget>();
        // The host is destroyed in TearDown while this pointer is still a member; being a
        // QPointer, it turns null once the navigator is gone.
        nav = new Navigator(host.get());
        resizeWindow({ 1400, 800 });
        host->show();
    }
    void TearDown() override
    {
        // The widgets go while the holders and hooks still stand, and events left over are pumped
        // before the hooks are removed.
        host.reset();
        pumpEvents(5);
        HomePageDuties::setServiceHooksForTest(std::nullopt);
        AccountManager::resetForTest();
        HomeSwitchProviders::resetForTest();
        UserApiConfigs::resetForTest();
        LeftSideIndexProvider::resetForTest();
        NamedRoutes::resetForTest();
        SettingsStoreFixture::TearDown();
    }

    void resizeWindow(QSize s)
    {
        host->resize(s);
        // Nothing here puts the navigator in a layout, so it is sized by hand to fill the host.
        nav->setGeometry(QRect(QPoint(0, 0), s));
        pumpEvents(1);
    }
    // The page pushed as the navigator's root.
    template<typename W> W *root(W *page)
    {
        nav->pushPage(page, QStringLiteral("/"));
        pumpEvents(1);
        return page;
    }
    // Signed in as `id` with a user record registered `daysAgo` days back.
    static void signIn(const QString &id, const QString &name = QStringLiteral("  Amy  "), int daysAgo = 0,
        QString token = QStringLiteral("tok"))
    {
        Json user = Json::object();
        user["id"] = id.toStdString();
        user["name"] = name.toStdString();
        // The extra 60 seconds keep the time clear of the day boundary: 10 days back gives 864,060
        // seconds, just over ten full days, and 0 gives one minute ago.
        user["time"] = QDateTime::currentSecsSinceEpoch() - qint64(daysAgo) * 86400 - 60;
        AccountManager::instance().onPreLogin(user, token);
        useSessionUser(id, token);
    }
    // A route that shows a label named `object`.
    static void defineLabelRoute(RouteName name, const QString &object, QVariantMap *argsSeen = nullptr)
    {
        NamedRoutes::define(name, [name, object, argsSeen](const QVariantMap &args) {
            // The arguments are copied out whenever the route is built, so the map must live as
            // long as the definition; null skips the copy.
            if (argsSeen)
                *argsSeen = args;
            auto *label = new QLabel(name);
            label->setObjectName(object);
            return pageRoute(name, label);
        });
    }
    void tap(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        pumpEvents(2);
    }
    QString topRoute() const { return nav->top() ? nav->top()->name() : QString(); }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QStringList duties;
    std::optional<ConfigKitData> pulled;
};
