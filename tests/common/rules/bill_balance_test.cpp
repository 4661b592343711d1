/*
 * Feeds each shared bill to the balance rule's new, edit and delete functions and compares the
 * moves with the table, order included. The rule learns an account's currency and stype through a
 * lookup function, so these tests hand it plain in-memory accounts. The remaining tests cover
 * unknown accounts, a bill that moves nothing, and the fee, coupon and currency arithmetic on its
 * own.
 */
#include "common/rules/bill_balance.h"

#include "bill_balance_cases.h"

#include <gtest/gtest.h>

namespace {

using BalanceCases::Moves;

// Turns a null currency into the base one before the rule sees it, and answers an unknown id with
// no value. The returned function captures nothing, so it can outlive this call.
BillBalance::AccountLookup lookup()
{
    return [](qint64 id) -> std::optional<BillBalance::AccountFacts> {
        for (const BalanceCases::Account &a : BalanceCases::accounts())
            if (a.id == id)
                return BillBalance::AccountFacts {
                    QString::fromLatin1(a.currency ? a.currency : BalanceCases::kBase), a.stype
                };
        return std::nullopt;
    };
}

// Keeps the order of the moves, since the comparison with the table depends on it.
Moves asPairs(const std::vector<BillBalance::Move> &moves)
{
    Moves out;
    for (const BillBalance::Move &m : moves)
        out.emplace_back(m.accountId, m.amount);
    return out;
}

TEST(BillBalanceTest, EveryBillMovesItsAccountsOnNewEditAndDelete)
{
    for (const BalanceCases::Case &c : BalanceCases::cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asPairs(BillBalance::forNew(c.made, lookup())), c.onNew);
        EXPECT_EQ(asPairs(BillBalance::forEdit(c.made, c.edited, lookup())), c.onEdit);
        EXPECT_EQ(asPairs(BillBalance::forDelete(c.made, lookup())), c.onDelete);
        // Made and then deleted leaves every account as it was.
        const auto after = BalanceCases::balancesAfter({ &c.onNew, &c.onDelete });
        // These sums come from the table's own lists, so they also catch a mistyped row: 1000 - 30
        // + 30 is 1000 for the expense.
        for (const BalanceCases::Account &a : BalanceCases::accounts())
            EXPECT_DOUBLE_EQ(after.at(a.id), a.money) << a.name;
    }
}

TEST(BillBalanceTest, AccountsTheLookupDoesNotKnowAreLeftOut)
{
    auto onlyCash = [](qint64 id) -> std::optional<BillBalance::AccountFacts> {
        if (id == 1)
            return BillBalance::AccountFacts { QStringLiteral("CNY"), 1 };
        return std::nullopt;
    };
    // Account 9 is unknown, so its outgoing side is dropped while account 1 still receives its
    // 100.
    const Bill transfer = BalanceCases::bill(1, { Bill::Transfer, 100, -1, 9, 1 });
    EXPECT_EQ(asPairs(BillBalance::forNew(transfer, onlyCash)), (Moves { { 1, 100 } }));
    // A payment on an account that is neither a debt nor a loan moves only
    // the ordinary account.
    const Bill payment = BalanceCases::bill(2, { Bill::DebtRepay, 40, 1, 1 });
    EXPECT_EQ(asPairs(BillBalance::forNew(payment, onlyCash)), (Moves { { 1, -40 } }));
    // The account is known here, so the empty result comes from the bill's type.
    EXPECT_TRUE(BillBalance::forNew(BalanceCases::bill(3, { Bill::BaoxiaoPack, 40, 1 }), onlyCash).empty());
}

TEST(BillBalanceTest, TransferAndSubBillAmounts)
{
    using BalanceCases::currency;
    // A fee of 2 raises what leaves the source account; a coupon, passed as -2, leaves that at 100
    // and raises what arrives instead.
    EXPECT_DOUBLE_EQ(BillBalance::transferOut(100, 2), 102);
    EXPECT_DOUBLE_EQ(BillBalance::transferOut(100, -2), 100);
    EXPECT_DOUBLE_EQ(BillBalance::transferIn(std::nullopt, 100, 2), 100);
    EXPECT_DOUBLE_EQ(BillBalance::transferIn(std::nullopt, 100, -2), 102);
    // Currency values hold the target amount, even without a target code.
    EXPECT_DOUBLE_EQ(BillBalance::transferIn(currency("CNY", 100, nullptr, 14), 100, -2), 14);
    // The target value of 14 counts when the target code matches the account's currency and the
    // value is not 0. The next three lines each break one of these conditions and get the plain
    // 100.
    EXPECT_DOUBLE_EQ(BillBalance::subBillAmount("USD", currency("CNY", 100, "USD", 14), 100), 14);
    EXPECT_DOUBLE_EQ(BillBalance::subBillAmount("CNY", currency("CNY", 100, "USD", 14), 100), 100);
    EXPECT_DOUBLE_EQ(BillBalance::subBillAmount("USD", currency("CNY", 100, nullptr, 14), 100), 100);
    EXPECT_DOUBLE_EQ(BillBalance::subBillAmount("USD", currency("CNY", 100, "USD", 0), 100), 100);
}

} // namespace
