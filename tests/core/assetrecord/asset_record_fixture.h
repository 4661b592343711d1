#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "common/records/record_services.h"
#include "common/time/local_date.h"
#include "core/asset/asset_fixture.h"
#include "core/startup/service_wiring.h"
#include "database/asset_dao.h"
#include "database/asset_snapshot_dao.h"
#include "database/bill_dao.h"
#include "database/currency_dao.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"

// A currency row worth `price` of the base, priced in November 2023.
inline Currency pricedCurrency(const char *code, double price)
{
    Currency c;
    c.symbol = QString::fromLatin1(code);
    c.baseprice = price;
    c.pricetime = 1700000000;
    c.name = c.symbol;
    return c;
}

// Account `id` of `user`, counted, opened at `created` with `initMoney`
// (none when 0) and holding `money` now, in `currency` or the base.
inline Asset recordAccount(const QString &user, qint64 id, int type, double money, qint64 created,
    double initMoney = 0, const char *currency = "")
{
    Asset a = asset_fixture::account(id, type, money, currency);
    a.userid = user;
    a.icon = QString();
    a.createtime = created;
    if (initMoney != 0) {
        a.extra = AssetExtra();
        a.extra->initmoney = initMoney;
    }
    return a;
}

// A signed-in user on 15 June 2024 with accounts, bills and stored month
// values in a scratch database.
class AssetRecordFixture : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        // Bill ids and texts as the app makes them.
        ServiceWiring::install();
        clock->clock->setMs(localSeconds(2024, 6, 15, 12) * 1000);
        std::vector<Currency> rates { pricedCurrency("USD", 7), pricedCurrency("CNY", 1) };
        ASSERT_NO_THROW(awaitTask(CurrencyDao().saveAll(std::move(rates))));
    }

    Asset account(
        qint64 id, int type, double money, qint64 created, double initMoney = 0, const char *currency = "")
    {
        return recordAccount(uid, id, type, money, created, initMoney, currency);
    }

    void put(const Asset &a) { ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a))); }

    void bill(qint64 id, int type, double money, qint64 time, qint64 assetId, qint64 targetId = -1)
    {
        Bill b = Bill::newInstance(uid, type, QString(), time, money);
        b.id = id;
        b.assetid = type == Bill::Transfer ? -1 : assetId;
        if (type == Bill::Transfer) {
            b.fromid = assetId;
            b.targetid = targetId;
        }
        b.bookId = 1;
        ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(b)));
    }

    void stored(qint64 assetId, int year, int month, double value)
    {
        AssetSnapshot s;
        s.assetid = assetId;
        s.userid = uid;
        s.time = AssetSnapshot::getDataTimeInSec(year, month);
        s.dataid = AssetSnapshot::newDataId(assetId, s.time);
        s.value = value;
        ASSERT_NO_THROW(awaitTask(AssetSnapshotDao().saveAll(std::vector<Json> { s.toJson() })));
    }

    ScopedTimeZone zone { "Asia/Shanghai" };
};
