/*
 * Checks how the transfer page picks its out and in accounts, when it treats a transfer as a card
 * repayment, and which hint a fee or coupon produces. openSub builds a presenter and a
 * TransferState on top of it, waits for the initial load and records the callbacks. The tests then
 * change accounts and read back both sides, the reports, the toasts and the tip count; the last
 * report tells whether the page currently counts as a repayment.
 */
#include "core/bill/transfer_state.h"

#include "bill_entry_fixture.h"
#include "book/book_manager.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"

namespace {

class TransferStateTest : public BillEntryFixture {
protected:
    // The state is given a plain pointer to the presenter. Members are destroyed in reverse order,
    // so state has to stay declared after presenter in order to go first.
    struct Sub {
        std::unique_ptr<SubmitBillPresenter> presenter;
        std::unique_ptr<TransferState> state;
        QList<bool> reports;
        QStringList toasts;
        int tips = 0;
    };

    std::unique_ptr<Sub> openSub(
        std::optional<qint64> initId, std::optional<qint64> inId, std::optional<Bill> edit = {})
    {
        auto s = std::make_unique<Sub>();
        SubmitBillArgs a;
        a.initType = edit ? edit->type : Bill::Transfer;
        a.editBill = edit;
        s->presenter = open(std::move(a));
        // The callbacks keep this pointer. It stays valid when s is returned, because the Sub
        // itself lives on the heap. They are set before the state loads, so reports made during
        // loading are recorded too.
        Sub *raw = s.get();
        TransferState::Callbacks cb;
        cb.onHuanKuanChanged = [raw](bool on) { raw->reports << on; };
        cb.toast = [raw](const QString &t) { raw->toasts << t; };
        cb.showHuanKuanTips = [raw] { ++raw->tips; };
        s->state = std::make_unique<TransferState>(s->presenter.get(), initId, inId, edit, cb);
        awaitTask(s->state->loadInitial());
        return s;
    }
    // -1 stands for a side without an account.
    static qint64 idOf(const Asset *a) { return a ? a->assetId : -1; }

    Bill transferBill(qint64 id, int type, qint64 from, qint64 to)
    {
        Bill b = bill(id, BookManager::instance().getCurrentBookId(), 10);
        b.type = type;
        b.fromid = from;
        b.targetid = to;
        return b;
    }
};

TEST_F(TransferStateTest, ACreditCardAsInAccountIsARepaymentWithTipsShownOnce)
{
    auto s = openSub(std::nullopt, C);
    EXPECT_EQ(idOf(s->state->inAsset()), C);
    EXPECT_EQ(idOf(s->state->outAsset()), -1);
    EXPECT_TRUE(s->state->inIsCredit());
    EXPECT_TRUE(s->state->isHuanKuan());
    EXPECT_EQ(s->reports, QList<bool> { true });
    EXPECT_EQ(s->tips, 1);
    EXPECT_TRUE(KV::getSysBool(QString::fromLatin1(TransferState::kTipsShownKey), false));

    auto again = openSub(std::nullopt, C);
    EXPECT_EQ(again->tips, 0);

    // Unmarked, then chosen again: marked again.
    s->state->toggleIsHuanKuan();
    EXPECT_EQ(s->reports.last(), false);
    s->state->setAsset(accountRecord(C), false);
    EXPECT_EQ(s->reports.last(), true);
}

TEST_F(TransferStateTest, TheSameAccountOnBothSidesIsRefused)
{
    auto s = openSub(A, std::nullopt);
    // The flag names the side: true sets the out account, false the in account.
    s->state->setAsset(accountRecord(B), false);
    // A refused choice must leave both sides alone and send no report, so the count is kept for
    // comparison.
    const int reports = int(s->reports.size());
    s->state->setAsset(accountRecord(B), true);
    s->state->setAsset(accountRecord(A), false);
    EXPECT_EQ(s->toasts, QStringList(2, S::transfer_asset_can_not_same()));
    EXPECT_EQ(idOf(s->state->outAsset()), A);
    EXPECT_EQ(idOf(s->state->inAsset()), B);
    EXPECT_EQ(s->reports.size(), reports);
}

TEST_F(TransferStateTest, SwappingACardAwayReportsATransfer)
{
    auto s = openSub(A, std::nullopt);
    s->state->setAsset(accountRecord(C), false);
    ASSERT_EQ(s->reports.last(), true);
    // The in side decides: once the card has moved to the out side, the page is back to a plain
    // transfer.
    s->state->switchAsset();
    EXPECT_EQ(idOf(s->state->outAsset()), C);
    EXPECT_EQ(idOf(s->state->inAsset()), A);
    EXPECT_FALSE(s->state->inIsCredit());
    EXPECT_EQ(s->reports.last(), false);
    EXPECT_TRUE(s->toasts.isEmpty());
    // The out balance of a card takes instalments into account, so it is compared with
    // getMoneyWithInstalment and not with money.
    EXPECT_DOUBLE_EQ(s->state->outBalance(), accountRecord(C).getMoneyWithInstalment());
}

TEST_F(TransferStateTest, EditedBillsKeepTheirKind)
{
    // A repayment stays marked whatever its in account becomes.
    auto repay = openSub(std::nullopt, std::nullopt, transferBill(900, Bill::CreditRepay, A, C));
    EXPECT_EQ(idOf(repay->state->outAsset()), A);
    EXPECT_EQ(idOf(repay->state->inAsset()), C);
    repay->state->setAsset(accountRecord(B), false);
    EXPECT_TRUE(repay->state->reportedHuanKuan());
    EXPECT_EQ(repay->tips, 0);

    // A transfer into a card shows the row unmarked; marking reports a repayment.
    auto transfer = openSub(std::nullopt, std::nullopt, transferBill(901, Bill::Transfer, A, C));
    EXPECT_TRUE(transfer->state->inIsCredit());
    EXPECT_FALSE(transfer->state->isHuanKuan());
    EXPECT_EQ(transfer->reports.last(), false);
    transfer->state->toggleIsHuanKuan();
    EXPECT_EQ(transfer->reports.last(), true);
}

TEST_F(TransferStateTest, WithoutIdsTheLatestTransfersOutAccountIsTaken)
{
    Bill last = transferBill(950, Bill::Transfer, B, A);
    // The transfer has to be stored before openSub, because the initial load looks it up.
    ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(last)));
    auto s = openSub(std::nullopt, std::nullopt);
    EXPECT_EQ(idOf(s->state->outAsset()), B);

    // A hidden account there leaves the side empty.
    Asset hidden = accountRecord(B);
    hidden.status = Asset::statusHidden;
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(hidden)));
    // The stored transfer still names B and only the account's status has changed; the load does
    // not turn to some other account instead.
    auto empty = openSub(std::nullopt, std::nullopt);
    EXPECT_EQ(idOf(empty->state->outAsset()), -1);
}

TEST(TransferFeeHintTest, HintLines)
{
    DVMoneyFormatter::initFromNative(); // the start-up step that fixes "." and ","
    const QString out = S::transfer_out_real();
    const QString in = S::transfer_in();
    struct Case {
        bool isFee;
        const char *value;
        int type;
        const char *total;
        QString hint;
    };
    // A fee comes off what arrives: with 2 on 100, 100 goes out and 98 comes in. A coupon comes
    // off what is paid: 98 goes out and 100 comes in. On an expense a coupon of 3 leaves 10 - 3 =
    // 7, and one of 30 gives the refusal text. An expense has no fee, so isFee leads to the
    // general hint there even with a value of 3.
    const Case cases[] = {
        { true, "2", Bill::Transfer, "100", out + "100.00, " + in + "98.00" },
        { false, "2", Bill::Transfer, "100", out + "98.00, " + in + "100.00" },
        { false, "5", Bill::CreditRepay, "0", S::bill_coupon_can_not_than_total_money() },
        { true, "5", Bill::Transfer, "0", S::fee_for_transfer_hint() },
        { false, "0", Bill::Transfer, "10", S::coupon_hint_transfer() },
        { false, "3", Bill::Spend, "10", S::spend_real() + "7.00" },
        { false, "30", Bill::Spend, "10", S::bill_coupon_can_not_than_total_money() },
        { true, "3", Bill::Spend, "10", S::coupon_hint_spend() },
        { false, "0", Bill::Spend, "10", S::coupon_hint_spend() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        EXPECT_EQ(TransferState::getFeeOrCouponHint(
                      c.isFee, QString::fromLatin1(c.value), c.type, QString::fromLatin1(c.total)),
            c.hint);
    }
}

} // namespace
