/*
 * Covers the rules that take a repeat task form to a record and back. checkForm returns the
 * message for the first missing piece, or nothing. The money functions split a total and a signed
 * extra into what is booked on each account. buildRecord merges the form with an optional earlier
 * task, and the results are read through toJson(), so nulls and key names are tested too. fromTask
 * goes the other way and restores the total. The helpers below build a form that passes, from
 * which the tests change the pieces they need.
 */
#include "core/cycle/repeattask/repeat_task_form.h"

#include "generated/l10n/s.h"

#include <gtest/gtest.h>

namespace {
using RepeatTaskFormRules::AccountAmounts;
using RepeatTaskFormRules::buildRecord;
using RepeatTaskFormRules::checkForm;
using RepeatTaskFormRules::fromTask;
using RepeatTaskFormRules::moneyForAsset;
using RepeatTaskFormRules::moneyHintText;
using RepeatTaskFormRules::multipleCurrencyHint;
using RepeatTaskFormRules::netMoney;
using RepeatTaskFormRules::parseDateTime;

// The default book matches the one in ready(), because checkForm rejects a category whose book
// differs from the form's.
Category food(qint64 bookId = 7)
{
    Category c(0);
    c.id = 70;
    c.name = QStringLiteral("Food");
    c.bookId = bookId;
    return c;
}

Book bookOf(qint64 id)
{
    Book b(id, QStringLiteral("u1"));
    b.name = QStringLiteral("Daily");
    return b;
}

// Without a currency argument the account has none of its own, which the currency hint treats like
// the base currency.
Asset account(qint64 id, std::optional<QString> currency = std::nullopt)
{
    Asset a;
    a.assetId = id;
    a.name = QStringLiteral("Card %1").arg(id);
    a.currency = currency;
    return a;
}

RepeatConfig monthly()
{
    RepeatConfig r;
    r.type = QStringLiteral("month");
    r.value = { QStringLiteral("1") };
    return r;
}

// A form that passes every check: a monthly expense in book 7.
RepeatTaskForm ready()
{
    // No account is set: an expense is accepted without one, and the record then falls back to -1
    // and the base currency.
    RepeatTaskForm f;
    f.start = QStringLiteral("2026-01-01");
    f.repeat = monthly();
    f.book = bookOf(7);
    f.category = food();
    f.total = 100;
    return f;
}

// Hour and minute are both below ten, so a missing or added leading zero shows up in the record's
// time.
const QDateTime kMorning(QDate(2026, 1, 5), QTime(8, 7));

TEST(RepeatTaskFormChecks, StopAtTheFirstMissingPieceInTheirOrder)
{
    struct Case {
        const char *name;
        std::function<void(RepeatTaskForm &)> change;
        QString message;
    };
    // Cases that lack several pieces fix the order: a fresh page reports the start date first, and
    // a form without repeat and category reports the repeat. A category with no book counts as a
    // mismatch, not as a missing book. The transfer has its out account but no target, which is
    // enough to fail.
    const std::vector<Case> cases {
        { "fresh page", [](RepeatTaskForm &f) { f = RepeatTaskForm(); }, S::repeattask_start_date_error() },
        { "empty start", [](RepeatTaskForm &f) { f.start = QString(); }, S::repeattask_start_date_error() },
        { "start only",
            [](RepeatTaskForm &f) {
                f.repeat.reset();
                f.category.reset();
            },
            S::repeattask_repeat_error() },
        { "no category", [](RepeatTaskForm &f) { f.category.reset(); },
            S::repeattask_type_and_category_error() },
        { "category of another book", [](RepeatTaskForm &f) { f.book = bookOf(8); },
            S::repeattask_category_and_book_not_same() },
        { "category but no book", [](RepeatTaskForm &f) { f.book.reset(); },
            S::repeattask_category_and_book_not_same() },
        { "transfer with the out account only",
            [](RepeatTaskForm &f) {
                f.type = 2;
                f.account = account(1);
            },
            S::repeattask_account_error() },
    };
    for (const Case &c : cases) {
        // Starts again from a passing form, so one case's change cannot leak into the next.
        RepeatTaskForm f = ready();
        c.change(f);
        // The substitute text gives a readable failure when checkForm unexpectedly finds nothing
        // wrong.
        EXPECT_EQ(checkForm(f).value_or(QStringLiteral("(none)")), c.message) << c.name;
    }
    RepeatTaskForm transfer = ready();
    transfer.type = 3;
    transfer.category.reset();
    transfer.account = account(1);
    transfer.targetAccount = account(2);
    EXPECT_FALSE(checkForm(transfer)) << "a repayment needs no category";
    EXPECT_FALSE(checkForm(ready()));
}

TEST(RepeatTaskFormMoney, NetAmountAccountsAndHintFollowTheTypeAndTheExtra)
{
    struct Case {
        int type;
        double total;
        double fee;
        double net;
        double main;
        double target;
    };
    // The sign of the extra decides its meaning: above zero is a fee, below zero a coupon. For a
    // transfer of 100, a fee of 2 takes 100 from the main account and brings 98 to the target,
    // while a coupon of 4 takes 96 and brings 100. Types without a second account leave target at
    // 0, as in 50.5 - 0.25 = 50.25.
    const std::vector<Case> cases {
        { 0, 100, -10, 90, 90, 0 }, // a coupon lowers an expense
        { 0, 100, 0, 100, 100, 0 },
        { 1, 100, 0, 100, 100, 0 },
        { 2, 100, 2, 98, 100, 98 }, // a fee leaves the out account
        { 2, 100, -4, 96, 96, 100 }, // a coupon lowers what leaves
        { 3, 100, 0, 100, 100, 100 },
        { 5, 50.5, -0.25, 50.25, 50.25, 0 },
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(netMoney(c.type, c.total, c.fee), c.net) << c.type << " " << c.fee;
        const AccountAmounts a = moneyForAsset(c.type, c.total, c.fee);
        EXPECT_DOUBLE_EQ(a.main, c.main) << c.type << " " << c.fee;
        EXPECT_DOUBLE_EQ(a.target, c.target) << c.type << " " << c.fee;
    }
    // The hint takes its number format from the caller, so a bare formatter keeps currency signs
    // and decimals out of the expected texts.
    const auto plain = [](double v) { return QString::number(v); };
    const QString comma = S::common_comma();
    // The fee case lists the extra, what leaves and what arrives. A coupon of -10 appears as 10,
    // without its sign. With no extra, the expense and the income get no hint.
    EXPECT_EQ(moneyHintText(2, 100, 2, plain),
        S::fee() + " 2" + comma + S::transfer_out_real() + " 100" + comma + S::transfer_in() + " 98");
    EXPECT_EQ(moneyHintText(0, 100, -10, plain), S::coupon_short() + " 10" + comma + S::spend_real() + " 90");
    EXPECT_TRUE(moneyHintText(0, 100, 0, plain).isEmpty());
    EXPECT_TRUE(moneyHintText(1, 100, 0, plain).isEmpty());
}

TEST(RepeatTaskFormMoney, ForeignCurrencyHintLooksAtBothAccounts)
{
    EXPECT_FALSE(multipleCurrencyHint(account(1), std::nullopt, QStringLiteral("CNY")));
    EXPECT_FALSE(
        multipleCurrencyHint(account(1, QStringLiteral("CNY")), std::nullopt, QStringLiteral("CNY")));
    // The first account has no currency of its own here, so the second one alone must be able to
    // raise the hint.
    EXPECT_TRUE(multipleCurrencyHint(account(1), account(2, QStringLiteral("USD")), QStringLiteral("CNY")));
    EXPECT_TRUE(multipleCurrencyHint(account(1, QStringLiteral("USD")), std::nullopt, QStringLiteral("CNY")));
}

TEST(RepeatTaskFormRecord, NewExpenseWithoutAccountCarriesTheBaseCurrencyAndNulls)
{
    RepeatTaskForm f = ready();
    f.total = 100;
    // The record stores the net amount, 100 - 10 = 90, and keeps the -10 beside it, so that the
    // total can be worked out again later.
    f.fee = -10;
    // A remark of blanks is empty after trimming and must become null rather than an empty string.
    f.remark = QStringLiteral("   ");
    const RepeatTask t
        = buildRecord(f, std::nullopt, std::nullopt, kMorning, QStringLiteral("u1"), QStringLiteral("CNY"));
    const Json j = t.toJson();
    // With no earlier task passed in, id and status stay null, while the user and the creation
    // time come from the arguments.
    EXPECT_TRUE(j["id"].is_null());
    EXPECT_EQ(j["userid"], "u1");
    EXPECT_EQ(j["createtime"], kMorning.toSecsSinceEpoch());
    EXPECT_TRUE(j["status"].is_null());
    const Json &d = j["data"];
    EXPECT_EQ(d["fromid"], -1);
    EXPECT_EQ(d["currency"], "CNY");
    EXPECT_EQ(d["cateid"], 70);
    EXPECT_EQ(d["category"]["id"], 70);
    EXPECT_EQ(d["bookid"], 7);
    EXPECT_DOUBLE_EQ(d["money"].get<double>(), 90);
    EXPECT_DOUBLE_EQ(d["fee"].get<double>(), -10);
    EXPECT_TRUE(d["remark"].is_null());
    EXPECT_TRUE(d["tags"].is_null());
    EXPECT_TRUE(d["images"].is_null());
    EXPECT_TRUE(d["end"].is_null());
    // No time chosen: the hour and minute of the save, without leading zeros.
    EXPECT_EQ(d["time"], "8:7");
    EXPECT_EQ(d["repeat"]["type"], "month");
}

TEST(RepeatTaskFormRecord, EditedTaskKeepsWhatTheFormDoesNotOwn)
{
    // Fields the form has no input for, such as status, count, packId and the creation time, must
    // come through unchanged. The type 2 and the fromid 1 are set to differ from the form, so that
    // their replacement can be seen.
    RepeatTask edited;
    edited.taskId = 42;
    edited.userId = QStringLiteral("u1");
    edited.createInSec = 1700000000;
    edited.status = 0;
    edited.count = 3;
    edited.packId = 420;
    edited.type = 2;
    RepeatTaskData d;
    d.targetid = 9;
    d.fromid = 1;
    edited.data = d;

    RepeatTaskForm f = ready();
    f.account = account(5);
    f.time = QStringLiteral("09:30");
    f.remark = QStringLiteral(" rent ");
    Tag tag;
    tag.id = QStringLiteral("t1");
    f.tags = QList<Tag> { tag };
    f.end = RepeatEnd();
    f.end->count = 12;
    // The image keys are passed apart from the form, and the later assertions expect them in this
    // order.
    const RepeatTask t = buildRecord(f, edited, QStringList { QStringLiteral("k1"), QStringLiteral("k2") },
        kMorning, QStringLiteral("u1"), QStringLiteral("CNY"));
    const Json j = t.toJson();
    EXPECT_EQ(j["id"], 42);
    EXPECT_EQ(j["status"], 0);
    EXPECT_EQ(j["count"], 3);
    EXPECT_EQ(j["packid"], 420);
    EXPECT_EQ(j["createtime"], 1700000000);
    EXPECT_EQ(j["type"], 0);
    // A transfer turned expense still carries its old transfer-in account.
    EXPECT_EQ(j["data"]["targetid"], 9);
    // The account chosen in the form replaces the earlier fromid of 1.
    EXPECT_EQ(j["data"]["fromid"], 5);
    // An account of its own: no currency is sent.
    EXPECT_TRUE(j["data"]["currency"].is_null());
    EXPECT_EQ(j["data"]["time"], "09:30");
    EXPECT_EQ(j["data"]["remark"], "rent");
    // Tags go into the record as their ids, not as whole objects.
    EXPECT_EQ(j["data"]["tags"], Json::array({ "t1" }));
    EXPECT_EQ(j["data"]["images"], Json::array({ "k1", "k2" }));
    EXPECT_EQ(j["data"]["end"]["count"], 12);
}

TEST(RepeatTaskFormOpen, AnEditedTaskReadsBackTheTotalAndTheTime)
{
    // The stored 98 is net of the fee of 2, so opening the task must undo netMoney: 98 + 2 = 100.
    // Showing 98 as the total would take the fee off again at the next save.
    RepeatTask t;
    t.type = 2;
    RepeatTaskData d;
    d.money = 98;
    d.fee = 2;
    d.time = QStringLiteral("9:5");
    t.data = d;
    RepeatTaskForm f = fromTask(t, QStringLiteral("CNY"));
    EXPECT_DOUBLE_EQ(f.total, 100);
    EXPECT_DOUBLE_EQ(f.fee, 2);
    // The record may hold a time without leading zeros, such as "8:7" from a save with no chosen
    // time, so reading pads both parts.
    EXPECT_EQ(f.time, QStringLiteral("09:05"));
    // The task data names no currency, so the form takes the one passed in.
    EXPECT_EQ(f.currency, QStringLiteral("CNY"));
    // Text without a colon comes back untouched. With a colon, a part that is not a number counts
    // as 0, so "x:7" becomes "00:07".
    EXPECT_EQ(parseDateTime(QStringLiteral("0930")), QStringLiteral("0930"));
    EXPECT_EQ(parseDateTime(QStringLiteral("x:7")), QStringLiteral("00:07"));
}
} // namespace
