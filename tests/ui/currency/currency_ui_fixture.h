#pragma once

#include "core/currency/currency_fixture.h"
#include "core/eventbus/event_bus.h"
#include "currency/currency_manage_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

// The currency stand-ins and table behind a window with a navigator, for
// driving the currency screens with real input events.
class CurrencyUiFixture : public CurrencyFixture {
protected:
    void SetUp() override
    {
        CurrencyFixture::SetUp();
        // The pages open each other by name, as in the app.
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
        selectChanges = eventBus().addListener(
            QStringLiteral("currency.select_change"), [this](const QVariant &) { ++selectChangeCount; });
    }
    void TearDown() override
    {
        eventBus().removeListener(QStringLiteral("currency.select_change"), selectChanges);
        host.reset();
        pumpEvents(5);
        NamedRoutes::resetForTest();
        CurrencyFixture::TearDown();
    }

    // Runs the event loop until `done` holds; false when it never does.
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

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QWidget *home = nullptr;
    EventListener selectChanges;
    int selectChangeCount = 0;
};
