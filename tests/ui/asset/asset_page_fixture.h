#pragma once

#include "bean/asset.h"
#include "support/presenter_fixture.h"
#include "ui/navigator/nav_host.h"

// A phone-sized window with an empty navigator over a fresh database and
// the API stand-in, for the account and asset-record pages.
class AssetPageFixture : public NavHost<PresenterFixture> {
protected:
    AssetPageFixture()
    {
        hostSize = QSize(480, 800);
        appRoutes = false;
        withHome = false;
    }

    // The everyday account 10, "Cash", counted in the totals, opened at
    // `created` with `money`, which it still holds.
    Asset cash(double money, qint64 created) const
    {
        Asset a(uid);
        a.assetId = 10;
        a.icon = QString();
        a.name = QStringLiteral("Cash");
        a.type = Asset::typeCommon;
        a.money = money;
        a.incount = 1;
        a.createtime = created;
        a.extra = AssetExtra();
        a.extra->initmoney = money;
        return a;
    }
};
