#pragma once

#include "ui/main/app_flow_fixture.h"

#include <QLabel>
#include <QLineEdit>

// The app as it starts, signed out (the API stand-in knows amy@example.com
// with the password "secret").
class LoginAppFixture : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        signOutLocally();
        AccountManager::resetForTest();
        // A refused token signs out through the account holder, as in the app.
        ApiEnvironment::current().signOut = [this] {
            ++signOuts;
            AccountManager::instance().onLogout();
        };
    }

    void start(QSize size = QSize(1400, 800))
    {
        startApp(size, [] {});
    }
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
        AppFlowFixture::tap(w);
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
};
