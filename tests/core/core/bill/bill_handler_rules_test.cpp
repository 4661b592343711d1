/*
 * Checks what the app decides before a bill is edited or deleted: whether to refuse, which editor
 * to open, and what the delete question says. The rules depend on the bill's owner, its type and
 * the links in its extra data, so no bill needs to be stored. Expected texts come from the same S
 * lookups as the real ones, which keeps the tests independent of the wording. Refusal and editor
 * are two separate questions, and a caller has to ask for the refusal first.
 */
#include "core/bill/bill_handler_rules.h"

#include "../snyc/sync_fixture.h"
#include "generated/l10n/s.h"

#include <functional>

namespace {

class BillHandlerRulesTest : public SyncFixture {
protected:
    // The extra step runs last, so it can replace anything set before it, the owner included.
    // Without one, the bill keeps the owner that the base fixture gives it.
    Bill make(int type, const std::function<void(Bill &)> &more = {}) const
    {
        Bill b = bill(7);
        b.type = type;
        if (more)
            more(b);
        return b;
    }
    // Each id gets the amount 1. The rules tested here go by which ids are present and how many.
    static IdAmounts ids(std::initializer_list<qint64> list)
    {
        IdAmounts a;
        for (qint64 id : list)
            a.set(id, 1);
        return a;
    }
};

TEST_F(BillHandlerRulesTest, EditIsRefusedByTheFirstRuleThatMatches)
{
    using Editor = BillHandlerRules::Editor;
    struct Case {
        const char *name;
        Bill bill;
        // No value means that editing is allowed.
        std::optional<QString> refusal;
        Editor editor;
    };
    // The cases also fix the order of the rules: another user's reimbursement record gets the
    // owner message, not the one for records. The old form, marked by baoxiaoed, blocks editing,
    // while record ids in bxs do not. An unknown type such as 23 is not refused but has no editor,
    // so nothing opens.
    const Case cases[] = {
        { "expense", make(Bill::Spend), std::nullopt, Editor::SubmitBill },
        { "transfer", make(Bill::Transfer), std::nullopt, Editor::SubmitBill },
        { "someone else's expense", make(Bill::Spend, [](Bill &b) { b.userid = QStringLiteral("other"); }),
            S::error_can_not_option_other_bill(), Editor::SubmitBill },
        { "someone else's record: the owner rule comes first",
            make(Bill::BaoxiaoRecord, [](Bill &b) { b.userid = QStringLiteral("other"); }),
            S::error_can_not_option_other_bill(), Editor::None },
        { "reimbursement record", make(Bill::BaoxiaoRecord), S::error_can_not_delete_ed_baoxiao(),
            Editor::None },
        { "reimbursed in the old form",
            make(Bill::Baoxiao,
                [](Bill &b) {
                    b.extra = BillExtra();
                    b.extra->baoxiaoed = 1;
                }),
            BillHandlerRules::oldBaoxiaoRefusal(), Editor::SubmitBill },
        { "reimbursed in the record form",
            make(Bill::Baoxiao,
                [](Bill &b) {
                    b.extra = BillExtra();
                    b.extra->bxs = ids({ 30 });
                }),
            std::nullopt, Editor::SubmitBill },
        { "debt receipt", make(Bill::DebtReceive), S::zhaiwu_can_not_edit(), Editor::None },
        { "debt repayment", make(Bill::DebtRepay), S::zhaiwu_can_not_edit(), Editor::None },
        { "interest expense", make(Bill::InterestExpense), S::zhaiwu_can_not_edit(), Editor::None },
        { "interest income", make(Bill::InterestIncome), S::zhaiwu_can_not_edit(), Editor::None },
        { "borrowing", make(Bill::DebtBorrow), std::nullopt, Editor::AppendDebt },
        { "lending", make(Bill::DebtLend), std::nullopt, Editor::AppendDebt },
        { "refund", make(Bill::Refund), std::nullopt, Editor::EditRefund },
        { "reimbursement pack: allowed, nothing opens", make(Bill::BaoxiaoPack), std::nullopt, Editor::None },
        { "a type of a newer version", make(23), std::nullopt, Editor::None },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both are checked for each case, because editorFor() sees only the type. It still names
        // SubmitBill for an expense that beforeEdit() refuses.
        EXPECT_EQ(BillHandlerRules::beforeEdit(c.bill), c.refusal);
        EXPECT_EQ(BillHandlerRules::editorFor(c.bill.type), c.editor);
    }
}

TEST_F(BillHandlerRulesTest, DeleteAsksWithTheCountOfWhatGoesWithTheBill)
{
    const QString prefix = S::delete_bill_msg_with_refund_prefix();
    struct Case {
        const char *name;
        Bill bill;
        QString message;
    };
    // The number in the question comes from the linked ids. Two ids in rfds give 2, and the older
    // refundid field counts as 1. When a bill has both kinds of link, bxs wins: one refund and
    // three records give 3, not 4. The old reimbursed form is still asked about as a
    // reimbursement, with a count of 0.
    const Case cases[] = {
        { "plain", make(Bill::Spend), S::delete_bill_msg() },
        { "two refunds",
            make(Bill::Spend,
                [&](Bill &b) {
                    b.extra = BillExtra();
                    b.extra->rfds = ids({ 20, 21 });
                }),
            prefix + " 2 " + S::delete_bill_msg_with_refund_suffix() },
        { "old single refund",
            make(Bill::Spend,
                [&](Bill &b) {
                    b.extra = BillExtra();
                    b.extra->refundid = 20;
                    b.extra->refundv = 3;
                }),
            prefix + " 1 " + S::delete_bill_msg_with_refund_suffix() },
        { "reimbursed and refunded: only the records are named",
            make(Bill::Baoxiao,
                [&](Bill &b) {
                    b.extra = BillExtra();
                    b.extra->rfds = ids({ 20 });
                    b.extra->bxs = ids({ 30, 31, 32 });
                }),
            prefix + " 3 " + S::delete_bill_msg_with_baoxiao_suffix() },
        { "reimbursed in the old form has no record ids",
            make(Bill::Baoxiao,
                [&](Bill &b) {
                    b.extra = BillExtra();
                    b.extra->baoxiaoed = 1;
                }),
            prefix + " 0 " + S::delete_bill_msg_with_baoxiao_suffix() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BillHandlerRules::deleteMessage(c.bill), c.message);
    }
    // For deleting, the test covers the owner rule: the user's own expense passes, and the same
    // expense under another user id is refused.
    EXPECT_EQ(BillHandlerRules::beforeDelete(make(Bill::Spend)), std::nullopt);
    EXPECT_EQ(
        BillHandlerRules::beforeDelete(make(Bill::Spend, [](Bill &b) { b.userid = QStringLiteral("x"); })),
        S::error_can_not_option_other_bill());
}

} // namespace
