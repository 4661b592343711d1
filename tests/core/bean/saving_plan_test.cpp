/*
 * Checks how savings plans and their transactions turn into JSON and back. A fixed plan goes
 * through two writers, toJson with the rule as a map and toDbJson with the rule as JSON text, and
 * fromJson has to accept either form. Bad input ends in one of two ways: an unusable mode or rule
 * gives an empty result, while a missing name or createtime throws JsonFormatError.
 */
#include "bean/saving_plan.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

// Sets no remark, which the writer has to emit as null, and leaves transactions and savedAmount
// for the caller to fill.
SavingPlan travelPlan()
{
    SavingPlan p;
    p.planid = QStringLiteral("p1");
    p.userid = QStringLiteral("u1");
    p.icon = QStringLiteral("✈️");
    p.name = QStringLiteral("旅行");
    p.color = QStringLiteral("FF326BEB");
    p.createtime = 1700000000;
    p.updateTime = 1700000100;
    p.sort = 2;
    p.currency = QStringLiteral("JPY");
    p.mode = SavingsMode::fixedAmount36;
    p.rule = j(R"({"amount":100.0,"start":1700000000,"period":36,"frequency":"month"})");
    p.status = 1;
    return p;
}

TEST(SavingPlanWriter, KeyOrderAndRuleForms)
{
    SavingPlan p = travelPlan();
    SavingTransaction t;
    t.transid = QStringLiteral("t1");
    p.transactions << t; // read only: never written
    p.savedAmount = 300;
    // Comparing text rather than Json values pins the key order and the number form, so the rule's
    // amount must stay 100.0. Neither transactions nor savedAmount may appear, although both were
    // set above.
    EXPECT_EQ(p.toJson().dump(),
        R"({"planid":"p1","userid":"u1","name":"旅行","mode":"fixedAmount36",)"
        R"("rule":{"amount":100.0,"start":1700000000,"period":36,"frequency":"month"},"currency":"JPY",)"
        R"("remark":null,"icon":"✈️","color":"FF326BEB","status":1,"createtime":1700000000,)"
        R"("updatetime":1700000100,"sort":2})");
    // In the database form the rule is one JSON string, so a map here would fail the comparison.
    EXPECT_EQ(p.toDbJson()["rule"], Json(p.rule.dump()));
}

TEST(SavingPlanReader, RoundTripsThroughBothForms)
{
    const SavingPlan p = travelPlan();
    for (const Json &form : { p.toJson(), p.toDbJson() }) {
        // Dumping and parsing first makes the reader work on real text, not on values still in
        // memory.
        const auto back = SavingPlan::fromJson(Json::parse(form.dump()));
        ASSERT_TRUE(back) << form.dump();
        EXPECT_EQ(back->toJson(), p.toJson());
        EXPECT_EQ(back->toDbJson(), p.toDbJson());
    }
}

TEST(SavingPlanReader, ModeAndRuleDecideWhetherThereIsAPlan)
{
    struct Case {
        const char *what;
        const char *mode;
        Json rule;
        bool read;
    };
    // A rule counts when it is a map or text that parses to one, and the mode must match a known
    // name, case included.
    const Case cases[] = {
        { "rule as a map", "custom", j(R"({"total":500})"), true },
        { "rule as JSON text", "custom", Json(R"({"total":500})"), true },
        { "rule an empty list", "custom", Json::array(), false },
        { "rule null", "custom", Json(nullptr), false },
        { "rule not a map", "custom", Json(5), false },
        { "rule text that is no JSON", "custom", Json("{bad"), false },
        { "unknown mode", "monthly", j(R"({"total":500})"), false },
        { "mode names match exactly", "Custom", j(R"({"total":500})"), false },
    };
    for (const Case &c : cases) {
        Json map = j(R"({"name":"x","createtime":1})");
        map["mode"] = c.mode;
        map["rule"] = c.rule;
        EXPECT_EQ(SavingPlan::fromJson(map).has_value(), c.read) << c.what;
    }
    EXPECT_FALSE(SavingPlan::fromJson(Json(nullptr)));
}

TEST(SavingPlanReader, DefaultsTransactionsAndRequiredKeys)
{
    const auto p
        = SavingPlan::fromJson(j(R"({"name":"x","createtime":1,"mode":"random","rule":{"min":1,"max":9},
        "transactions":[{"transid":"t1","planid":"p","userid":"u","amount":"12.5","time":5},null,
                        {"planid":"p","userid":"u","time":6}]})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->planid, QString());
    EXPECT_EQ(p->status, 1);
    EXPECT_EQ(p->sort, 0);
    EXPECT_EQ(p->updateTime, 0);
    ASSERT_EQ(p->transactions.size(), 2); // the null item is dropped
    // The amount arrives as the text "12.5" and is still read as a number.
    EXPECT_EQ(p->transactions[0].amount, 12.5);
    EXPECT_TRUE(p->transactions[0].hasRecord());
    // This item has neither transid nor amount; it is kept in the list but counts as having no
    // record.
    EXPECT_FALSE(p->transactions[1].hasRecord());

    EXPECT_THROW(SavingPlan::fromJson(j(R"({"createtime":1,"mode":"random","rule":{}})")), JsonFormatError);
    EXPECT_THROW(SavingPlan::fromJson(j(R"({"name":"x","mode":"random","rule":{}})")), JsonFormatError);
}

TEST(SavingTransaction, WriterAndReader)
{
    SavingTransaction t;
    t.transid = QStringLiteral("t1");
    t.planid = QStringLiteral("p1");
    t.userid = QStringLiteral("u1");
    t.amount = 100;
    t.time = 1700000000;
    // Above 2 to the power 53, so a detour through double would change the last digits.
    t.billid = 1734567890123456789LL;
    const Json map = t.toJson();
    EXPECT_EQ(map.dump(),
        R"({"transid":"t1","planid":"p1","userid":"u1","amount":100.0,"time":1700000000,)"
        R"("remark":null,"billid":1734567890123456789})");
    const auto back = SavingTransaction::fromJson(Json::parse(map.dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), map);
    EXPECT_FALSE(SavingTransaction::fromJson(Json(nullptr)));
    // Text that is no number gives 0.0 instead of failing the whole transaction.
    EXPECT_EQ(
        SavingTransaction::fromJson(j(R"({"planid":"p","userid":"u","time":1,"amount":"abc"})"))->amount,
        0.0);
}

TEST(SavingsMode, NamesRoundTrip)
{
    // A new mode has to be added to this list by hand, or its name goes untested.
    for (SavingsMode m : { SavingsMode::fixedAmount, SavingsMode::fixedAmount36, SavingsMode::fixedAmount12,
             SavingsMode::daily365, SavingsMode::weekly52, SavingsMode::reverseWeekly52, SavingsMode::random,
             SavingsMode::custom })
        EXPECT_EQ(savingsModeByName(savingsModeName(m)), m) << savingsModeName(m).toStdString();
}

} // namespace
