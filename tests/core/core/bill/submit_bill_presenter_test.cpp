/*
 * Drives the bill entry presenter against the fixture's accounts, database, recording view and
 * test server, and checks what a save stores, how far each balance moves, what is logged and which
 * events and pushes follow. A typical test opens a presenter, enters accounts and amounts, calls
 * onSave and then waits with finish, because onSave only says whether the save was taken and the
 * write ends later. The view and lastSaved belong to the fixture and are shared by the presenters
 * a test opens, so loops that check messages reset the view between cases.
 */
#include "core/bill/submit_bill_presenter.h"

#include "bill_entry_fixture.h"
#include "core/bill/bill_delete_operation.h"
#include "core/bill/calculate_panel_state.h"
#include "core/snyc/data_syncer_v2.h"
#include "generated/l10n/s.h"

#include <functional>

namespace {

class SubmitBillPresenterTest : public BillEntryFixture { };

// Builds the amounts for onSetCurrency. The base value copies srcValue under CNY, so the result is
// consistent only while src is CNY too, as in both uses here: 70 CNY against 10 USD.
CurrencyValues values(const char *src, double srcValue, const char *target, double targetValue)
{
    CurrencyValues v;
    v.srcSymbol = QString::fromLatin1(src);
    v.srcValue = srcValue;
    v.targetSymbol = QString::fromLatin1(target);
    v.targetValue = targetValue;
    v.baseSymbol = QStringLiteral("CNY");
    v.baseValue = srcValue;
    return v;
}

// ---- new bills: what is stored and what each account gets -----------------

TEST_F(SubmitBillPresenterTest, NewBillsChangeBalancesAndDeletingThemGivesEveryBalanceBack)
{
    struct Case {
        const char *name;
        std::function<void(BillEntryFixture &, SubmitBillPresenter &)> enter;
        double money;
        double fee;
        // Expected balance change by account id; an account that is not listed counts as 0.
        std::map<qint64, double> delta;
    };
    // Returns a step to be run later on whichever presenter the loop opens. It captures copies, so
    // it outlives this call, and some cases run it first and then add steps of their own.
    auto spend = [](int type, qint64 id, const char *text) {
        return [=](BillEntryFixture &f, SubmitBillPresenter &p) {
            p.onBillTypeChanged(type);
            p.onChooseAsset(type, f.accountRecord(id));
            amount(p, QString::fromLatin1(text));
        };
    };
    auto transfer = [](int type, qint64 from, qint64 to, const char *text) {
        return [=](BillEntryFixture &f, SubmitBillPresenter &p) {
            // The page change alone gives an ordinary transfer, so the type is set after it; that
            // is how the repayment case becomes CreditRepay.
            p.onPageChange(2);
            p.onBillTypeChanged(type);
            p.onChooseAsset(type, f.accountRecord(from));
            p.setInAsset(f.accountRecord(to));
            amount(p, QString::fromLatin1(text));
        };
    };
    // The stored money is net, and transfee holds a fee as a positive and a coupon as a negative
    // number. A transfer of 100 with a fee of 5 stores 95 and 5: A loses 95 + 5 = 100 and B gains
    // 95. With a coupon of 5 it stores 95 and -5: A loses 95 and B gains 95 + 5 = 100.
    const Case cases[] = {
        { "expense", spend(Bill::Spend, A, "30"), 30, 0, { { A, -30 } } },
        { "income", spend(Bill::Income, A, "50"), 50, 0, { { A, 50 } } },
        { "reimbursable", spend(Bill::Baoxiao, A, "20"), 20, 0, { { A, -20 } } },
        { "expense with a coupon",
            [&](BillEntryFixture &f, SubmitBillPresenter &p) {
                spend(Bill::Spend, A, "100")(f, p);
                // The first switch opens the coupon field, so the next amount goes there and not
                // into the total; the second switch closes it. 100 less 10 leaves 90 to store and
                // to take from A.
                p.switchCoupon();
                amount(p, "10");
                p.switchCoupon();
            },
            90, -10, { { A, -90 } } },
        { "transfer with a fee",
            [&](BillEntryFixture &f, SubmitBillPresenter &p) {
                transfer(Bill::Transfer, A, B, "100")(f, p);
                p.switchFee();
                amount(p, "5");
                p.switchFee();
            },
            95, 5, { { A, -100 }, { B, 95 } } },
        { "transfer with a coupon",
            [&](BillEntryFixture &f, SubmitBillPresenter &p) {
                transfer(Bill::Transfer, A, B, "100")(f, p);
                p.switchCoupon();
                amount(p, "5");
                p.switchCoupon();
            },
            95, -5, { { A, -95 }, { B, 100 } } },
        { "repayment", transfer(Bill::CreditRepay, A, C, "200"), 200, 0, { { A, -200 }, { C, 200 } } },
        { "expense from a dollar account",
            [&](BillEntryFixture &f, SubmitBillPresenter &p) {
                spend(Bill::Spend, U, "70")(f, p);
                // An expense is stored in the currency of its account: the 10 dollars become both
                // the bill's money and the balance change, not the 70 that was typed.
                p.onSetCurrency(values("CNY", 70, "USD", 10));
            },
            10, 0, { { U, -10 } } },
        { "transfer into a dollar account",
            [&](BillEntryFixture &f, SubmitBillPresenter &p) {
                transfer(Bill::Transfer, A, U, "70")(f, p);
                // A transfer keeps the source value, 70, as its money and takes it from A, while
                // the dollar account gains the target value, 10.
                p.onSetCurrency(values("CNY", 70, "USD", 10));
            },
            70, 0, { { A, -70 }, { U, 10 } } },
        { "a fee left from a transfer counts nothing on an expense",
            [&](BillEntryFixture &f, SubmitBillPresenter &p) {
                transfer(Bill::Transfer, A, B, "100")(f, p);
                p.switchFee();
                amount(p, "5");
                p.switchFee();
                // The total of 100 survives the page change, but the fee of 5 has to drop out; if
                // it still counted, 95 would be stored as for the transfer.
                p.onPageChange(0);
                p.onChooseAsset(Bill::Spend, f.accountRecord(A));
            },
            100, 0, { { A, -100 } } },
        { "a coupon left from an expense counts nothing on an income",
            [&](BillEntryFixture &f, SubmitBillPresenter &p) {
                spend(Bill::Spend, A, "100")(f, p);
                p.switchCoupon();
                // The coupon takes the whole total on purpose. If it still counted on the income
                // page, 100 would be more than the income of 40 and the coupon check would refuse
                // the save.
                amount(p, "100");
                p.switchCoupon();
                p.onPageChange(1);
                p.onChooseAsset(Bill::Income, f.accountRecord(A));
                amount(p, "40");
            },
            40, 0, { { A, 40 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = balances();
        auto p = open();
        c.enter(*this, *p);
        ASSERT_TRUE(p->onSave(false))
            << view.toasts.join(';').toStdString() << view.errors.join(';').toStdString();
        ASSERT_TRUE(finish(*p));
        ASSERT_TRUE(lastSaved.has_value());
        const auto bill = stored(lastSaved->id);
        ASSERT_TRUE(bill.has_value());
        EXPECT_DOUBLE_EQ(bill->money, c.money);
        EXPECT_DOUBLE_EQ(bill->extra ? bill->extra->transfee : 0, c.fee);
        EXPECT_EQ(bill->status, Bill::StatusChanged);
        const auto after = balances();
        // Walks through every account and not just those in delta, so a change to an account the
        // bill does not name fails as well.
        for (const auto &[id, was] : before) {
            const auto d = c.delta.find(id);
            EXPECT_DOUBLE_EQ(after.at(id), Decimal::add(was, d == c.delta.end() ? 0 : d->second))
                << "account " << id;
        }
        EXPECT_TRUE(view.closed);
        // The view lives on across the cases. Without a reset, closed would still be true and old
        // messages would still be listed in the next case.
        view = RecordingView();

        const auto deleted = awaitTask(BillDeleteOperation::deleteBill(*bill));
        ASSERT_TRUE(deleted.ok());
        // The maps are compared exactly, so each case hands the next one the very balances it
        // started from.
        EXPECT_EQ(balances(), before) << "deleting the bill gives every balance back";
        // Marked deleted, or already gone once the push it started went through.
        const auto gone = stored(bill->id);
        if (gone) {
            EXPECT_EQ(gone->status, Bill::StatusDeleted);
        }
    }
}

TEST_F(SubmitBillPresenterTest, RepaymentMovesTheCardsLastRepaymentTimeOnlyForward)
{
    // The card starts with a last repayment time of 1000: 500 is earlier and leaves it alone, 5000
    // is later and replaces it. The order of the two passes matters, because the card keeps 5000
    // afterwards and a pass with 500 would then no longer end at 1000.
    for (const qint64 time : { qint64(500), qint64(5000) }) {
        SCOPED_TRACE(time);
        auto p = open(args([&](auto &a) {
            a.billTime = time;
            a.initType = Bill::Transfer;
        }));
        p->onPageChange(2);
        p->onRepaymentSwitched(true, 2);
        // The switch by itself has to turn the transfer into a repayment; no account has been
        // chosen yet at this point.
        ASSERT_EQ(p->billType(), Bill::CreditRepay);
        p->onChooseAsset(Bill::CreditRepay, accountRecord(A));
        p->setInAsset(accountRecord(C));
        amount(*p, "10");
        ASSERT_TRUE(p->onSave(false));
        ASSERT_TRUE(finish(*p));
        EXPECT_EQ(account(C)->lastPayTime, std::max<qint64>(time, 1000));
    }
}

// ---- edits ----------------------------------------------------------------

TEST_F(SubmitBillPresenterTest, EditsMoveBalancesByTheDifferenceAndLogTheChangedFields)
{
    struct Case {
        const char *name;
        std::function<void(BillEntryFixture &, SubmitBillPresenter &)> first;
        std::function<void(BillEntryFixture &, SubmitBillPresenter &)> edit;
        std::map<qint64, double> delta; // of the edit alone
        // The JSON expected after "fields=" in the log message: the changed fields with their new
        // values.
        const char *fields;
    };
    auto expense = [](qint64 id, const char *text) {
        return [=](BillEntryFixture &f, SubmitBillPresenter &p) {
            p.onChooseAsset(Bill::Spend, f.accountRecord(id));
            amount(p, QString::fromLatin1(text));
        };
    };
    auto transfer = [](qint64 from, qint64 to, const char *text, const char *fee) {
        return [=](BillEntryFixture &f, SubmitBillPresenter &p) {
            p.onPageChange(2);
            p.onChooseAsset(Bill::Transfer, f.accountRecord(from));
            p.setInAsset(f.accountRecord(to));
            amount(p, QString::fromLatin1(text));
            // switchFee is a toggle. Called on an open field it would close it, and the fee would
            // then be typed over the total.
            if (!p.feeOpen())
                p.switchFee();
            amount(p, QString::fromLatin1(fee));
            p.switchFee();
        };
    };
    // An edited bill opens on its own kind, so unlike the step above this one changes no page.
    auto editTransfer = [](qint64 from, qint64 to, const char *text, const char *fee) {
        return [=](BillEntryFixture &f, SubmitBillPresenter &p) {
            p.onChooseAsset(Bill::Transfer, f.accountRecord(from));
            p.setInAsset(f.accountRecord(to));
            amount(p, QString::fromLatin1(text));
            p.switchFee();
            amount(p, QString::fromLatin1(fee));
            p.switchFee();
        };
    };
    // Each delta is the new effect less the old one. A transfer of 100 with a fee of 5 moved A by
    // -100 and B by +95; edited to 120 without a fee it moves them by -120 and +120, which leaves
    // -20 for A and +25 for B. The stored money goes from 95 to 120, and that is the one field
    // expected in the log although the fee changed too.
    const Case cases[] = {
        { "more money, same account", expense(A, "30"), [](auto &, auto &p) { amount(p, "50"); },
            { { A, -20 } }, R"({"money":50.0})" },
        { "another account", expense(A, "30"), expense(B, "30"), { { A, 30 }, { B, -30 } },
            R"({"assetid":102})" },
        { "only the remark", expense(A, "30"), [](auto &, auto &p) { p.setRemark(QStringLiteral(" x ")); },
            {}, R"({"remark":"x"})" },
        { "expense into reimbursable", expense(A, "30"),
            [](auto &, auto &p) {
                // The account stays chosen when the type changes, so A simply pays 40 instead of
                // 30.
                p.onBillTypeChanged(Bill::Baoxiao);
                amount(p, "40");
            },
            { { A, -10 } }, R"({"type":5,"money":40.0})" },
        { "transfer amount and fee", transfer(A, B, "100", "5"), editTransfer(A, B, "120", "0"),
            { { A, -20 }, { B, 25 } }, R"({"money":120.0})" },
        { "transfer to another account", transfer(A, B, "100", "5"), editTransfer(A, C, "100", "5"),
            { { B, -95 }, { C, 95 } }, R"({"targetid":103})" },
        { "transfer from another account", transfer(A, B, "100", "0"), editTransfer(C, B, "100", "0"),
            { { A, 100 }, { C, -100 } }, R"({"fromid":103})" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two snapshots are needed: start, from before the bill exists, is what the deletion must
        // restore, and before, taken once the bill is stored, isolates the effect of the edit.
        const auto start = balances();
        auto first = open();
        c.first(*this, *first);
        ASSERT_TRUE(first->onSave(false));
        ASSERT_TRUE(finish(*first));
        const auto created = stored(lastSaved->id);
        ASSERT_TRUE(created.has_value());
        const auto before = balances();
        // Counted after the first save, so that the difference later on comes from the edit alone
        // and must be exactly one row.
        const int logs = int(logRows().size());

        auto p = open(args([&](auto &a) { a.editBill = created; }));
        ASSERT_TRUE(p->isEdit());
        c.edit(*this, *p);
        ASSERT_TRUE(p->onSave(false)) << view.toasts.join(';').toStdString();
        ASSERT_TRUE(finish(*p));
        const auto after = balances();
        for (const auto &[id, was] : before) {
            const auto d = c.delta.find(id);
            EXPECT_DOUBLE_EQ(after.at(id), Decimal::add(was, d == c.delta.end() ? 0 : d->second))
                << "account " << id;
        }
        const auto edited = stored(created->id);
        ASSERT_TRUE(edited.has_value());
        EXPECT_EQ(edited->createtime, created->createtime);
        const auto log = logRows();
        ASSERT_EQ(int(log.size()), logs + 1);
        // The log can still hold BillModify rows of earlier cases, so the test looks for the
        // message with this bill's id among all of them instead of trusting a position.
        QStringList modified;
        for (const Json &row : log) {
            if (row["tag"] == "BillModify")
                modified << fromStd(row["message"].get<std::string>());
        }
        EXPECT_TRUE(modified.contains(
            QStringLiteral("id=bil%1;fields=%2").arg(created->id).arg(QString::fromUtf8(c.fields))))
            << modified.join('\n').toStdString();

        // The edited row is passed because it names the accounts and amounts now in force; created
        // still has those from before the edit.
        ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(*edited)).ok());
        EXPECT_EQ(balances(), start) << "deleting the edited bill gives every balance back";
    }
}

TEST_F(SubmitBillPresenterTest, AnUnchangedEditWritesNoAccountAndNoLog)
{
    auto first = open();
    first->onChooseAsset(Bill::Spend, accountRecord(A));
    amount(*first, "30");
    ASSERT_TRUE(first->onSave(false));
    ASSERT_TRUE(finish(*first));
    const auto logs = logRows().size();
    // Events are held back for debounceMs. They have to be out before the listener is added, or
    // the first save's account event would be counted as the edit's.
    pumpEvents(EventBus::debounceMs + 100); // the first save's announcements
    QList<QVariant> announced;
    auto listener = eventBus().addListener(
        QStringLiteral("asset.detail_change_single"), [&](const QVariant &v) { announced << v; });
    // The stored bill is saved again without any input, so its old and new effect on A are both
    // -30 and there is no difference to write.
    auto p = open(args([&](auto &a) { a.editBill = stored(lastSaved->id); }));
    ASSERT_TRUE(p->onSave(false));
    ASSERT_TRUE(finish(*p));
    // Waits past the debounce once more, since an event that is still held back would make the
    // empty list prove nothing.
    pumpEvents(EventBus::debounceMs + 100);
    eventBus().removeListener(QStringLiteral("asset.detail_change_single"), listener);
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(logRows().size(), logs);
    EXPECT_DOUBLE_EQ(balance(A), 70);
}

// ---- the save's guards ----------------------------------------------------

TEST_F(SubmitBillPresenterTest, ASecondSaveWhileOneIsWrittenDoesNothing)
{
    for (const bool edit : { false, true }) {
        SCOPED_TRACE(edit ? "edit" : "new");
        std::optional<Bill> editBill;
        if (edit) {
            auto first = open();
            first->onChooseAsset(Bill::Spend, accountRecord(A));
            amount(*first, "10");
            ASSERT_TRUE(first->onSave(false));
            ASSERT_TRUE(finish(*first));
            editBill = stored(lastSaved->id);
        }
        const int bills = rowCount(QStringLiteral("user_bill"));
        const double was = balance(A);
        auto p = open(args([&](auto &a) { a.editBill = editBill; }));
        p->onChooseAsset(Bill::Spend, accountRecord(A));
        amount(*p, "30");
        // Enter held down: the keypad hands every repeat to the save.
        CalculatePanelState::Callbacks callbacks;
        // The keypad passes on what onSave returns, so a refused save shows up as the result of
        // the key press below.
        callbacks.onSave = [&](bool more, double) { return p->onSave(more); };
        CalculatePanelState pad(callbacks, !edit);
        pad.setText(QStringLiteral("30"));
        EXPECT_TRUE(pad.onKeyboardInput(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true));
        // The amount is set again so that the repeat has something to save; the refusal then comes
        // from the running save and not from an empty keypad.
        pad.setText(QStringLiteral("30"));
        EXPECT_FALSE(pad.onKeyboardInput(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true));
        EXPECT_FALSE(p->onSave(false));
        // The write is awaited only now, so both key presses and the direct call happen while the
        // first save is still under way.
        ASSERT_TRUE(finish(*p));
        EXPECT_EQ(rowCount(QStringLiteral("user_bill")), bills + (edit ? 0 : 1));
        // New bill: 100 - 30 = 70. Edit: its first bill of 10 takes A from 70 to 60, and raising
        // that bill to 30 takes 20 more, which leaves 40. Both passes use the same database, so
        // the starting balance is read again in each.
        EXPECT_DOUBLE_EQ(balance(A), Decimal::sub(was, edit ? 20 : 30));
    }
}

TEST_F(SubmitBillPresenterTest, AFailedWriteChangesNothingSaysSoAndKeepsTheAmount)
{
    auto p = open();
    p->onChooseAsset(Bill::Spend, accountRecord(A));
    amount(*p, "30");
    // The balance write fails after the bill row was written.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        // The trigger makes updates of user_asset fail while inserts into user_bill still work. In
        // SQLite, RAISE(ABORT) undoes just the failing statement, so the bill row can vanish only
        // if the save puts both writes into one transaction and rolls that back.
        c.execute(QStringLiteral("CREATE TRIGGER no_money BEFORE UPDATE ON user_asset BEGIN SELECT "
                                 "RAISE(ABORT, 'disk full'); END"));
    }));
    const int bills = rowCount(QStringLiteral("user_bill"));
    view.keypad = QStringLiteral("0"); // what the keypad shows once Save was taken
    // Still true, because the input is fine and the save is accepted; the failure happens in the
    // write and is reported by finish.
    ASSERT_TRUE(p->onSave(false));
    EXPECT_FALSE(finish(*p));
    EXPECT_EQ(rowCount(QStringLiteral("user_bill")), bills) << "the bill row was rolled back";
    EXPECT_DOUBLE_EQ(balance(A), 100);
    EXPECT_EQ(view.errors, QStringList { S::common_operation_failed() });
    // The keypad was at 0 after the save was taken, so the page has to put 30 back for the user to
    // try again.
    EXPECT_EQ(view.keypad, QStringLiteral("30"));
    EXPECT_FALSE(view.closed);
    EXPECT_EQ(p->moneyText(), QStringLiteral("30"));

    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DROP TRIGGER no_money")); }));
    // This works only if the failed save no longer counts as running; otherwise it would be
    // refused like a second press of Enter.
    ASSERT_TRUE(p->onSave(false)) << "the page can save again";
    EXPECT_TRUE(finish(*p));
    EXPECT_DOUBLE_EQ(balance(A), 70);
}

TEST_F(SubmitBillPresenterTest, BalancesAreReadFreshAndPlaceholdersAreNeverStored)
{
    // The page holds A at 100; a pull moves it to 200 before the save.
    auto p = open(args([](auto &a) { a.initAssetId = A; }));
    ASSERT_TRUE(p->chooseAsset());
    EXPECT_DOUBLE_EQ(p->chooseAsset()->money, 100);
    putAccount(A, 200);
    amount(*p, "30");
    ASSERT_TRUE(p->onSave(false));
    ASSERT_TRUE(finish(*p));
    // 200 - 30 = 170. A save that worked from the page's own copy would write 70 and lose the
    // change that came in between.
    EXPECT_DOUBLE_EQ(balance(A), 170);

    // An account known only by its id is shown, saved into the bill, never stored.
    const qint64 missing = 999;
    const int accounts = rowCount(QStringLiteral("user_asset"));
    // No stored account has this id, so the page shows a placeholder that takes the id as its
    // name.
    auto q = open(args([&](auto &a) { a.initAssetId = missing; }));
    ASSERT_TRUE(q->chooseAsset());
    EXPECT_EQ(q->chooseAsset()->name, QStringLiteral("999"));
    amount(*q, "5");
    ASSERT_TRUE(q->onSave(false));
    ASSERT_TRUE(finish(*q));
    EXPECT_EQ(stored(lastSaved->id)->assetid, missing);
    // The balance step has to pass over the placeholder, or saving the bill would add a made-up
    // account to the table.
    EXPECT_EQ(rowCount(QStringLiteral("user_asset")), accounts);
    EXPECT_FALSE(account(missing).has_value());
}

TEST_F(SubmitBillPresenterTest, ChecksStopTheSaveWithTheirMessage)
{
    struct Case {
        const char *name;
        std::function<void(BillEntryFixture &, SubmitBillPresenter &)> enter;
        QString toast;
        QString error;
    };
    // Each case expects one message, either a toast or an error, and leaves the other empty. The
    // transfer page without an amount has no accounts either, yet it reports the amount: amounts
    // are checked before accounts.
    const Case cases[] = {
        { "no amount", [](auto &, auto &) {}, {}, S::alert_no_money() },
        { "no transfer amount", [](auto &, auto &p) { p.onPageChange(2); }, {},
            S::transfer_out_value_empty() },
        { "no transfer-out account",
            [](auto &, auto &p) {
                p.onPageChange(2);
                amount(p, "5");
            },
            S::error_no_transfer_out_asset(), {} },
        { "same account on both sides",
            [](BillEntryFixture &f, SubmitBillPresenter &p) {
                p.onPageChange(2);
                p.onChooseAsset(Bill::Transfer, f.accountRecord(A));
                p.setInAsset(f.accountRecord(A));
                amount(p, "5");
            },
            S::transfer_asset_can_not_same(), {} },
        { "fee above the total",
            [](BillEntryFixture &f, SubmitBillPresenter &p) {
                p.onPageChange(2);
                p.onChooseAsset(Bill::Transfer, f.accountRecord(A));
                p.setInAsset(f.accountRecord(B));
                amount(p, "5");
                p.switchFee();
                // The fee field is still open when the save comes, so the check has to cover an
                // amount that is being typed and not just one already closed with a second switch.
                amount(p, "6");
            },
            S::bill_fee_can_not_than_total_money(), {} },
        { "coupon above the total",
            [](auto &, auto &p) {
                amount(p, "5");
                p.switchCoupon();
                amount(p, "6");
            },
            S::bill_coupon_can_not_than_total_money(), {} },
        { "image still uploading",
            [](auto &, auto &p) {
                amount(p, "5");
                p.setImages(QList<EntryImage> {
                    EntryImage { std::nullopt, QStringLiteral("/a.jpg"), EntryImage::Uploading, {}, {} } });
            },
            S::bill_image_is_uploading(), {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view = RecordingView();
        const int bills = rowCount(QStringLiteral("user_bill"));
        auto p = open();
        c.enter(*this, *p);
        EXPECT_FALSE(p->onSave(false));
        // A refused save must not leave the page marked as saving, or it could not be saved once
        // the input is corrected.
        EXPECT_FALSE(p->saving());
        // value(0) gives an empty string for an empty list, so this also checks that no toast
        // appeared where none is expected.
        EXPECT_EQ(view.toasts.value(0), c.toast);
        EXPECT_EQ(view.errors.value(0), c.error);
        EXPECT_EQ(rowCount(QStringLiteral("user_bill")), bills);
    }
}

// ---- order of the steps after a save --------------------------------------

TEST_F(SubmitBillPresenterTest, AfterTheStoreComeBalancesThenThePushAndTheBillEvent)
{
    // Each event adds one entry, account events with their id, so the comparison at the end covers
    // both the order and the number of events. bill.edit is listened to as well, so sending it for
    // a new bill would show.
    QStringList seen;
    std::vector<std::pair<QString, EventListener>> listeners;
    for (const char *name :
        { "asset.detail_change_single", "asset.refresh_local", "bill.add", "bill.edit" }) {
        const QString n = QString::fromLatin1(name);
        // The name is captured by value because the loop variable is gone by the time an event
        // arrives; the list is captured by reference so that all handlers fill the same one.
        listeners.emplace_back(n, eventBus().addListener(n, [&, n](const QVariant &v) {
            if (n.startsWith(QStringLiteral("bill."))) {
                // By now the row and the balances are written.
                const Bill b = v.value<Bill>();
                EXPECT_TRUE(stored(b.id).has_value());
                // The transfer takes A from 100 to 0, so reading 0 here shows that the balance was
                // written before the bill event went out.
                EXPECT_DOUBLE_EQ(balance(A), 0);
                EXPECT_TRUE(server.requestsTo("/bill/syncall").isEmpty()) << "the push waits 300 ms";
            }
            if (n == QStringLiteral("asset.detail_change_single"))
                seen << n + QLatin1Char(':') + QString::number(v.value<Asset>().assetId);
            else
                seen << n;
        }));
    }
    auto p = open();
    p->onPageChange(2);
    p->onChooseAsset(Bill::Transfer, accountRecord(A));
    p->setInAsset(accountRecord(B));
    amount(*p, "100");
    ASSERT_TRUE(p->onSave(false));
    ASSERT_TRUE(finish(*p));
    // The push follows the debounce; a loaded machine may take longer.
    pumpUntil([&] { return stored(lastSaved->id)->status == Bill::StatusSynced; }, 5000);
    // The handlers refer to locals of this test, so they have to be removed before it returns.
    for (auto &[n, l] : listeners)
        eventBus().removeListener(n, l);
    // Both accounts report first, then the bill, and the general refresh comes last. A repeated
    // event would break the comparison just as a wrong order would.
    EXPECT_EQ(seen,
        (QStringList { "asset.detail_change_single:101", "asset.detail_change_single:102", "bill.add",
            "asset.refresh_local" }));
    EXPECT_EQ(server.requestsTo("/bill/syncall").size(), 1) << "signed in: one debounced push";
    EXPECT_EQ(stored(lastSaved->id)->status, Bill::StatusSynced);
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(view.announced.size(), 1);
}

// The page may be closed while the bill is written: what follows a stored
// bill is sent all the same.
TEST_F(SubmitBillPresenterTest, APageClosedDuringTheWriteStillAnnouncesTheStoredBill)
{
    QStringList seen;
    std::vector<std::pair<QString, EventListener>> listeners;
    for (const char *name : { "asset.detail_change_single", "bill.add" }) {
        const QString n = QString::fromLatin1(name);
        listeners.emplace_back(n, eventBus().addListener(n, [&, n](const QVariant &v) {
            seen << (n == QStringLiteral("bill.add")
                    ? n
                    : n + QLatin1Char(':') + QString::number(v.value<Asset>().assetId));
        }));
    }
    auto p = open();
    p->onChooseAsset(Bill::Spend, accountRecord(A));
    amount(*p, "30");
    ASSERT_TRUE(p->onSave(false));
    // Destroys the presenter right after the save was taken. finish needs a presenter, so from
    // here on the test can only wait for the events and the request.
    p.reset();
    // Goes on once two events have arrived and the push has reached the server. The wait is
    // limited, and if it runs out the checks below fail.
    pumpUntil([&] { return !(seen.size() < 2 || server.requestsTo("/bill/syncall").isEmpty()); }, 5000);
    for (auto &[n, l] : listeners)
        eventBus().removeListener(n, l);
    ASSERT_TRUE(lastSaved.has_value()) << "the caller hears of the saved bill";
    EXPECT_TRUE(stored(lastSaved->id).has_value());
    EXPECT_DOUBLE_EQ(balance(A), 70);
    // With the page gone the bill event comes before the account event, the reverse of the order
    // in the test above, where the page stays open.
    EXPECT_EQ(seen, (QStringList { "bill.add", "asset.detail_change_single:101" }));
    EXPECT_EQ(server.requestsTo("/bill/syncall").size(), 1) << "the push goes out";
}

TEST_F(SubmitBillPresenterTest, SignedOutTheSaveStoresTheBillWithoutAPush)
{
    holdAccount(QString(), std::nullopt);
    auto p = open();
    EXPECT_EQ(p->tabs().titles.size(), 2) << "no transfer tab without accounts";
    // No account is chosen, so the bill is saved without one and there is no balance to check.
    amount(*p, "12");
    ASSERT_TRUE(p->onSave(false));
    ASSERT_TRUE(finish(*p));
    // A push could come only after its debounce, so the test waits 200 ms longer before it takes
    // the missing request as proof.
    pumpEvents(DataSyncerV2::kPushDebounceMs + 200);
    EXPECT_TRUE(server.requestsTo("/bill/syncall").isEmpty());
    const auto b = stored(lastSaved->id);
    ASSERT_TRUE(b.has_value());
    // A push would turn this into StatusSynced, as in the signed-in test; without one the bill
    // stays marked as changed.
    EXPECT_EQ(b->status, Bill::StatusChanged);
    EXPECT_EQ(b->userid, QString());
}

TEST_F(SubmitBillPresenterTest, RecordMoreStartsANewBillOneSecondLater)
{
    auto p = open(args([](auto &a) { a.billTime = 1700000000; }));
    p->onChooseAsset(Bill::Spend, accountRecord(A));
    amount(*p, "10");
    p->setRemark(QStringLiteral("lunch"));
    // Passing true keeps the page open for another bill: amount and remark are cleared, while the
    // account and the advanced time carry over.
    ASSERT_TRUE(p->onSave(true));
    ASSERT_TRUE(finish(*p));
    const qint64 firstId = lastSaved->id;
    EXPECT_FALSE(view.closed);
    EXPECT_EQ(view.toasts, QStringList { S::bill_submit_recorded() });
    EXPECT_EQ(p->moneyText(), QStringLiteral("0"));
    EXPECT_EQ(p->remark(), QString());
    EXPECT_EQ(p->time(), 1700000001);
    // The account is still chosen, so the second bill goes to A without another choice: 100 - 10 -
    // 5 = 85 at the end.
    ASSERT_TRUE(p->chooseAsset());
    amount(*p, "5");
    ASSERT_TRUE(p->onSave(true));
    ASSERT_TRUE(finish(*p));
    EXPECT_NE(lastSaved->id, firstId);
    // The second bill has to be stored with the advanced time, not with the one the page was
    // opened with.
    EXPECT_EQ(lastSaved->time, 1700000001);
    EXPECT_DOUBLE_EQ(balance(A), 85);
}

// ---- opening --------------------------------------------------------------

TEST_F(SubmitBillPresenterTest, OpeningInEachModeSetsTheInitialState)
{
    Bill source;
    source.id = 42;
    source.userid = heldUser();
    source.bookId = 777;
    source.type = Bill::Spend;
    source.money = 95;
    source.time = 1600000000;
    source.assetid = A;
    source.remark = QStringLiteral("taxi");
    // A coupon is stored as a negative amount and money is what is left after it, so the page
    // should show 95 + 5 = 100 as the total. It is set before the next lines because they
    // dereference extra.
    source.setFeeOrCoupon(-5);
    source.extra->rfds = IdAmounts();
    source.extra->rfds->set(9, 1);
    source.setFlag(1);

    // The source bill is not written to the database, so what the page shows here comes from the
    // bill in the arguments.
    auto edit = open(args([&](auto &a) { a.editBill = source; }));
    EXPECT_TRUE(edit->isEdit());
    EXPECT_EQ(edit->tabs().titles, QStringList { S::spend() });
    EXPECT_EQ(edit->time(), 1600000000);
    EXPECT_EQ(edit->moneyText(), QStringLiteral("100.00")) << "the total includes the coupon";
    EXPECT_EQ(edit->couponText(), QStringLiteral("5.00"));
    EXPECT_EQ(edit->feeText(), QStringLiteral("0.00"));
    EXPECT_EQ(edit->flag(), 1);
    EXPECT_EQ(edit->remark(), QStringLiteral("taxi"));
    ASSERT_TRUE(edit->chooseAsset());
    EXPECT_EQ(edit->chooseAsset()->assetId, A);
    // Read before the copy is opened, because both pages write to the same view.
    EXPECT_EQ(view.keypad, QStringLiteral("100.00"));

    auto copy = open(args([&](auto &a) {
        a.billTime = 1700000000;
        a.editBill = source;
        a.isCopy = true;
    }));
    EXPECT_TRUE(copy->isCopy());
    EXPECT_FALSE(copy->isEdit());
    EXPECT_EQ(copy->time(), 1700000000) << "a copy never takes the source's time";
    ASSERT_TRUE(copy->onSave(false));
    ASSERT_TRUE(finish(*copy));
    EXPECT_NE(lastSaved->id, 42);
    EXPECT_FALSE(lastSaved->extra->rfds.has_value()) << "a copy loses the refund links";
    // The copy keeps the coupon: the total of 100 less 5 is stored as 95 again.
    EXPECT_DOUBLE_EQ(lastSaved->money, 95);

    // Without a bill to edit the page offers all three tabs, and initType decides which one it
    // starts on.
    auto fresh = open(args([](auto &a) { a.initType = Bill::Transfer; }));
    EXPECT_EQ(fresh->tabs().titles, (QStringList { S::spend(), S::income(), S::transfer() }));
    EXPECT_EQ(fresh->tabs().index, 2);
    EXPECT_EQ(fresh->billType(), Bill::Transfer);
}

} // namespace
