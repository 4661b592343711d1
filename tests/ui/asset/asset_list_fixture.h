#pragma once

#include "bean/asset.h"
#include "core/asset/asset_fixture.h"
#include "core/home_page/home_switch_providers.h"
#include "support/presenter_fixture.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QList>
#include <QPair>
#include <QVariantMap>

#include <functional>
#include <initializer_list>

// An account list over a fresh database and the API stand-in, amounts
// shown, on the light theme; the pages its rows open are recorded.
class AssetListFixture : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        AssetAmountVisible::instance().setVisible(true);
        NamedRoutes::resetForTest();
    }
    void TearDown() override
    {
        HomeSwitchProviders::resetForTest();
        NamedRoutes::resetForTest();
        PresenterFixture::TearDown();
    }

    // The everyday account `id` of this user, "acct<id>", holding 10 × id.
    Asset account(qint64 id, int status = Asset::statusNormal) const
    {
        return asset_fixture::listed(uid, id, status);
    }
    // Each named page opens as `makePage`'s stand-in and notes its arguments in `opened`.
    void recordRoutes(
        std::initializer_list<RouteName> names,
        std::function<QWidget *(const QString &)> makePage = [](const QString &) { return new QWidget; })
    {
        for (RouteName name : names) {
            const QString n = name;
            NamedRoutes::define(name, [this, n, makePage](const QVariantMap &args) {
                opened << qMakePair(n, args);
                return pageRoute(n, makePage(n));
            });
        }
    }
    int listRequests() const { return int(server.requestsTo("/asset/list").size()); }

    QList<QPair<QString, QVariantMap>> opened;
};
