#pragma once

#include "core/budget/budget_db_fixture.h"
#include "ui/base/animations.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "utils/money/dv_money_formatter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

// A window with a navigator over a scratch database, the budget stand-in
// and the app's routes, for driving pages with real input events.
template<typename Base> class UiHost : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // Money fields read the platform's separators, as the app's start-up sets them.
        DVMoneyFormatter::initFromNative();
        NamedRoutes::resetForTest();
        registerAppRoutes();
        ThemeState::instance().setThemeId(kThemeIdLight);
        host = std::make_unique<QWidget>();
        host->resize(1000, 700);
        nav = new Navigator(host.get());
        nav->setGeometry(QRect(0, 0, 1000, 700));
        home = new QWidget();
        nav->pushPage(home, "/");
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        pumpEvents(5);
        NamedRoutes::resetForTest();
        DVMoneyFormatter::resetForTest();
        Base::TearDown();
    }

    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 8000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            if (done())
                return true;
            QTest::qWait(10);
        }
        return done();
    }

    template<typename T = QWidget> T *find(const QString &name) const { return nav->findChild<T *>(name); }

    // Types into the text field of the dialog on top and confirms with Enter.
    void answerDialog(const QString &text)
    {
        QLineEdit *edit = nullptr;
        ASSERT_TRUE(waitFor([&] {
            const auto edits = nav->findChildren<QLineEdit *>();
            for (QLineEdit *e : edits)
                if (e->isVisible() && e->window() == host.get())
                    edit = e;
            return edit != nullptr;
        }));
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::qWait(20);
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QWidget *home = nullptr;
};
