#pragma once

#include "core/currency/currency_fixture.h"
#include "core/eventbus/event_bus.h"
#include "currency/currency_manage_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/navigator/nav_host.h"

#include <QApplication>
#include <QSignalSpy>

// The currency stand-ins and table behind a window with a navigator, for
// driving the currency screens with real input events.
class CurrencyUiFixture : public NavHost<CurrencyFixture> {
protected:
    void SetUp() override
    {
        NavHost<CurrencyFixture>::SetUp();
        selectChanges = eventBus().addListener(
            QStringLiteral("currency.select_change"), [this](const QVariant &) { ++selectChangeCount; });
    }
    void TearDown() override
    {
        eventBus().removeListener(QStringLiteral("currency.select_change"), selectChanges);
        NavHost<CurrencyFixture>::TearDown();
    }

    EventListener selectChanges;
    int selectChangeCount = 0;
};
