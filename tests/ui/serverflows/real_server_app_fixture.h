#pragma once

#include "../main/app_flow_fixture.h"
#include "core/config/own_server.h"
#include "core/login/login_presenter.h"
#include "core/network/api_environment.h"
#include "core/network/api_http_client.h"
#include "core/routes/route_names.h"
#include "support/real_server.h"
#include "ui/navigator/named_routes.h"

#include <QLabel>
#include <QLineEdit>

// The app as it starts, through the shipped start-up wiring, with every
// request going to dovane-server in this process. `signUp` makes a user on
// the server (as another device of theirs would) and signs in on this one
// on its sign-in page, so the server holds two sign-ins of theirs.
class RealServerAppFixture : public AppFlowFixture {
protected:
    static inline const QString kPassword = QStringLiteral("amy pass 1");

    void SetUp() override
    {
        AppFlowFixture::SetUp();
        // Servers of tests number their users alike: this test's user must
        // not find an earlier one's last sync and be throttled.
        DataSyncerV2::instance().resetForTest();
        ASSERT_TRUE(real.start());
        real.pointClientHere();
        host = real.baseUrl();
        // The stand-ins answer at once, so their fixture shortens the
        // client's time-outs; this server hashes each password, which takes
        // a second or more on a busy machine: the client's own time-outs.
        ApiHttpClient::setMsPerSecondForTest(1000);
        signOutLocally();
        AccountManager::resetForTest();
        ApiEnvironment::current().signOut = [] { AccountManager::instance().onLogout(); };
    }
    void TearDown() override
    {
        if (window)
            waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000);
        AppFlowFixture::TearDown();
        real.stop();
        OwnServer::resetForTest();
    }

    // `address` registered on the server and signed in here; the app
    // started on it and its home up.
    // `beforeStart` runs once the user exists on the server, before this
    // device starts (what their other device did already).
    void signUpAndStart(
        const QString &address, QSize size = QSize(1400, 900), const std::function<void()> &beforeStart = {})
    {
        elsewhere = real.registerUser(address, kPassword);
        ASSERT_FALSE(elsewhere.id.isEmpty()) << "the server refused " << address.toStdString();
        if (beforeStart)
            beforeStart();
        startApp(size, [] { AccountManager::instance().init(); });
        // Signed in on the sign-in page.
        if (!nav()->contains(QStringLiteral("LoginPageV2")))
            NamedRoutes::push(Routes::kLoginV2);
        ASSERT_TRUE(onTopRoute(QStringLiteral("LoginPageV2"))) << topName().toStdString();
        for (const auto &[field, text] :
            { std::pair { "login_email_input", address }, { "login_password_input", kPassword } }) {
            auto *edit = qobject_cast<QLineEdit *>(onTop(QString::fromLatin1(field)));
            ASSERT_TRUE(edit) << field;
            edit->setFocus();
            QTest::keyClicks(edit, text);
        }
        ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("login_submit_button")));
        ASSERT_TRUE(waitFor([] { return AccountManager::instance().isSignedIn(); }, 15000))
            << toasts.join('|').toStdString();
        userId = AccountManager::instance().getLoginUserId();
        ASSERT_EQ(userId, elsewhere.id);
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }

    QWidget *onTop(const QString &name) const
    {
        Route *top = nav()->top();
        return top ? top->findChild<QWidget *>(name) : nullptr;
    }
    bool onTopRoute(const QString &route, int ms = 15000)
    {
        return waitFor([&] { return topName() == route; }, ms);
    }
    // Taps the named control of the top route once it shows.
    void tapOnTop(const QString &name)
    {
        ASSERT_TRUE(waitFor([&] { return onTop(name) && onTop(name)->isVisible(); }))
            << name.toStdString() << " on " << topName().toStdString();
        QWidget *w = onTop(name);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(qMin(30, w->width() / 2), w->height() / 2));
    }
    // Types the code the open confirmation dialog shows and confirms it.
    void typeConfirmCode()
    {
        ASSERT_TRUE(waitFor([&] {
            return qobject_cast<QLabel *>(onTop(QStringLiteral("confirm_code_prompt")));
        })) << topName().toStdString();
        const QString code
            = qobject_cast<QLabel *>(onTop(QStringLiteral("confirm_code_prompt")))->text().right(4);
        auto *field = qobject_cast<QLineEdit *>(onTop(QStringLiteral("dv_input_v2_field")));
        ASSERT_TRUE(field);
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QString dialogMessage() const
    {
        auto *l = qobject_cast<QLabel *>(onTop(QStringLiteral("dialog_v2_message")));
        return l ? l->text() : QString();
    }

    RealServer real;
    // The user's sign-in on their other device (the registration's).
    RealServer::User elsewhere;
    QString userId;
};
