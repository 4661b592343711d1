/*
 * Checks how an installment plan is read and written and how much it adds to the debt. A plan has
 * two written forms: the server map nests the details as an object, while the database row holds
 * them as JSON text, and one reader, fromJson, accepts both. The three builders at the top supply
 * a full plan, one without details and a new one for the round trips. The later tests cover absent
 * keys, tolerated and refused values, and the rules for counting principal and fee.
 */
#include "common/records/installment.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

// Leaves type and inCount at the constructor's 1. The long ids lie above 2^53, so any detour
// through a double would show as changed digits.
Installment runningPlan()
{
    Installment p;
    p.dataId = 1734567890123456789LL;
    p.name = QStringLiteral("iPhone");
    p.userid = QStringLiteral("u1");
    p.assetid = 1734567890123456790LL;
    p.startInSec = 1735660800;
    p.createInSec = 1735600000;
    p.updateInSec = 1735700000;
    p.totalCount = 12;
    p.count = 3;
    p.totalMoney = 5999.0;
    p.totalFee = 215.96;
    p.money = 4499.25;
    p.fee = 161.97;
    p.packId = 1734567890123456791LL;
    InstallmentData d;
    d.cateid = 42;
    d.remark = QStringLiteral("分期");
    d.images = QStringList({ "img/a.jpg", "img/b.jpg" });
    d.feetype = QStringLiteral("ave");
    d.lefttype = QStringLiteral("rndf");
    d.category = Category::fromJson(j(R"({"id":42,"name":"Digital","type":0,"bookid":7})"));
    d.asset = QStringLiteral("CMB card");
    d.billflag = 3;
    d.feeincount = 1;
    d.prepay = 0;
    d.tagIds = QStringList({ "t1", "t2" });
    Tag shown;
    shown.id = QStringLiteral("t1");
    shown.name = QStringLiteral("work");
    d.tagList = QList<Tag> { shown }; // display only: the writers leave it out
    p.data = d;
    return p;
}

// A plan without details and with an inCount of 0, which must stay distinct from an unset one.
Installment bare()
{
    Installment p;
    p.status = Installment::statusError;
    p.inCount = 0;
    p.money = -0.5;
    return p;
}

// Gives the plan an empty image list, because an unset list reads back as an empty one and the
// plan would not return unchanged.
Installment fresh()
{
    Installment p = Installment::newInstance();
    p.data->images = QStringList();
    return p;
}

TEST(InstallmentRoundTrip, ServerMapAndRow)
{
    for (const Installment &p : { runningPlan(), bare(), fresh() }) {
        const Json server = p.toJson();
        const Json row = p.toDbJson();
        // The written maps are compared and not the records, since tagList is never written and
        // could not come back.
        EXPECT_EQ(Installment::fromJson(Json::parse(server.dump())).toJson(), server);
        EXPECT_EQ(Installment::fromJson(Json::parse(row.dump())).toDbJson(), row);
        // Crosses the forms: a plan read from a row has to produce the same server map as the
        // original.
        EXPECT_EQ(Installment::fromJson(row).toJson(), server);
    }
    // No image list reads back as an empty one: both mean no images.
    const Installment back = Installment::fromJson(Installment::newInstance().toDbJson());
    ASSERT_TRUE(back.data);
    EXPECT_EQ(back.data->images, QStringList());
}

TEST(InstallmentWriter, KeyOrderAndForms)
{
    const Installment p = runningPlan();
    const Json server = p.toJson();
    QStringList keys;
    for (auto it = server.begin(); it != server.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The order counts here as well, so moving a key in the writer fails the test.
    EXPECT_EQ(keys,
        QStringList({ "id", "name", "userid", "assetid", "type", "starttime", "updatetime", "createtime",
            "totalcount", "count", "totalmoney", "totalfee", "money", "fee", "status", "packid", "incount",
            "data" }));
    EXPECT_EQ(server["id"].dump(), "1734567890123456789");
    // A whole amount keeps its decimal point, so it is still written as a floating-point number.
    EXPECT_EQ(server["totalmoney"].dump(), "5999.0");
    // Inside the details the category is itself JSON text, even in the server map. Its parentid of
    // -1 and its editable and level of 1 were not in the source map of runningPlan, so they are
    // defaults filled in by the category reader.
    EXPECT_EQ(server["data"].dump(),
        R"({"cateid":42,"remark":"分期","images":["img/a.jpg","img/b.jpg"],"feetype":"ave","lefttype":"rndf",)"
        R"("category":"{\"id\":42,\"name\":\"Digital\",\"type\":0,\"sort\":null,\"icon\":null,)"
        R"(\"userid\":null,\"parentid\":-1,\"editable\":1,\"level\":1,\"bookid\":7}","asset":"CMB card",)"
        R"("billflag":3,)"
        R"("feeincount":1,"prepay":0,"tags":["t1","t2"]})");
    // Json built from a string is a JSON string, so the row must hold exactly the text of the
    // server's details, with the category escaped a second time.
    EXPECT_EQ(p.toDbJson()["data"], Json(server["data"].dump()));

    const Json none = bare().toDbJson();
    // This is the four-letter string null, not a JSON null. The row uses the text and the server
    // map the real null.
    EXPECT_EQ(none["data"], Json("null"));
    EXPECT_TRUE(bare().toJson()["data"].is_null());
    InstallmentData empty;
    EXPECT_EQ(empty.toJson()["category"], Json("null"));
}

TEST(InstallmentReader, AbsentKeysAreNullOrZero)
{
    // The reader has to overwrite the constructor's values: an absent key means unknown, and a
    // leftover inCount of 1 would make the plan count towards the debt.
    const Installment p = Installment::fromJson(j(R"({"status":1})"));
    EXPECT_FALSE(p.dataId);
    EXPECT_FALSE(p.type) << "not the constructor's 1";
    EXPECT_FALSE(p.inCount) << "not the constructor's 1";
    EXPECT_FALSE(p.packId);
    EXPECT_EQ(p.startInSec, 0);
    EXPECT_EQ(p.money, 0.0);
    EXPECT_FALSE(p.data);
    EXPECT_EQ(p.getMoneyWithFee(), 0.0);
}

TEST(InstallmentReader, TolerantMoneyAndNestedDetails)
{
    // The details arrive as text, and the images inside them as text again, so two layers are
    // unpacked. Money may be numeric text, and a null amount reads as 0.
    const Installment p = Installment::fromJson(j(R"({"status":1,"money":"300","fee":"12.5","totalmoney":null,
        "incount":1,"data":"{\"feeincount\":1,\"tags\":\"t1\",\"images\":\"[\\\"k\\\"]\",\"category\":\"null\"}"})"));
    EXPECT_EQ(p.money, 300.0);
    EXPECT_EQ(p.fee, 12.5);
    EXPECT_EQ(p.totalMoney, 0.0);
    ASSERT_TRUE(p.data);
    EXPECT_EQ(p.data->billflag, 0);
    EXPECT_FALSE(p.data->tagIds) << "a non-list holds no tag ids";
    EXPECT_EQ(p.data->images, QStringList({ "k" }));
    EXPECT_FALSE(p.data->category);
    // Both switches are 1, so the fee is added: 300 + 12.5.
    EXPECT_EQ(p.getMoneyWithFee(), 312.5);
}

TEST(InstallmentReader, CategoryFromTextOrMap)
{
    // An unset id means that no category is expected. A category without an id is dropped and does
    // not fail the plan.
    struct Case {
        const char *data;
        std::optional<qint64> id;
    };
    const Case cases[] = {
        { R"({"category":"{\"id\":42,\"type\":0}"})", 42 },
        { R"({"category":{"id":43,"type":0}})", 43 },
        { R"({"category":"null"})", std::nullopt },
        { R"({"category":"{}"})", std::nullopt },
        { R"({"category":{"name":"no id","type":0}})", std::nullopt },
        { R"({})", std::nullopt },
    };
    for (const auto &c : cases) {
        Json plan = j(R"({"status":1})");
        plan["data"] = j(c.data);
        const Installment p = Installment::fromJson(plan);
        ASSERT_TRUE(p.data) << c.data;
        EXPECT_EQ(p.data->category ? p.data->category->id : std::nullopt, c.id) << c.data;
        // Text in both forms, the text "null" without a category.
        const Json written = p.data->toJson()["category"];
        ASSERT_TRUE(written.is_string()) << c.data;
        // Catches a category that was kept without an id, which the check above cannot tell from a
        // missing one.
        EXPECT_EQ(written == Json("null"), !c.id) << c.data;
    }
}

TEST(InstallmentReader, RowWithTextNullDetails)
{
    const Installment p = Installment::fromJson(j(R"({"status":1,"incount":1,"money":10,"data":"null"})"));
    EXPECT_FALSE(p.data);
    // The fee question must also have an answer when there are no details to look in.
    EXPECT_FALSE(p.isFeeInCount());
}

TEST(InstallmentReader, StatusIsRequired)
{
    try {
        Installment::fromJson(j(R"({"id":1})"));
        // FAIL leaves the test at once, so it is reached when the reader did not throw.
        FAIL() << "no error";
    } catch (const MissingKeysError &e) {
        EXPECT_EQ(e.keys(), QStringList({ "status" }));
    }
    // A status that is present but null has its own error, apart from the one for a missing key.
    EXPECT_THROW(Installment::fromJson(j(R"({"status":null})")), NullValuesError);
    EXPECT_THROW(Installment::fromJson(j(R"({"status":"1"})")), JsonFormatError);
    EXPECT_THROW(Installment::fromJson(j(R"({"status":1,"name":5})")), JsonFormatError);
    // Details that are not valid JSON fail the plan, whereas the text null above simply means
    // none.
    EXPECT_THROW(Installment::fromJson(j(R"({"status":1,"data":"{bad"})")), JsonFormatError);
}

TEST(InstallmentMoney, WhatAPlanAddsToTheDebt)
{
    // An inCount of 1 is needed for the plan to add anything: 0 or unset gives 0 whatever the fee
    // switch says. With it, the principal of 300 counts, and a feeIncount of 1 adds the fee of
    // 12.5 for 312.5.
    struct Case {
        const char *what;
        std::optional<int> inCount;
        std::optional<int> feeIncount;
        bool details;
        double expected;
    };
    const Case cases[] = {
        { "principal and interest", 1, 1, true, 312.5 },
        { "principal only", 1, std::nullopt, true, 300.0 },
        { "no details", 1, std::nullopt, false, 300.0 },
        { "kept out", 0, 1, true, 0.0 },
        { "count unknown", std::nullopt, 1, true, 0.0 },
    };
    for (const auto &c : cases) {
        Installment p;
        p.money = 300;
        p.fee = 12.5;
        p.inCount = c.inCount;
        // The fee switch lives in the details, so a plan without them counts its principal alone.
        if (c.details) {
            InstallmentData d;
            d.feeincount = c.feeIncount;
            p.data = d;
        }
        EXPECT_EQ(p.getMoneyWithFee(), c.expected) << c.what;
    }
}

TEST(InstallmentDetails, FeeInCountSwitchAndNewInstance)
{
    InstallmentData d;
    d.setIsFeeInCount(true);
    EXPECT_EQ(d.feeincount, 1);
    d.setIsFeeInCount(false);
    // Switching off clears the value and does not store 0, so code that reads the field must treat
    // unset as off.
    EXPECT_FALSE(d.feeincount);

    // A new plan counts towards the debt from the start and already has details, so callers can
    // fill them in directly.
    const Installment p = Installment::newInstance();
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.inCount, 1);
    EXPECT_EQ(p.fee, 0.0);
    ASSERT_TRUE(p.data);
    EXPECT_EQ(p.data->feetype, QStringLiteral("ave"));
    EXPECT_EQ(p.data->lefttype, QStringLiteral("first"));
}

} // namespace
