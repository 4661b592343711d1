/*
 * Builds bills in memory, passes them through BillPreviewContent::build and checks the title,
 * buttons, sections and rows that come out. The fixture starts from a plain stored-style bill and
 * each table row changes just the fields its case is about, so a difference in the result can be
 * traced to that change. Amount texts are handed in ready-made, which keeps formatting and
 * conversion out of these checks. The last test covers the static helpers that pick the account
 * label and the account ids to look up by bill type. Order counts throughout, because actions,
 * rows and ids are compared as whole lists.
 */
#include "core/bill/bill_preview_content.h"

#include "../snyc/sync_fixture.h"
#include "common/records/record_services.h"
#include "generated/l10n/s.h"

#include <functional>

namespace {

using Content = BillPreviewContent;
using Action = Content::Action;
using Kind = Content::RowKind;

class BillPreviewContentTest : public SyncFixture {
protected:
    // The base set-up runs first. The text hook sits on a shared instance, so it is filled only
    // when empty: a hook installed earlier is kept, and the one set here stays in place for later
    // tests.
    void SetUp() override
    {
        SyncFixture::SetUp();
        // Bill titles read the record texts; the keys stand for them here.
        if (!RecordServices::instance().text)
            RecordServices::instance().text = [](const QString &key) { return key; };
    }
    // Clears the remark so that a remark row can only come from the case itself. The callback runs
    // last and can therefore override the type, the remark or whatever else the fixture filled in.
    Bill make(int type, const std::function<void(Bill &)> &more = {}) const
    {
        Bill b = bill(7);
        b.type = type;
        b.remark.reset();
        if (more)
            more(b);
        return b;
    }
    // Stands in for the helper that formats amounts. With no hint and no notes the money row has
    // nothing to put under the total.
    static Content::Money money(
        const char *total, std::optional<QString> hint = std::nullopt, QStringList notes = {})
    {
        Content::Money m;
        m.total = QString::fromUtf8(total);
        m.currencyHint = std::move(hint);
        m.extraTexts = std::move(notes);
        return m;
    }
    // For cases where the amount doesn't matter: the total is fixed, and the sign-in state is the
    // one input besides the bill that can vary.
    static Content of(const Bill &b, bool signedIn = true)
    {
        return Content::build(b, money("-10.00"), signedIn);
    }
    // Reduces the content to its row kinds in display order, so one list comparison catches a
    // missing, extra or misplaced row.
    static QList<Kind> kinds(const Content &c)
    {
        QList<Kind> out;
        for (const auto &r : c.rows)
            out << r.kind;
        return out;
    }
    // Gives each id the amount 1. The cases here depend on whether linked ids are present, not on
    // how much they carry.
    static IdAmounts ids(std::initializer_list<qint64> list)
    {
        IdAmounts a;
        for (qint64 id : list)
            a.set(id, 1);
        return a;
    }
};

TEST_F(BillPreviewContentTest, TitleActionsAndSectionsFollowTheTypeAndLinks)
{
    struct Case {
        const char *name;
        Bill bill;
        QString title;
        QList<Action> actions;
        bool source;
        // No value means that no title for linked records is expected, which is different from an
        // empty title.
        std::optional<QString> records;
        bool upgrade;
    };
    // The three button sets the cases choose from. They are written in display order, since the
    // comparison below is sensitive to it.
    const QList<Action> all { Action::Copy, Action::Refund, Action::Edit, Action::Delete };
    const QList<Action> noRefund { Action::Copy, Action::Edit, Action::Delete };
    const QList<Action> editDelete { Action::Edit, Action::Delete };
    // Replaces the whole extra data, so it has to run before a case adds other links. Called
    // afterwards it would wipe them.
    auto refunded = [&](Bill &b) {
        b.extra = BillExtra();
        b.extra->rfds = ids({ 20 });
    };
    const Case cases[] = {
        { "expense", make(Bill::Spend), S::bill_preview_title(), all, false, std::nullopt, false },
        { "refunded expense", make(Bill::Spend, refunded), S::bill_preview_title(), all, false,
            S::refund_title_records(), false },
        { "transfer", make(Bill::Transfer), S::bill_preview_title(), noRefund, false, std::nullopt, false },
        { "debt receipt", make(Bill::DebtReceive), S::bill_preview_title(), editDelete, false, std::nullopt,
            false },
        { "refund", make(Bill::Refund), S::bill_preview_title_refund(), editDelete, true, std::nullopt,
            false },
        { "reimbursement record", make(Bill::BaoxiaoRecord), S::bill_preview_title_ed_baoxiao(), editDelete,
            true, std::nullopt, false },
        { "reimbursable with records and refunds",
            make(Bill::Baoxiao,
                [&](Bill &b) {
                    // The refund links go in first because that call creates the extra object; the
                    // reimbursement links are then added to the same object, giving a bill with
                    // both kinds and the combined section title.
                    refunded(b);
                    b.extra->bxs = ids({ 30 });
                }),
            S::bill_preview_title(), all, false, S::baoxiao_ed_refund_title_records(), false },
        { "reimbursable with records",
            make(Bill::Baoxiao,
                [&](Bill &b) {
                    // The extra object has to exist before its members are reached through the
                    // arrow, as nothing else creates it in this case.
                    b.extra = BillExtra();
                    b.extra->bxs = ids({ 30 });
                }),
            S::bill_preview_title(), all, false, S::baoxiao_ed_title_records(), false },
        { "income with refund data still titles the section", make(Bill::Income, refunded),
            S::bill_preview_title(), noRefund, false, S::refund_title_records(), false },
        { "a type of a newer version", make(23), S::bill_preview_title(), editDelete, false, std::nullopt,
            true },
        // A folded pack is no bill of its own: nothing to edit or delete.
        { "reimbursement pack", make(Bill::BaoxiaoPack), S::bill_preview_title(), {}, false, std::nullopt,
            false },
    };
    // Each row is built afresh and checked on all five outputs. The trace puts the case name in
    // the failure message, which a bare comparison would lack.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Content content = of(c.bill);
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.actions, c.actions);
        EXPECT_EQ(content.showSourceSection, c.source);
        EXPECT_EQ(content.recordsTitle, c.records);
        EXPECT_EQ(content.needUpgrade, c.upgrade);
    }
}

TEST_F(BillPreviewContentTest, RowsAppearOnlyWhenTheBillHasWhatTheyShow)
{
    struct Case {
        const char *name;
        Bill bill;
        bool signedIn;
        QList<Kind> rows;
    };
    // Fills the optional parts that have a row of their own except the account, which is why the
    // account row is later expected to read as none.
    auto full = [](Bill &b) {
        b.userName = QStringLiteral("amy");
        Tag t;
        t.id = QStringLiteral("t1");
        t.name = QStringLiteral("trip");
        b.tagList = QList<Tag> { t };
        b.images = QStringList { QStringLiteral("k1"), QStringLiteral("k2") };
        b.remark = QStringLiteral("lunch");
        b.category = Category(0);
    };
    // Both fields are needed for the source row: the repeat-task case below sets a platform but no
    // pack and gets no such row. Even with both, a signed-out user doesn't see it.
    auto instalment = [](Bill &b) {
        b.platform = Bill::PlatformInstallment;
        b.packId = 9;
    };
    // The money, account and time rows are present in all of these cases. The category row is too,
    // except for the reimbursement record, which drops it even though a category is set.
    const Case cases[] = {
        { "bare expense", make(Bill::Spend), true,
            { Kind::Money, Kind::Category, Kind::Account, Kind::Time } },
        { "everything", make(Bill::Spend, full), true,
            { Kind::Money, Kind::Category, Kind::Owner, Kind::Account, Kind::Time, Kind::Tags, Kind::Images,
                Kind::Remark } },
        { "record with a category has no category row",
            make(Bill::BaoxiaoRecord, [](Bill &b) { b.category = Category(0); }), true,
            { Kind::Money, Kind::Account, Kind::Time } },
        { "instalment, signed in", make(Bill::Spend, instalment), true,
            { Kind::Money, Kind::Category, Kind::Source, Kind::Account, Kind::Time } },
        { "instalment, signed out: no source row", make(Bill::Spend, instalment), false,
            { Kind::Money, Kind::Category, Kind::Account, Kind::Time } },
        { "repeat task without pack: no source row",
            make(Bill::Spend, [](Bill &b) { b.platform = Bill::PlatformRepeat; }), true,
            { Kind::Money, Kind::Category, Kind::Account, Kind::Time } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kinds(of(c.bill, c.signedIn)), c.rows);
    }

    // Looks inside the rows of the filled bill. The two image keys become a count text for 2,
    // while the single tag becomes a list of one line.
    const Content c = of(make(Bill::Spend, full));
    EXPECT_EQ(c.row(Kind::Images)->value, S::a11y_stat_image_count(2));
    EXPECT_EQ(c.row(Kind::Tags)->lines, QStringList { QStringLiteral("trip") });
    EXPECT_EQ(c.row(Kind::Category)->tap, Content::Tap::CategoryStat);
    EXPECT_EQ(c.row(Kind::Remark)->tap, Content::Tap::CopyRemark);
    EXPECT_EQ(c.row(Kind::Account)->value, S::common_none()) << "no account";
    // Without a category the row stays but changes its form: it takes the type label and loses the
    // arrow.
    const Content bare = of(make(Bill::Spend, [](Bill &b) { b.category.reset(); }));
    EXPECT_EQ(bare.row(Kind::Category)->label, S::str_type());
    EXPECT_FALSE(bare.row(Kind::Category)->arrow);
    // An automatically recorded bill gets a source row without any pack id, but tapping that row
    // does nothing.
    const Content auto_ = of(make(Bill::Spend, [](Bill &b) { b.platform = Bill::PlatformAuto; }));
    EXPECT_EQ(auto_.row(Kind::Source)->value, S::dovane_auto_title());
    EXPECT_EQ(auto_.row(Kind::Source)->tap, Content::Tap::None);
}

TEST_F(BillPreviewContentTest, MoneyRowLabelFlagAndCurrencyTransferRows)
{
    // Copies the flag into the returned callback. A reference would dangle, since the outer call
    // has ended by the time make runs the callback.
    auto flagged = [](qint64 flag) { return [=](Bill &b) { b.setFlag(flag); }; };
    // Flags 1 and 2 have a text each and 3, which is both bits together, has a third text of its
    // own. An unflagged bill has no text at all rather than an empty one.
    EXPECT_EQ(of(make(Bill::Spend, flagged(1))).rows[0].flagText, S::bill_flag_not_count_short());
    EXPECT_EQ(of(make(Bill::Spend, flagged(2))).rows[0].flagText, S::bill_flag_not_budget_short());
    EXPECT_EQ(of(make(Bill::Spend, flagged(3))).rows[0].flagText, S::bill_flag_both());
    EXPECT_EQ(of(make(Bill::Spend)).rows[0].flagText, std::nullopt);

    // The amount's label follows the type: repayment and transfer have their own wording and
    // income uses the general one.
    EXPECT_EQ(of(make(Bill::CreditRepay)).rows[0].label, S::title_pay_money());
    EXPECT_EQ(of(make(Bill::Transfer)).rows[0].label, S::tranfser_money());
    EXPECT_EQ(of(make(Bill::Income)).rows[0].label, S::money());

    // A plain bill shows the helper's lines under the amount.
    const Content plain = Content::build(make(Bill::Spend), money("-100.00", "≈-14.00", { "a", "b" }), true);
    EXPECT_EQ(plain.rows[0].value, QStringLiteral("-100.00"));
    // The currency hint comes first as its own line, then the notes joined by a comma into one
    // line: "a" and "b" become "a, b".
    EXPECT_EQ(plain.rows[0].lines, (QStringList { "≈-14.00", "a, b" }));

    // A cross-currency transfer: stored amount, the conversion line only, then fee and received rows.
    Bill t = make(Bill::Transfer, [](Bill &b) {
        // The figures fit together: an amount of 100 plus a fee of 2 is the 102 that leaves in the
        // source currency, and 14 arrives in the target currency.
        CurrencyExtra c;
        c.srcSymbol = QStringLiteral("CNY");
        c.targetSymbol = QStringLiteral("USD");
        c.srcValue = 102;
        c.targetValue = 14;
        b.setCurrencyExtra(c);
        b.setFeeOrCoupon(2);
        b.money = 100;
    });
    const Content cross = Content::build(t, money("102.00", "=14.00", { "Fee 2.00" }), true);
    EXPECT_EQ(cross.rows[0].label, S::title_transfer_out_amount());
    EXPECT_EQ(cross.rows[0].lines, QStringList { "=14.00" }) << "the notes are left out";
    // Only the first three kinds are compared, since the fee and received rows must directly
    // follow the amount. The rows after them are left to the row test above.
    EXPECT_EQ(kinds(cross).mid(0, 3), (QList<Kind> { Kind::Money, Kind::FeeOrCoupon, Kind::Received }));
    EXPECT_EQ(cross.rows[1].label, S::fee());
    EXPECT_EQ(cross.rows[2].label, S::title_transfer_in_amount());
    // One field holds both a fee and a coupon, told apart by its sign: 2 was labelled as a fee and
    // -3 is labelled as a coupon. The empty total is fine here because only the label of the
    // second row is read.
    t.setFeeOrCoupon(-3);
    EXPECT_EQ(Content::build(t, money(""), true).rows[1].label, S::coupon_short());
}

TEST_F(BillPreviewContentTest, AccountLabelAndLookUpIdsByType)
{
    // Three different ids, so that the expected lists show which field was used and in what order.
    Bill b = make(Bill::Spend, [](Bill &x) {
        x.assetid = 1;
        x.fromid = 2;
        x.targetid = 3;
    });
    struct Case {
        int type;
        QString label;
        QList<qint64> ids;
    };
    // Ordinary types look up all three accounts and interest only its own. The debt types pick
    // two: receiving gives 1 then 3, repaying gives 2 then 1, so the order is part of the result.
    const Case cases[] = {
        { Bill::Spend, S::spend_asset(), { 1, 2, 3 } },
        { Bill::Baoxiao, S::spend_asset(), { 1, 2, 3 } },
        { Bill::InterestExpense, S::spend_asset(), { 1 } },
        { Bill::InterestIncome, S::common_asset(), { 1 } },
        { Bill::Income, S::baoxiao_in_assest(), { 1, 2, 3 } },
        { Bill::BaoxiaoRecord, S::baoxiao_in_assest(), { 1, 2, 3 } },
        { Bill::Transfer, S::common_asset(), { 1, 2, 3 } },
        { Bill::DebtReceive, S::common_asset(), { 1, 3 } },
        { Bill::DebtRepay, S::common_asset(), { 2, 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // The same bill serves all rows with only its type changed, which shows that the ids
        // depend on the type and not on which fields happen to be filled.
        b.type = c.type;
        EXPECT_EQ(Content::accountLabel(c.type), c.label);
        EXPECT_EQ(Content::accountIdsOf(b), c.ids);
    }
}

} // namespace
