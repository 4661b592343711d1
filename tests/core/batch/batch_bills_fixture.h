#pragma once

#include "bean/asset.h"
#include "common/money/decimal.h"
#include "common/records/bill.h"
#include "core/asset/asset_data_helper.h"
#include "core/startup/service_wiring.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/bill_entry_dao.h"
#include "database/book_dao.h"
#include "support/presenter_fixture.h"
#include "utils/money/dv_money_formatter.h"

// Accounts and bills of the signed-in user in the scratch database; an
// ordinary bill is saved through the bill entry rules, so its account's
// balance is what the entry page would leave.
class BatchBillsFixture : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ServiceWiring::install();
        DVMoneyFormatter::initFromNative(); // the start-up step that fixes "." and ","
    }

    Asset addAccount(qint64 id, double money, std::optional<QString> currency = std::nullopt)
    {
        Asset a(uid);
        a.assetId = id;
        a.name = QStringLiteral("acc%1").arg(id);
        a.type = Asset::typeCommon;
        a.money = money;
        a.icon = QStringLiteral("ic");
        a.currency = currency;
        awaitTask(AssetDao().insertOrReplace(a));
        return a;
    }

    double balance(qint64 id)
    {
        const auto a = awaitTask(AssetDao().findById(QVariant(id)));
        return a ? a->money : -99999;
    }

    Bill bill(qint64 id, int type, double money, qint64 time, qint64 account = -1, qint64 book = 1)
    {
        Bill b;
        b.id = id;
        b.userid = uid;
        b.type = type;
        b.money = money;
        b.time = time;
        b.bookId = book;
        b.assetid = account;
        b.status = Bill::StatusSynced;
        return b;
    }

    // Saved as the entry page saves it: the row and its balance change.
    Bill entered(Bill b)
    {
        BillSaveRequest r;
        r.bill = b;
        r.changes = AssetDataHelper::entryEffect(b);
        r.baseCurrency = QStringLiteral("CNY");
        awaitTask(BillEntryDao().saveWithBalances(r));
        return b;
    }

    // A row as the server left it (no balance change here).
    Bill stored(Bill b)
    {
        awaitTask(BillDao().insertOrReplace(b));
        return b;
    }

    // A refund of `source` already counted into the account's balance.
    Bill refundOf(Bill &source, qint64 id, double money, qint64 time, qint64 account)
    {
        Bill f = bill(id, Bill::Refund, money, time, account);
        BillExtra fx;
        fx.refundsid = source.id;
        f.extra = fx;
        BillExtra sx = source.extra ? *source.extra : BillExtra();
        if (!sx.rfds)
            sx.rfds = IdAmounts();
        sx.rfds->set(id, money);
        source.extra = sx;
        stored(source);
        if (account > 0)
            awaitTask(AssetDao().insertOrReplace(accountWith(account, money)));
        return stored(f);
    }

    // Account 1 holding 1000 and book 1, "Home", with expense 20 of 100 from
    // the account, refunded 30 (bill 21) and 20 (bill 22); the expense.
    Bill putRefundedHomeExpense()
    {
        addAccount(1, 1000);
        Book home(1, uid);
        home.name = QStringLiteral("Home");
        awaitTask(BookDao().insertOrReplace(home));
        Bill e = entered(bill(20, Bill::Spend, 100, 1000, 1));
        refundOf(e, 21, 30, 3000, 1);
        refundOf(e, 22, 20, 2000, 1);
        return e;
    }

    Asset accountWith(qint64 id, double add)
    {
        auto a = awaitTask(AssetDao().findById(QVariant(id)));
        a->money = Decimal::add(a->money, add);
        return *a;
    }

    std::optional<Bill> row(qint64 id) { return awaitTask(BillDao().findById(id, false, false)); }
};
