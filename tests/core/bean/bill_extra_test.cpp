/*
 * Checks the extra data attached to a bill and the amounts a bill derives from it: fees and
 * coupons, foreign currency, refunds, reimbursements, flags and tags. The first tests pin the JSON
 * form, including which keys are left out when a value means none. The later ones build a bill
 * from such JSON through a small helper and ask it for totals, where refunds and reimbursements
 * each exist in an old single form and a newer map form. Expected sums are compared exactly, so
 * they also pin the rounding of the additions.
 */
#include "common/records/bill.h"
#include "support/json_text.h"

#include "record_env.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class BillExtraTest : public RecordEnv { };

TEST_F(BillExtraTest, NewExtraWritesOnlyTheDefaults)
{
    // These five keys are written even at their defaults; tags appears as null, whereas the other
    // optional keys are left out altogether.
    EXPECT_EQ(BillExtra().toJson().dump(),
        R"({"baoxiaoed":0,"baoxiaotime":0,"baoxiaov":-1.0,"transfee":0.0,"tags":null})");
}

TEST_F(BillExtraTest, ReadingDefaultsOfAbsentKeys)
{
    const BillExtra e = BillExtra::fromJson(j("{}"));
    EXPECT_EQ(e.bxsid, 0);
    EXPECT_EQ(e.refundsid, -1);
    EXPECT_EQ(e.refundid, -1);
    // With neither refund key present the amount reads as 0, not as unset; the next case shows
    // when it is unset.
    EXPECT_EQ(e.refundv, 0.0);
    EXPECT_EQ(e.baoxiaov, -1);
    EXPECT_FALSE(e.rfds);
    EXPECT_FALSE(e.curr);
    EXPECT_FALSE(e.tagIDs);

    // An id without an amount is an incomplete old refund. The id is kept in memory, but the bill
    // does not count as refunded and neither key is written back.
    const BillExtra noAmount = BillExtra::fromJson(j(R"({"refundid":7})"));
    EXPECT_EQ(noAmount.refundid, 7);
    EXPECT_FALSE(noAmount.refundv);
    EXPECT_FALSE(noAmount.hasRefunded());
    EXPECT_TRUE(noAmount.getRefundBillIds().isEmpty());
    const Json out = noAmount.toJson();
    EXPECT_FALSE(out.contains("refundid"));
    EXPECT_FALSE(out.contains("refundv"));
}

TEST_F(BillExtraTest, TolerantNumbersAndIdKeys)
{
    // Numbers given as text are accepted for these fields, including the 19-digit id, which must
    // not pass through a double. Entries of tags that are not text are skipped, so "a", 5, "b"
    // leaves two ids.
    const BillExtra e = BillExtra::fromJson(j(R"({"baoxiaoed":"1","baoxiaov":"12.5","transfee":"-3",
        "flag":"3","bxsid":"1734567890123456789","rfds":{"12":3.5,"012":9,"x":1},"bxs":[],"tags":["a",5,"b"]})"));
    EXPECT_EQ(e.baoxiaoed, 1);
    EXPECT_EQ(e.baoxiaov, 12.5);
    EXPECT_EQ(e.transfee, -3);
    EXPECT_EQ(e.flag, 3);
    EXPECT_EQ(e.bxsid, 1734567890123456789LL);
    ASSERT_TRUE(e.rfds);
    // "012" is 12 again (first wins); "x" is no integer and reads as 0.
    EXPECT_EQ(e.rfds->items(), (QList<QPair<qint64, double>> { { 12, 3.5 }, { 0, 1.0 } }));
    EXPECT_FALSE(e.bxs) << "an empty list in place of the map is none";
    EXPECT_EQ(e.tagIDs, (QStringList { "a", "b" }));
}

TEST_F(BillExtraTest, BadValuesFail)
{
    // Tolerance has limits: amounts inside the maps and the old refund amount must be real
    // numbers, so "3" and "2" as text fail here although "12.5" is fine for baoxiaov.
    for (const char *text :
        { R"({"rfds":{"1":"3"}})", R"({"bxs":{"1":null}})", R"({"curr":5})", R"({"curr":{"ss":1}})",
            R"({"refundid":1,"refundv":"2"})", R"({"transfee":[]})", R"({"rfds":[1]})" })
        EXPECT_THROW(BillExtra::fromJson(j(text)), JsonFormatError) << text;
}

TEST_F(BillExtraTest, WriterOrderAndConditionalKeys)
{
    // Fields are set in a different order from the one expected, because the writer alone decides
    // the key order.
    BillExtra e;
    e.flag = 3;
    CurrencyExtra c;
    c.srcSymbol = "USD";
    c.srcValue = 1;
    e.curr = c;
    IdAmounts r;
    r.set(12, 3.5);
    e.rfds = r;
    e.refundid = 7;
    e.refundv = 12.5;
    e.refundsid = 8;
    IdAmounts b;
    // The id becomes a JSON object key, so it is written as text and keeps its 19 digits exactly.
    b.set(1734567890123456789LL, 2);
    e.bxs = b;
    e.bxsid = 9;
    e.tagIDs = QStringList { "t" };
    EXPECT_EQ(e.toJson().dump(),
        R"({"baoxiaoed":0,"baoxiaotime":0,"baoxiaov":-1.0,"transfee":0.0,)"
        R"("curr":{"ss":"USD","sv":1.0,"ts":null,"tv":0.0,"bs":null,"bv":0.0},"rfds":{"12":3.5},)"
        R"("refundid":7,"refundv":12.5,"refundsid":8,"flag":3,"bxs":{"1734567890123456789":2.0},)"
        R"("bxsid":9,"tags":["t"]})");
    const BillExtra back = BillExtra::fromJson(e.toJson());
    EXPECT_EQ(back, e);
    EXPECT_EQ(back.rfds->keys(), QList<qint64> { 12 });

    // Empty containers and link ids of 0 mean none, so they leave no trace and the output equals
    // that of a new extra.
    BillExtra empty;
    empty.rfds = IdAmounts();
    empty.tagIDs = QStringList();
    empty.bxsid = 0;
    empty.refundsid = 0;
    EXPECT_EQ(empty.toJson().dump(), BillExtra().toJson().dump());
}

TEST_F(BillExtraTest, RefundForms)
{
    // When the old pair and the newer map are both present, the old pair wins: one refund, id 7,
    // for 12.5, and the map's 20 and 21 are ignored.
    const BillExtra both = BillExtra::fromJson(j(R"({"refundid":7,"refundv":12.5,"rfds":{"20":1,"21":2}})"));
    EXPECT_TRUE(both.hasRefunded());
    EXPECT_EQ(both.getRefundBillIds(), QList<qint64> { 7 });
    EXPECT_EQ(both.getRefundCount(), 1);
    EXPECT_EQ(both.getTotalRefundMoney(), 12.5);

    const BillExtra current = BillExtra::fromJson(j(R"({"rfds":{"20":0.1,"21":0.2}})"));
    EXPECT_EQ(current.getRefundBillIds(), (QList<qint64> { 20, 21 }));
    EXPECT_EQ(current.getRefundCount(), 2);
    // Plain double addition of 0.1 and 0.2 gives 0.30000000000000004, so this exact comparison
    // passes only if the sum is rounded.
    EXPECT_EQ(current.getTotalRefundMoney(), 0.3) << "added with rounding";

    const BillExtra none;
    EXPECT_FALSE(none.hasRefunded());
    EXPECT_EQ(none.getRefundCount(), 0);
    EXPECT_EQ(none.getTotalRefundMoney(), 0);
}

// Builds a bill whose extra goes through the JSON reader; a null pointer leaves the bill without
// any extra, which differs from passing "{}".
Bill billOf(int type, double money, const char *extra)
{
    Bill b;
    b.id = 1;
    b.type = type;
    b.money = money;
    if (extra)
        b.extra = BillExtra::fromJson(j(extra));
    return b;
}

TEST_F(BillExtraTest, TotalAsEnteredWithFeeOrCoupon)
{
    // Coupon and fee both add their size to the stored amount: 95 with -5 or with 5 gives 100.
    EXPECT_EQ(billOf(0, 95, R"({"transfee":-5})").getBillTotalMoney(), 100);
    EXPECT_EQ(billOf(0, 95, R"({"transfee":5})").getBillTotalMoney(), 100);
    EXPECT_EQ(billOf(0, 95, nullptr).getBillTotalMoney(), 95);
    // With a currency present the source value is already the amount as entered, so it is returned
    // as it is and the fee is not added to it.
    EXPECT_EQ(billOf(0, 95, R"({"transfee":5,"curr":{"ss":"USD","sv":105}})").getBillTotalMoney(), 105);
}

// One bill in three currencies, shared by two tests. The source value 105 includes the fee of 5;
// the target 780 and base 720 are taken as they stand.
const char *kForeign
    = R"({"transfee":5,"curr":{"ss":"USD","sv":105,"ts":"HKD","tv":780,"bs":"CNY","bv":720}})";

TEST_F(BillExtraTest, AmountInACurrency)
{
    const Bill b = billOf(0, 100, kForeign);
    struct Case {
        std::optional<QString> code;
        std::optional<double> value;
    } cases[]
        = { { "USD", 100 }, { "HKD", 780 }, { "CNY", 720 }, { "EUR", std::nullopt }, { std::nullopt, 720 } };
    for (const auto &c : cases)
        EXPECT_EQ(Bill::getValueFromCurrency(c.code, b.extra), c.value)
            << c.code.value_or("base").toStdString();
    // No amount exists in EUR, so the bill's own money, 100, is the fallback.
    EXPECT_EQ(b.getMoneyInBase(QString("EUR")), 100);
    // Without an argument the configured base currency is used; once that is HKD, the target value
    // 780 matches.
    setBase(QStringLiteral("HKD"));
    EXPECT_EQ(b.getMoneyInBase(), 780);

    const Bill coupon = billOf(0, 95, R"({"transfee":-5,"curr":{"ss":"USD","sv":100.01}})");
    // The size of the coupon is subtracted whatever its sign: 100.01 - 5 = 95.01.
    EXPECT_EQ(Bill::getValueFromCurrency(QString("USD"), coupon.extra), 95.01);
    EXPECT_FALSE(Bill::getValueFromCurrency(QString("USD"), billOf(0, 1, "{}").extra));
    EXPECT_FALSE(Bill::getValueFromCurrency(QString("USD"), std::nullopt));
}

TEST_F(BillExtraTest, FeeForStatistics)
{
    const Bill b = billOf(0, 100, kForeign);
    // The fee is entered in the source currency, so it is scaled by base value over source value:
    // 5 * 720 / 105, about 34.29.
    EXPECT_EQ(b.getTransFeeStat(QString("CNY")), 5 * (720.0 / 105.0));
    EXPECT_EQ(b.getTransFeeStat(QString("USD")), 5);
    EXPECT_EQ(b.getTransFeeStat(std::nullopt), 5);
    EXPECT_EQ(billOf(0, 1, R"({"transfee":-2})").getTransFeeStat(QString("CNY")), -2);
    // A source value of 0 would make the rate a division by zero, so the fee stays unconverted at
    // 2. The next case has no base value and ends the same way.
    EXPECT_EQ(billOf(0, 1, R"({"transfee":2,"curr":{"ss":"USD","sv":0,"bs":"CNY","bv":5}})")
                  .getTransFeeStat(QString("CNY")),
        2);
    EXPECT_EQ(
        billOf(0, 1, R"({"transfee":2,"curr":{"ss":"USD","sv":5}})").getTransFeeStat(QString("CNY")), 2);
    EXPECT_EQ(billOf(0, 1, nullptr).getTransFeeStat(QString("CNY")), 0);
}

TEST_F(BillExtraTest, FlagsAndSetters)
{
    struct Case {
        qint64 flag;
        bool notCount, notBudget;
    } cases[] = { { 0, false, false }, { 1, true, false }, { 2, false, true }, { 3, true, true } };
    // The flag is a bit set: bit 1 takes the bill out of the count and bit 2 out of the budget, so
    // 3 does both.
    for (const auto &c : cases) {
        Bill b;
        b.setFlag(c.flag);
        EXPECT_EQ(b.isNotCount(), c.notCount) << c.flag;
        EXPECT_EQ(b.isNotBudget(), c.notBudget) << c.flag;
        // Even a flag of 0 leaves the bill with an extra, but the key is written only when the
        // flag is not 0.
        EXPECT_EQ(b.extra->toJson().contains("flag"), c.flag != 0);
    }
    Bill none;
    EXPECT_FALSE(none.isNotCount());
    none.setCurrencyExtra(std::nullopt);
    EXPECT_FALSE(none.extra) << "removing the currency creates no extra";
    // Setting a real value creates the extra on demand, unlike removing something that was not
    // there.
    none.setFeeOrCoupon(-5);
    ASSERT_TRUE(none.extra);
    EXPECT_EQ(none.extra->transfee, -5);
    CurrencyExtra c;
    c.srcSymbol = "USD";
    none.setCurrencyExtra(c);
    EXPECT_EQ(none.getCurrencyExtra(), c);
    none.setCurrencyExtra(std::nullopt);
    EXPECT_FALSE(none.getCurrencyExtra());
}

TEST_F(BillExtraTest, TagListKeepsIdsInTheExtra)
{
    Bill b;
    Tag a, c;
    a.id = "a";
    c.id = "c";
    // The setter fills two places that must agree: the tags on the bill and their ids in the
    // extra, both in the order given.
    b.setTagList(QList<Tag> { c, a });
    EXPECT_EQ(b.extra->tagIDs, (QStringList { "c", "a" }));
    EXPECT_EQ(b.tagList->size(), 2);
    // An empty list clears both places but keeps the extra object itself.
    b.setTagList(QList<Tag> {});
    EXPECT_FALSE(b.extra->tagIDs);
    EXPECT_FALSE(b.tagList);
    Bill none;
    none.setTagList(std::nullopt);
    EXPECT_FALSE(none.extra);
}

Bill sub(qint64 id, int type, double money)
{
    Bill b;
    b.id = id;
    b.type = type;
    b.money = money;
    return b;
}

TEST_F(BillExtraTest, RefundsAndReimbursementsOfABill)
{
    // The maps in the extra hold ids and amounts, while the loaded sub-bills below hold the
    // records themselves. The ids match in both, as the statistics work with the loaded bills.
    Bill b = billOf(5, 100, R"({"rfds":{"20":10.1,"21":0.2},"bxs":{"30":40}})");
    b.refundBills = QList<Bill> { sub(20, 20, 10.1), sub(21, 20, 0.2) };
    b.baoxiaoBills = QList<Bill> { sub(30, 21, 40) };
    EXPECT_TRUE(b.canRefund());
    EXPECT_TRUE(b.hasRefunded());
    EXPECT_EQ(b.getTotalRefundMoneyStat(), 10.3);
    EXPECT_TRUE(b.hasBaoxiaoEdV2());
    EXPECT_TRUE(b.hasBaoxiaoedCompat());
    EXPECT_EQ(b.getBaoXiaoedMoneyCompat(), 40);
    EXPECT_EQ(b.getBaoXiaoedMoneyStat(std::nullopt), 40);
    // What remains after refunds and reimbursement: 100 - 10.3 - 40 = 49.7.
    EXPECT_EQ(b.getRealMoney(), 49.7);
    // Both kinds of link count: 21 is a refund and 30 a reimbursement, while 31 is in neither map.
    EXPECT_TRUE(b.isSubBill(21));
    EXPECT_TRUE(b.isSubBill(30));
    EXPECT_FALSE(b.isSubBill(31));

    // Undoing the reimbursement must drop the ids and the amount for statistics together, although
    // baoxiaoBills was filled by hand above.
    b.markUnBaoxiao();
    EXPECT_FALSE(b.extra->toJson().contains("bxs"));
    EXPECT_FALSE(b.hasBaoxiaoedCompat());
    EXPECT_EQ(b.getBaoXiaoedMoneyStat(std::nullopt), 0);

    // The old refund form counts for the total but not for the statistics.
    Bill old = billOf(0, 50, R"({"refundid":7,"refundv":12.5})");
    old.refundBills = QList<Bill> { sub(7, 20, 12.5) };
    EXPECT_EQ(old.getTotalRefundMoney(), 12.5);
    EXPECT_EQ(old.getTotalRefundMoneyStat(), 0);
    EXPECT_FALSE(billOf(2, 1, nullptr).canRefund());
}

TEST_F(BillExtraTest, OldReimbursementForm)
{
    // In the old form a value of -1 stands for the whole amount, here 80, while 0 is a real amount
    // of nothing.
    const Bill whole = billOf(5, 80, R"({"baoxiaoed":1,"baoxiaov":-1})");
    EXPECT_TRUE(whole.hasBaoxiaoedOld());
    EXPECT_EQ(whole.getBaoXiaoedMoneyCompat(), 80);
    Bill part = billOf(5, 80, R"({"baoxiaoed":1,"baoxiaov":0})");
    part.targetid = 6;
    EXPECT_EQ(part.getBaoXiaoedMoneyCompat(), 0);
    EXPECT_EQ(part.getBaoxiaoAssetIdOld(), 6);
    // The old mark is honoured only on type 5; on another type it is ignored and the account id
    // reads as -1.
    const Bill notFive = billOf(0, 80, R"({"baoxiaoed":1})");
    EXPECT_FALSE(notFive.hasBaoxiaoedOld());
    EXPECT_EQ(notFive.getBaoxiaoAssetIdOld(), -1);
    EXPECT_EQ(notFive.getBaoXiaoedMoneyCompat(), 0);
}

TEST_F(BillExtraTest, RealMoneyInTheSourceCurrency)
{
    // The amounts differ on purpose: 90 comes from the source values, 100 - 10. Using money would
    // give 583.2, and using the map's 1 would give 99.
    Bill b = billOf(0, 648, R"({"curr":{"ss":"USD","sv":100,"ts":"CNY","tv":648},"rfds":{"20":1}})");
    Bill refund = billOf(20, 64.8, R"({"curr":{"ss":"USD","sv":10,"ts":"CNY","tv":64.8}})");
    refund.id = 20;
    b.refundBills = QList<Bill> { refund };
    EXPECT_EQ(b.getRealMoney(), 90);
}

TEST_F(BillExtraTest, PackTakesRecordsAmountsAndCurrency)
{
    Bill pack;
    pack.type = Bill::BaoxiaoPack;
    // The first record has no currency, so the pack has none either, but its 0.1 still goes into
    // the total.
    pack.addPackBill(billOf(21, 0.1, nullptr));
    EXPECT_FALSE(pack.getCurrencyExtra());
    pack.addPackBill(billOf(21, 10, R"({"curr":{"ss":"USD","sv":1.1,"bs":"CNY","bv":10}})"));
    ASSERT_TRUE(pack.getCurrencyExtra());
    EXPECT_EQ(pack.getCurrencyExtra()->srcValue, 1.1);
    // The source values add up with rounding: 1.1 + 2.2 must be exactly 3.3, where plain doubles
    // give 3.3000000000000003. The money of all three records makes 30.1.
    pack.addPackBill(billOf(21, 20, R"({"curr":{"ss":"USD","sv":2.2,"bs":"CNY","bv":20}})"));
    EXPECT_EQ(pack.getCurrencyExtra()->srcValue, 3.3);
    EXPECT_EQ(pack.money, 30.1);
    EXPECT_EQ(pack.packBills->size(), 3);
}

TEST_F(BillExtraTest, SubBillSums)
{
    // No list and an empty list both sum to 0; otherwise negative amounts reduce the sum, as in
    // 0.1 + 0.2 - 0.05.
    EXPECT_EQ(Bill::getSubBillsMoneyStat(std::nullopt, std::nullopt), 0);
    EXPECT_EQ(Bill::getSubBillsMoneyStat(QList<Bill> {}, std::nullopt), 0);
    EXPECT_EQ(Bill::getSubBillsMoneyStat(
                  QList<Bill> { sub(1, 20, 0.1), sub(2, 20, 0.2), sub(3, 20, -0.05) }, std::nullopt),
        0.25);
}

TEST_F(BillExtraTest, StaticReadersForward)
{
    EXPECT_EQ(BillExtra::parseAsInt(Json("12")), 12);
    // Text that is not a whole number gives the fallback, 4, and is not cut down to 12.
    EXPECT_EQ(BillExtra::parseAsInt(Json("12.5"), 4), 4);
    EXPECT_EQ(BillExtra::parseAsDouble(Json("1.5")), 1.5);
    EXPECT_EQ(BillExtra::parseAsDouble(Json(nullptr), 3), 3);
    EXPECT_FALSE(BillExtra::parseJsonImages(j("{}")));
    EXPECT_EQ(BillExtra::parseJsonTags(j(R"({"tags":["a"]})")), QStringList { "a" });
}

} // namespace
