#pragma once

#include "../main/app_flow_fixture.h"
#include "core/auth/local_auth_kit.h"
#include "core/auth/lock_attempts.h"
#include "core/home_page/home_page_initer.h"
#include "core/kv/kv.h"
#include "peer/account_peer.h"
#include "support/scoped_clock.h"
#include "ui/account/local_auth_page.h"
#include "ui/main/main_app_widget.h"

#include <QDateTime>
#include <QGuiApplication>

#include <memory>

// The app as it starts, signed in as a user whose profile and devices the
// stand-in's account operations keep, on a clock the test moves.
class AccountAppFixture : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        LocalAuthKit::resetForTest();
        accounts = std::make_unique<AccountPeer>(*peer);
        token = heldToken();
        clock = std::make_unique<ScopedManualClock>(QDateTime::currentMSecsSinceEpoch());
    }
    void TearDown() override
    {
        LocalAuthKit::resetForTest();
        AppFlowFixture::TearDown();
        clock.reset();
        // Only once the server has stopped: a late request would reach a freed peer.
        accounts.reset();
    }

    // The held account is the stand-in's profile of this user.
    std::function<void()> profileAccount(
        const Json &fields, const QString &password = QStringLiteral("secret"))
    {
        accounts->setProfile(uid, fields, password);
        const Json user = accounts->profile(uid);
        return [user, t = token] { AccountManager::instance().onPreLogin(user, t); };
    }
    void start(const Json &fields = Json::object(), QSize size = QSize(1400, 900))
    {
        startApp(size, profileAccount(fields));
        ASSERT_TRUE(waitFor([&] { return mainApp() != nullptr; }));
        // The home's start-up reply carries the profile too: landing after a
        // test's own change, it would bring the older profile back.
        ASSERT_TRUE(waitFor([] { return KV::getUserInt(HomePageIniter::kRefreshTimeKey).has_value(); }))
            << "the start-up settings reply";
    }

    MainAppWidget *mainApp() const { return window ? window->findChild<MainAppWidget *>() : nullptr; }
    LocalAuthPage *lockScreen() const
    {
        auto *page = window ? window->findChild<LocalAuthPage *>() : nullptr;
        return page && page->isVisible() ? page : nullptr;
    }
    bool locked()
    {
        return waitFor([&] { return lockScreen() != nullptr; }, 3000);
    }
    bool unlocked()
    {
        return waitFor([&] { return lockScreen() == nullptr; }, 3000);
    }
    AuthPanelCode *codePanel() const
    {
        LocalAuthPage *page = lockScreen();
        return page ? qobject_cast<AuthPanelCode *>(page->panel()) : nullptr;
    }

    // The application goes to the background, `ms` pass, and it comes back.
    void awayFor(qint64 ms)
    {
        emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        clock->clock->advanceMs(ms);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        pumpEvents(5);
    }
    // Digits as a user types them on the keyboard, to the focused control.
    void typeKeys(const QString &digits)
    {
        for (const QChar d : digits) {
            QWidget *target = QApplication::focusWidget();
            QTest::keyClick(target ? target : static_cast<QWidget *>(window.get()), d.toLatin1());
        }
    }
    // Taps a control anywhere in the window once it shows.
    void tapShownInWindow(const QString &name)
    {
        QWidget *w = nullptr;
        ASSERT_TRUE(waitFor([&] {
            w = nullptr;
            for (QWidget *c : window->findChildren<QWidget *>(name))
                if (c->isVisible())
                    w = c;
            return w != nullptr;
        })) << name.toStdString();
        tap(w);
    }
    // The lock, stored as the settings sheet stores it, read as at start.
    void storeLock(int type, const QString &code = QStringLiteral("1234"))
    {
        awaitTask(LocalAuthKit::saveSecurityType(type, code));
    }

    std::unique_ptr<AccountPeer> accounts;
    std::unique_ptr<ScopedManualClock> clock;
    std::optional<QString> token;
};
