/*
 * Checks that account balances follow the bills: deleting a bill gives back what it had moved, and
 * saving one moves what a shared table of cases says. The tests store accounts and bills through
 * the DAOs, delete with BillDeleteOperation and read the balances back from the database. Storing
 * a bill through BillDao moves no balance, so a test that does so has to give the accounts their
 * starting balances itself. AppBillBalanceTest builds on the first fixture and adds the entry
 * page's save, which does move them. Balances move on a deletion only while a user is signed in.
 */
#include "core/asset/asset_data_helper.h"

#include "../snyc/sync_fixture.h"
#include "common/money/decimal.h"
#include "common/rules/bill_balance_cases.h"
#include "core/bill/bill_balance_plan.h"
#include "core/bill/bill_delete_operation.h"
#include "core/eventbus/event_bus.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/bill_entry_dao.h"
#include "utils/logger/logger.h"

#include <functional>
#include <map>

namespace {

// Signed in on the stand-in server, so the push a deletion starts has a peer.
class AssetDataHelperTest : public SyncFixture {
protected:
    // Needs a signed-in user, who becomes the owner of the account. Without a currency argument
    // the account has none set.
    static Asset account(qint64 id, double money, std::optional<QString> currency = std::nullopt)
    {
        Asset a(heldUser());
        a.assetId = id;
        a.name = QStringLiteral("a%1").arg(id);
        a.icon = QStringLiteral("ic");
        a.money = money;
        a.currency = currency;
        return a;
    }
    // A failed ASSERT in these helpers ends the helper and not the test, so the test goes on with
    // the row missing and fails again at a later check.
    static void put(const Asset &a) { ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a))); }
    static void put(Bill b) { ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(b))); }
    static std::optional<Asset> find(qint64 id) { return awaitTask(AssetDao().findById(id)); }
    static std::optional<Bill> bill(qint64 id) { return awaitTask(BillDao().findById(id, false, false)); }

    // The bill belongs to the held user and names no account. The tests fill in assetid, fromid or
    // targetid as the type needs.
    static Bill makeBill(qint64 id, int type, double money)
    {
        Bill b;
        b.id = id;
        b.userid = heldUser();
        b.type = type;
        b.money = money;
        b.time = 1700000000;
        return b;
    }
    // tv is the converted amount and not a rate: curr("CNY", "USD", 14) says that 100 CNY became
    // 14 USD. A null target leaves the target symbol unset.
    static CurrencyExtra curr(const char *src, const char *target, double tv)
    {
        CurrencyExtra c;
        c.srcSymbol = QString::fromLatin1(src);
        if (target)
            c.targetSymbol = QString::fromLatin1(target);
        c.srcValue = 100;
        c.targetValue = tv;
        return c;
    }
};

TEST_F(AssetDataHelperTest, AmountOperations)
{
    // A positive value is a fee that the source pays on top: 100 + 2 = 102. A negative one is a
    // coupon, which leaves the source at 100.
    EXPECT_DOUBLE_EQ(AssetDataHelper::getTransferFromAssetMoney(100, 2), 102);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getTransferFromAssetMoney(100, -2), 100);
    EXPECT_DOUBLE_EQ(AssetDataHelper::get_transfer_target_asset_money(std::nullopt, 100, 2), 100);
    // The coupon is credited to the target: 100 + 2 = 102. With currency values, as in the next
    // line, the target gets the converted 14 and the coupon is not added.
    EXPECT_DOUBLE_EQ(AssetDataHelper::get_transfer_target_asset_money(std::nullopt, 100, -2), 102);
    EXPECT_DOUBLE_EQ(AssetDataHelper::get_transfer_target_asset_money(curr("CNY", "USD", 14), 100, -2), 14);
    // The account's currency picks the amount: a USD account matches the target and takes 14, a
    // CNY account takes the bill's own 100. Without a target symbol nothing can match, so it stays
    // at 100.
    EXPECT_DOUBLE_EQ(AssetDataHelper::getAssetMoneyFromSubBill("USD", curr("CNY", "USD", 14), 100), 14);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getAssetMoneyFromSubBill("CNY", curr("CNY", "USD", 14), 100), 100);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getAssetMoneyFromSubBill("USD", curr("CNY", nullptr, 14), 100), 100);
}

// Each row stores accounts and bills, deletes one bill and expects the
// balances after it.
TEST_F(AssetDataHelperTest, DeletingABillRevertsItsAccounts)
{
    struct Case {
        const char *name;
        std::vector<Asset> accounts;
        // A function, so that the bill is built when its round runs.
        std::function<Bill()> deleted;
        std::vector<Bill> others;
        std::map<qint64, double> expected;
    };
    // Works on its own copy and returns it, so that a bill can be built and adjusted inside the
    // table's initializers.
    auto with = [](Bill b, std::function<void(Bill &)> f) {
        f(b);
        return b;
    };
    // The expected values are the balances after the deletion. The expense gives its money back,
    // 100 + 12.3 = 112.3, and the income is taken out again, 0.2 - 0.1 = 0.1.
    const Case cases[] = {
        { "expense", { account(1, 100) },
            [&] { return with(makeBill(10, Bill::Spend, 12.3), [](Bill &b) { b.assetid = 1; }); }, {},
            { { 1, 112.3 } } },
        { "income", { account(1, 0.2) },
            [&] { return with(makeBill(10, Bill::Income, 0.1), [](Bill &b) { b.assetid = 1; }); }, {},
            { { 1, 0.1 } } },
        { "transfer with a fee", { account(1, 0), account(2, 0) },
            [&] {
                // The source had paid the fee too, so it gets 100 + 2 = 102 back, while the target
                // returns the bare 100.
                return with(makeBill(10, Bill::Transfer, 100), [](Bill &b) {
                    b.fromid = 1;
                    b.targetid = 2;
                    b.setFeeOrCoupon(2);
                });
            },
            {}, { { 1, 102 }, { 2, -100 } } },
        { "transfer with a coupon", { account(1, 0), account(2, 0) },
            [&] {
                // Here the target had received the coupon, so it returns 102 and the source gets
                // back the 100 it paid.
                return with(makeBill(10, Bill::Transfer, 100), [](Bill &b) {
                    b.fromid = 1;
                    b.targetid = 2;
                    b.setFeeOrCoupon(-2);
                });
            },
            {}, { { 1, 100 }, { 2, -102 } } },
        { "cross-currency transfer", { account(1, 0), account(2, 0, QStringLiteral("USD")) },
            [&] {
                // The target gives up the converted 700 in its own currency, not the 100 of the
                // bill.
                return with(makeBill(10, Bill::Transfer, 100), [](Bill &b) {
                    b.fromid = 1;
                    b.targetid = 2;
                    b.setCurrencyExtra(curr("CNY", "USD", 700));
                });
            },
            {}, { { 1, 100 }, { 2, -700 } } },
        // What the save gave the target is what the deletion takes: the
        // converted amount whenever the bill has currency values.
        { "transfer with currency values but no target", { account(1, 0), account(2, 0) },
            [&] {
                return with(makeBill(10, Bill::CreditRepay, 100), [](Bill &b) {
                    b.fromid = 1;
                    b.targetid = 2;
                    // The converted amount is 0, so the target had received nothing and loses
                    // nothing. Falling back to the bill's 100 would leave it at -100.
                    b.setCurrencyExtra(curr("CNY", nullptr, 0));
                });
            },
            {}, { { 1, 100 }, { 2, 0 } } },
        { "transfer whose source is gone", { account(2, 0) },
            [&] {
                // Account 1 is not stored. The target must stay at 0 and not drop to -100: a
                // transfer with one side missing moves neither.
                return with(makeBill(10, Bill::Transfer, 100), [](Bill &b) {
                    b.fromid = 1;
                    b.targetid = 2;
                });
            },
            {}, { { 2, 0 } } },
        { "reimbursed (old form) into its own account", { account(1, 0) },
            [&] {
                // Both moves meet in one account: the expense comes back, +50, and the
                // reimbursement is taken out, -50, which leaves 0. Announcing the account for each
                // move would fail the check for duplicates below.
                return with(makeBill(10, Bill::Baoxiao, 50), [](Bill &b) {
                    b.assetid = 1;
                    b.targetid = 1;
                    // This has to come before the next line, which dereferences extra; a bill from
                    // makeBill has none set yet.
                    b.setFlag(0);
                    b.extra->baoxiaoed = 1;
                });
            },
            {}, { { 1, 0 } } },
        { "reimbursed (old form) into another account", { account(1, 0), account(2, 0) },
            [&] {
                // The same two moves on separate accounts: account 1 gets the 50 of the expense
                // back and account 2 returns the 50 it was reimbursed.
                return with(makeBill(10, Bill::Baoxiao, 50), [](Bill &b) {
                    b.assetid = 1;
                    b.targetid = 2;
                    b.setFlag(0);
                    b.extra->baoxiaoed = 1;
                });
            },
            {}, { { 1, 50 }, { 2, -50 } } },
        { "expense with two refunds", { account(1, 0), account(2, 0), account(3, 0, QStringLiteral("USD")) },
            [&] {
                return with(makeBill(10, Bill::Spend, 100), [](Bill &b) {
                    b.assetid = 1;
                    b.setFlag(0);
                    // The source lists its refunds by bill id, and each refund names the source in
                    // refundsid. Both directions are stored, as the deletion has to find the
                    // refunds from their source.
                    b.extra->rfds = IdAmounts();
                    b.extra->rfds->set(11, 30);
                    b.extra->rfds->set(12, 100);
                });
            },
            { with(makeBill(11, Bill::Refund, 30),
                  [](Bill &b) {
                      b.assetid = 2;
                      b.setFlag(0);
                      b.extra->refundsid = 10;
                  }),
                with(makeBill(12, Bill::Refund, 100),
                    [](Bill &b) {
                        b.assetid = 3;
                        // Refund 12 is 100 in the bill's currency but reached a USD account as 14,
                        // so 14 is what that account returns. Refund 11 has no currency values and
                        // returns its 30.
                        b.setCurrencyExtra(curr("CNY", "USD", 14));
                        b.extra->refundsid = 10;
                    }) },
            { { 1, 100 }, { 2, -30 }, { 3, -14 } } },
        { "debt repayment",
            { [] {
                 // A debt of 1000 with 300 repaid stands at -1000 + 300 = -700. Undoing the
                 // repayment brings it back to -1000 and gives account 1 its 300.
                 Asset a = account(5, -700);
                 a.type = Asset::typeDebtLoan;
                 a.stype = Asset::stypeDebt;
                 a.loanInfo = LoanInfo();
                 a.loanInfo->money = -1000;
                 a.loanInfo->totalpay = 300;
                 return a;
             }(),
                account(1, 0) },
            [&] {
                // For a repayment assetid is the debt and fromid the account that paid it.
                return with(makeBill(10, Bill::DebtRepay, 300), [](Bill &b) {
                    b.assetid = 5;
                    b.fromid = 1;
                });
            },
            {}, { { 5, -1000 }, { 1, 300 } } },
        { "borrowing",
            { [] {
                 // The whole balance of this debt comes from the borrowing, so the deletion brings
                 // it from -500 to 0.
                 Asset a = account(5, -500);
                 a.type = Asset::typeDebtLoan;
                 a.stype = Asset::stypeDebt;
                 a.loanInfo = LoanInfo();
                 a.loanInfo->money = -500;
                 a.loanInfo->totalpay = 0;
                 return a;
             }(),
                account(1, 500) },
            [&] {
                // For a borrowing the money went to targetid, so account 1 gives back its 500 and
                // ends at 0.
                return with(makeBill(10, Bill::DebtBorrow, 500), [](Bill &b) {
                    b.assetid = 5;
                    b.targetid = 1;
                });
            },
            {}, { { 5, 0 }, { 1, 0 } } },
    };
    qint64 round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds use the same account and bill ids, so both tables are emptied first; a row
        // left over would change the next result.
        awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
            c.execute(QStringLiteral("DELETE FROM user_asset"));
            c.execute(QStringLiteral("DELETE FROM user_bill"));
        }));
        for (const Asset &a : c.accounts)
            put(a);
        for (const Bill &b : c.others)
            put(b);
        const Bill deleted = c.deleted();
        put(deleted);
        QList<qint64> announced;
        auto l = eventBus().addListener(QStringLiteral("asset.detail_change_single"),
            [&](const QVariant &v) { announced << v.value<Asset>().assetId; });
        const auto r = awaitTask(BillDeleteOperation::deleteBill(deleted));
        // Removed before the next ASSERT, which can leave the test: the listener writes to a list
        // that lives in this round only.
        eventBus().removeListener(QStringLiteral("asset.detail_change_single"), l);
        ASSERT_TRUE(r.ok());
        for (const auto &[id, money] : c.expected) {
            ASSERT_TRUE(find(id).has_value());
            EXPECT_DOUBLE_EQ(find(id)->money, money) << "account " << id;
        }
        // Each changed account is announced once.
        EXPECT_EQ(QSet<qint64>(announced.begin(), announced.end()).size(), announced.size());
        // Marked deleted, or already gone once the push it started went through.
        const auto row = bill(deleted.id);
        if (row) {
            EXPECT_EQ(row->status, Bill::StatusDeleted);
        }
        for (const Bill &b : c.others)
            EXPECT_FALSE(bill(b.id).has_value()) << "the sub-bill row goes with its source";
        ++round;
    }
    EXPECT_EQ(round, std::size(cases));
}

// A deletion's developer lines name the bill by id: its remark and amount
// are the user's own and never reach a log, at any level.
TEST_F(AssetDataHelperTest, DeletingABillLogsNoneOfItsContents)
{
    put(account(1, 100));
    Bill b = makeBill(10, Bill::Spend, 4321.87);
    b.assetid = 1;
    b.remark = QStringLiteral("dinner with Mireille");
    put(b);
    QStringList logged;
    // The sink writes to a local list, so it is taken off again before any check that could end
    // the test early.
    Logger::setSink([&](Logger::Level, const QString &line) { logged << line; });
    // Logging is switched on whatever the setting was, since with it off there would be no lines
    // to look at, and the former state is put back afterwards.
    const bool wasEnabled = Logger::enabled();
    Logger::setEnabled(true);
    const bool deleted = awaitTask(BillDeleteOperation::deleteBill(b)).ok();
    Logger::setEnabled(wasEnabled);
    Logger::setSink(nullptr);
    ASSERT_TRUE(deleted);
    // 100 + 4321.87. This shows that the balance really moved while the log was being collected.
    EXPECT_DOUBLE_EQ(find(1)->money, 4421.87) << "the deletion ran";
    for (const QString &line : logged) {
        EXPECT_FALSE(line.contains(QLatin1String("Mireille"))) << line.toStdString();
        // Searches for the whole part alone, so a line that rounds or cuts the decimals is still
        // found.
        EXPECT_FALSE(line.contains(QLatin1String("4321"))) << line.toStdString();
        // The quoted field name would give away a bill that was dumped as JSON, even one with an
        // empty remark.
        EXPECT_FALSE(line.contains(QLatin1String("\"remark\""))) << line.toStdString();
    }
}

TEST_F(AssetDataHelperTest, DebtRepaymentDeletionTakesTotalPayBack)
{
    Asset debt = account(5, -700);
    debt.type = Asset::typeDebtLoan;
    debt.stype = Asset::stypeDebt;
    debt.loanInfo = LoanInfo();
    debt.loanInfo->money = -1000;
    debt.loanInfo->totalpay = 300;
    put(debt);
    // No paying account is set, so the debt is the one account involved. Its running total of
    // repayments must fall from 300 to 0, which the table above does not check, as it compares
    // balances only.
    Bill b = makeBill(10, Bill::DebtRepay, 300);
    b.assetid = 5;
    put(b);
    ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(b)).ok());
    EXPECT_DOUBLE_EQ(*find(5)->loanInfo->totalpay, 0);
}

TEST_F(AssetDataHelperTest, ADeletedRefundLeavesItsSourcesRefundList)
{
    Bill source = makeBill(10, Bill::Spend, 100);
    source.setFlag(0);
    source.extra->rfds = IdAmounts();
    // The amounts differ from the refunds' own money of 10 on purpose of the check: what counts is
    // the id under which a refund is listed.
    source.extra->rfds->set(11, 30);
    source.extra->rfds->set(12, 20);
    put(source);
    for (qint64 id : { qint64(11), qint64(12) }) {
        Bill refund = makeBill(id, Bill::Refund, 10);
        refund.setFlag(0);
        refund.extra->refundsid = 10;
        put(refund);
    }
    // The refund is read back from the database, and its refundsid leads to the source whose list
    // has to lose the entry 11.
    ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(*bill(11))).ok());
    ASSERT_TRUE(bill(10)->extra->rfds.has_value());
    EXPECT_EQ(bill(10)->extra->rfds->keys(), QList<qint64> { 12 });
    ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(*bill(12))).ok());
    EXPECT_FALSE(bill(10)->extra->rfds.has_value()) << "the last refund leaves no list";
}

TEST_F(AssetDataHelperTest, DeleteIsOneTransactionStampedForThePush)
{
    put(account(1, 100));
    Bill b = makeBill(10, Bill::Spend, 10);
    b.assetid = 1;
    // An old stamp, so that the deletion's own stamp can be told from it further down.
    b.updatetime = 5;
    put(b);

    // The change-log write fails: nothing of the deletion stays.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        // Makes the insert into the change log abort. The bill's status and the balance are
        // written in the same transaction, so they must be rolled back with it.
        c.execute(QStringLiteral(
            "CREATE TRIGGER no_log BEFORE INSERT ON user_log BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }));
    QList<Bill> events;
    // The listener stays on through both attempts, so the single event counted later belongs to
    // the one that succeeded.
    auto l = eventBus().addListener(
        QStringLiteral("bill.delete"), [&](const QVariant &v) { events << v.value<Bill>(); });
    EXPECT_FALSE(awaitTask(BillDeleteOperation::deleteBill(b)).ok());
    EXPECT_NE(bill(10)->status, Bill::StatusDeleted);
    EXPECT_DOUBLE_EQ(find(1)->money, 100);
    EXPECT_TRUE(events.isEmpty()) << "a failed deletion is not announced";
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DROP TRIGGER no_log")); }));

    ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(b)).ok());
    // Removed before the checks that may end the test, because it writes to a local list.
    eventBus().removeListener(QStringLiteral("bill.delete"), l);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].status, Bill::StatusDeleted);
    EXPECT_GT(events[0].updatetime, 5) << "the pull keeps a local change only when it is the newer one";
    // The push that the deletion starts may already have removed the row. If it is still there, it
    // must carry the same stamp as the announced bill.
    if (const auto row = bill(10)) {
        EXPECT_EQ(row->status, Bill::StatusDeleted);
        EXPECT_EQ(row->updatetime, events[0].updatetime);
    }
    // 100 + 10. A balance of 120 would mean that the failed attempt had left its move behind.
    EXPECT_DOUBLE_EQ(find(1)->money, 110);
    const auto log = awaitTask(DBProvider::db().run<std::vector<Json>>(
        [](SqlConnection &c) { return c.query(QStringLiteral("user_log")); }));
    // One entry and not two: the failed attempt must not have left a log row.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["tag"], "BillDelete");

    // Signed out, the row is marked but no balance moves.
    put(account(2, 100));
    Bill other = makeBill(20, Bill::Spend, 10);
    other.assetid = 2;
    put(other);
    // Signs out after the account and the bill are stored, because both helpers take the owner
    // from the held user.
    signOutLocally();
    ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(other)).ok());
    EXPECT_EQ(bill(20)->status, Bill::StatusDeleted);
    EXPECT_DOUBLE_EQ(find(2)->money, 100);
}

} // namespace

namespace {

// The shared table through the app's own writes: the entry page's save
// (its balance plan and the entry store) for its types, the real deletion
// for every type.
class AppBillBalanceTest : public AssetDataHelperTest {
protected:
    // balances must have an entry for every account of the table, since at() throws for a missing
    // id. Calling this again puts the same accounts back to new balances.
    void putTableAccounts(const std::map<qint64, double> &balances)
    {
        for (const BalanceCases::Account &t : BalanceCases::accounts()) {
            Asset a = account(t.id, balances.at(t.id),
                t.currency ? std::optional<QString>(QString::fromLatin1(t.currency)) : std::nullopt);
            a.name = QString::fromUtf8(t.name);
            a.stype = t.stype;
            // The table gives the stype alone, so the type is derived from it: stypeDebt and above
            // are debts or loans, and the others keep the default type.
            a.type = t.stype >= Asset::stypeDebt ? Asset::typeDebtLoan : a.type;
            put(a);
        }
    }
    void expectBalances(const std::map<qint64, double> &expected, const char *step)
    {
        for (const auto &[id, money] : expected) {
            const auto a = find(id);
            ASSERT_TRUE(a.has_value()) << id;
            // Compared with a small tolerance, because several moves are added up as doubles.
            EXPECT_NEAR(a->money, money, 0.001) << step << ", account " << id;
        }
    }
    // An empty before means a new bill. When editing, it must be the bill as it was saved last,
    // because its moves have to be replaced by those of the new version.
    static void saveFromEntryPage(const Bill &bill, const std::optional<Bill> &before)
    {
        BillSaveRequest r;
        r.bill = bill;
        r.bill.userid = heldUser();
        r.baseCurrency = QString::fromLatin1(BalanceCases::kBase);
        // Must run before the save: it works out the balance moves and puts them into the request,
        // which the DAO then writes together with the bill.
        BillBalancePlan::fill(r, before, !before);
        awaitTask(BillEntryDao().saveWithBalances(std::move(r)));
    }
    // The types that the test saves through the entry page. The others are stored directly, and
    // their deletion alone is checked.
    static bool fromEntryPage(int type)
    {
        return type == Bill::Spend || type == Bill::Income || type == Bill::Transfer
            || type == Bill::CreditRepay || type == Bill::Baoxiao;
    }
};

TEST_F(AppBillBalanceTest, LocalWritesMoveTheAccountsAsTheTableSays)
{
    using BalanceCases::balancesAfter;
    for (const BalanceCases::Case &c : BalanceCases::cases()) {
        SCOPED_TRACE(c.name);
        // A copy, because the table is constant and the bill needs the signed-in user as its
        // owner.
        Bill made = c.made;
        made.userid = heldUser();
        if (fromEntryPage(c.made.type)) {
            putTableAccounts(balancesAfter({}));
            saveFromEntryPage(made, std::nullopt);
            expectBalances(balancesAfter({ &c.onNew }), "new");
            Bill edited = c.edited;
            edited.userid = heldUser();
            saveFromEntryPage(edited, made);
            // The edit's moves come on top of those of the new bill and do not replace them, so
            // both are passed.
            expectBalances(balancesAfter({ &c.onNew, &c.onEdit }), "edited");
            // Reads the stored bill back, so that the deletion reverts the edited version and not
            // the first one. All accounts must then be where they started.
            ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(*bill(made.id))).ok());
            expectBalances(balancesAfter({}), "edited and deleted");
        }
        // Every type: a standing bill deleted takes its moves back.
        putTableAccounts(balancesAfter({ &c.onNew }));
        // A fresh id keeps this bill apart from the one that was deleted above. It is stored
        // without moving a balance, which is why the accounts were set to the state after onNew
        // beforehand.
        made.id += 1000;
        put(made);
        ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(made)).ok());
        // The table lists the deletion's moves separately, so they are checked as given and not
        // assumed to be the exact reverse of onNew.
        expectBalances(balancesAfter({ &c.onNew, &c.onDelete }), "deleted");
    }
}

} // namespace
