#pragma once

#include "../../core/core/snyc/sync_fixture.h"
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/configkit/config_kit.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/homeactive/home_activity_provider.h"
#include "core/l10n/app_locale.h"
#include "core/notice/change_log_rows.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/snyc/data_syncer_v2.h"
#include "generated/l10n/s_base.h"
#include "ui/main/app_shell.h"
#include "ui/main/main_window.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

// The app as it starts, through the shipped start-up wiring, signed out,
// over a scratch database and settings file, its requests going to the API
// stand-in (which knows amy@example.com with the password "secret").
class LoginAppFixture : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        signOutLocally();
        AccountManager::resetForTest();
        KV::saveSysBool(upgradeLogShownKey(QString::fromLatin1(DeviceInfoCompat::kBuildNumber)), true);
        KV::saveSysString(QString::fromLatin1(ConfigKit::kCurUrlKey), server.baseUrl() + "/configkit.json");
        // A refused token signs out through the account holder, as in the app.
        ApiEnvironment::current().signOut = [this] {
            ++signOuts;
            AccountManager::instance().onLogout();
        };
    }
    void TearDown() override
    {
        window.reset();
        pumpEvents(20);
        DataSyncerV2::instance().interrupt();
        AccountManager::resetForTest();
        BookManager::resetForTest();
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        LeftSideIndexProvider::resetForTest();
        HomeActivityProvider::instance().resetForTest();
        ThemeState::instance().setThemeId(QString());
        S::load(AppLocale::of(QStringLiteral("en")));
        SyncFixture::TearDown();
    }

    void start(QSize size = QSize(1400, 800))
    {
        AppShellHooks h = AppShell::defaultHooks();
        h.init.readAccount = [] {};
        h.init.installProxyOverride = [] {};
        h.init.schedule = [](int, std::function<void()>) {};
        h.initCatcher = {};
        window.reset(awaitTask(AppShell::start(h, size), 30000));
        ASSERT_TRUE(window);
        window->resize(size);
        pumpEvents(5);
        S::load(AppLocale::of(QStringLiteral("en")));
        QApplication::setActiveWindow(window.get());
    }
    bool waitFor(const std::function<bool()> &done, int ms = 8000)
    {
        for (int waited = 0; waited < ms && !done(); waited += 10)
            QTest::qWait(10);
        return done();
    }
    Navigator *nav() const { return window->navigator(); }
    QString topName() const { return nav()->top() ? nav()->top()->name() : QString(); }
    // The control on the top route.
    template<typename T = QWidget> T *find(const QString &name) const
    {
        Route *top = nav()->top();
        return top ? top->findChild<T *>(name) : nullptr;
    }
    bool onTop(const QString &route)
    {
        return waitFor([&] { return topName() == route; });
    }
    void tap(const QString &name)
    {
        QWidget *w = find(name);
        ASSERT_NE(w, nullptr) << name.toStdString() << " on " << topName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    void type(const QString &name, const QString &text)
    {
        auto *edit = find<QLineEdit>(name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    QString errorUnder(const QString &input) const
    {
        auto *label = find<QLabel>(input + QStringLiteral("_error"));
        return label && label->isVisible() ? label->text() : QString();
    }
    int requestsTo(const char *path) const { return int(server.requestsTo(path).size()); }

    std::unique_ptr<MainWindow> window;
};
