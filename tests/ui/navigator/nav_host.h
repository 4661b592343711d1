#pragma once

#include "support/await.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

// `Base`'s fixture behind a window with a navigator (whose root is a bare
// home page unless `withHome` is off), on the light theme, for driving pages
// with real input events. A fixture sets `hostSize`, `appRoutes` and
// `withHome` in its constructor.
template<typename Base> class NavHost : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (appRoutes) {
            // The pages open each other by name, as in the app.
            NamedRoutes::resetForTest();
            registerAppRoutes();
        }
        ThemeState::instance().setThemeId(kThemeIdLight);
        host = std::make_unique<QWidget>();
        host->resize(hostSize);
        nav = new Navigator(host.get());
        nav->setGeometry(QRect(QPoint(0, 0), hostSize));
        if (withHome) {
            home = new QWidget();
            nav->pushPage(home, "/");
        }
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        pumpEvents(5);
        if (appRoutes)
            NamedRoutes::resetForTest();
        Base::TearDown();
    }

    // Runs the event loop until `done` holds; false when it never does.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 8000)
    {
        pumpUntil(done, timeoutMs);
        return done();
    }
    template<typename T = QWidget> T *find(const QString &name = QString()) const
    {
        return nav->findChild<T *>(name);
    }
    QString topName() const { return nav->top() ? nav->top()->name() : QString(); }
    void tap(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    QSize hostSize { 1000, 700 };
    bool appRoutes = true;
    bool withHome = true;
    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QWidget *home = nullptr;
};
