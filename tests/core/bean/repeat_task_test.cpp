/*
 * Checks how a repeating bill task, its details, its rule and its end condition are read and
 * written. As a server map the details are a nested object, as a database row they are JSON text,
 * and RepeatTask::fromJson takes either. The two builders supply a full task and one without
 * details for the round trips. The reader tests then separate values that are tolerated from those
 * that fail the whole task.
 */
#include "common/records/repeat_task.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

// A task with its details filled in. The long ids are above 2^53, so losing digits through a
// double would fail the exact text comparison below.
RepeatTask monthlyTask()
{
    RepeatTask t;
    t.taskId = 1734567890123456789LL;
    t.userId = QStringLiteral("u1");
    t.createInSec = 1734567890;
    t.updateInSec = 1734567999;
    t.type = 0;
    t.count = 4;
    t.status = 1;
    t.packId = 1734567890123456790LL;
    RepeatTaskData d;
    d.start = QStringLiteral("2024-01-31");
    RepeatEnd end;
    end.date = QStringLiteral("2025-12-31");
    // A count of -1 does not count as an end, so this task ends by its date.
    end.count = -1;
    d.end = end;
    RepeatConfig rule;
    rule.type = QStringLiteral("month");
    rule.value = QStringList({ "31", "32" });
    d.repeat = rule;
    d.cateid = 12;
    d.fromid = -1;
    d.remark = QStringLiteral("房租");
    d.images = QStringList({ "img/a.jpg" });
    d.bookid = 1734567890123456791LL;
    d.money = -2500.5;
    d.fee = 0.0;
    d.time = QStringLiteral("09:30");
    d.category = Category::fromJson(j(R"({"id":12,"name":"Rent","type":0,"bookid":7})"));
    d.billflag = 2;
    d.tags = QStringList({ "t1" });
    d.currency = QStringLiteral("HKD");
    t.data = d;
    return t;
}

// Has no details, and sets type because the reader requires it.
RepeatTask bareTask()
{
    RepeatTask t;
    t.type = 1;
    return t;
}

TEST(RepeatTaskRoundTrip, ServerMapAndRow)
{
    for (const RepeatTask &t : { monthlyTask(), bareTask() }) {
        const Json server = t.toJson();
        const Json row = t.toDbJson();
        // Comparing the written maps covers each written field without needing the records
        // themselves to be comparable.
        EXPECT_EQ(RepeatTask::fromJson(Json::parse(server.dump())).toJson(), server);
        EXPECT_EQ(RepeatTask::fromJson(Json::parse(row.dump())).toDbJson(), row);
        // A row must also turn into the same server map, with the details unpacked from their
        // text.
        EXPECT_EQ(RepeatTask::fromJson(row).toJson(), server);
    }
}

TEST(RepeatTaskWriter, KeyOrderAndForms)
{
    const Json server = monthlyTask().toJson();
    // The category is a nested object here, unlike in an installment, where it is text. The unset
    // targetid is still written, as null, and whole amounts such as the fee keep their decimal
    // point.
    EXPECT_EQ(server.dump(),
        R"({"id":1734567890123456789,"userid":"u1","createtime":1734567890,"updatetime":1734567999,"type":0,)"
        R"("count":4,"status":1,"packid":1734567890123456790,"data":{"start":"2024-01-31",)"
        R"("end":{"date":"2025-12-31","count":-1},"repeat":{"type":"month","value":["31","32"]},"cateid":12,)"
        R"("fromid":-1,"targetid":null,"remark":"房租","images":["img/a.jpg"],"bookid":1734567890123456791,)"
        R"("money":-2500.5,"fee":0.0,"time":"09:30","category":{"id":12,"name":"Rent","type":0,"sort":null,"icon":null,"userid":null,)"
        R"("parentid":-1,"editable":1,"level":1,"bookid":7},)"
        R"("billflag":2,"tags":["t1"],"currency":"HKD"}})");
    // The row holds exactly the server's details as one string, so both forms share the same key
    // order.
    EXPECT_EQ(monthlyTask().toDbJson()["data"], Json(server["data"].dump()));
    // Without details the row holds the text null, while the server map holds a real null.
    EXPECT_EQ(bareTask().toDbJson()["data"], Json("null"));
    EXPECT_TRUE(bareTask().toJson()["data"].is_null());
}

TEST(RepeatTaskReader, NoDetails)
{
    // The text null, an empty list and a missing key all mean no details and raise no error.
    for (const char *map : { R"({"type":0,"data":"null"})", R"({"type":0,"data":[]})", R"({"type":0})" })
        EXPECT_FALSE(RepeatTask::fromJson(j(map)).data) << map;
}

TEST(RepeatTaskReader, RequiredAndWrongKinds)
{
    try {
        RepeatTask::fromJson(j(R"({"id":1})"));
        FAIL() << "no error";
    } catch (const MissingKeysError &e) {
        EXPECT_EQ(e.keys(), QStringList({ "type" }));
    }
    // The task's own fields are strict, so an id given as text fails, and details that are present
    // must have a rule with a type. EXPECT_THROW also accepts classes derived from
    // JsonFormatError, so the cases fix the family of the error and not its exact class.
    const char *bad[] = {
        R"({"type":null})",
        R"({"type":"0"})",
        R"({"type":0,"id":"5"})",
        R"({"type":0,"userid":5})",
        R"({"type":0,"data":{"money":1}})", // no rule
        R"({"type":0,"data":{"repeat":{"value":[1]}}})", // rule without kind
        R"({"type":0,"data":{"repeat":{"type":"day"},"end":5}})",
        R"({"type":0,"data":{"repeat":{"type":"day"},"billflag":"2"}})",
        R"({"type":0,"data":{"repeat":{"type":"day"},"remark":7}})",
        R"({"type":0,"data":{"repeat":{"type":"day"},"images":[3]}})",
    };
    for (const char *map : bad)
        EXPECT_THROW(RepeatTask::fromJson(j(map)), JsonFormatError) << map;
}

TEST(RepeatTaskDataReader, TolerantValues)
{
    // Rule values become text, and 3.0 keeps its decimal, so it does not equal "3". Money may be
    // numeric text, null amounts and flags read as 0, and tags that are not a list give no value.
    const RepeatTaskData d = RepeatTaskData::fromJson(j(R"({"repeat":{"type":"week","value":[1,"2",3.0]},
        "money":"12.5","fee":null,"billflag":null,"tags":"t1","images":"[\"k1\",\"k2\"]"})"));
    ASSERT_TRUE(d.repeat);
    EXPECT_EQ(d.repeat->value, QStringList({ "1", "2", "3.0" }));
    EXPECT_EQ(d.money, 12.5);
    EXPECT_EQ(d.fee, 0.0);
    EXPECT_EQ(d.billflag, 0);
    EXPECT_FALSE(d.tags);
    EXPECT_EQ(d.images, QStringList({ "k1", "k2" }));
    EXPECT_FALSE(d.end);
    EXPECT_FALSE(d.category);

    // A null list and a missing key differ: the first reads as an empty list, the second as no
    // value.
    const struct {
        const char *map;
        std::optional<QStringList> images;
    } imageCases[] = {
        { R"({"repeat":{"type":"day"},"images":["k1","k2"]})", QStringList({ "k1", "k2" }) },
        { R"({"repeat":{"type":"day"},"images":null})", QStringList() },
        { R"({"repeat":{"type":"day"}})", std::nullopt },
    };
    for (const auto &c : imageCases)
        EXPECT_EQ(RepeatTaskData::fromJson(j(c.map)).images, c.images) << c.map;
    // The rule needs a type but no values, so a plain daily rule has an empty list.
    EXPECT_TRUE(RepeatTaskData::fromJson(j(R"({"repeat":{"type":"day"}})")).repeat->value.isEmpty());
}

TEST(RepeatTaskDataReader, CategoryIsARecordOrNone)
{
    // An unset id means that no category is expected: one without an id is dropped, not reported.
    // Both a nested object and JSON text are accepted as the source.
    struct Case {
        const char *map;
        std::optional<qint64> id;
    };
    const Case cases[] = {
        { R"({"repeat":{"type":"day"},"category":{"id":12,"name":"Rent","type":0}})", 12 },
        { R"({"repeat":{"type":"day"},"category":"{\"id\":13,\"type\":1}"})", 13 },
        { R"({"repeat":{"type":"day"},"category":{"name":"no id","type":0}})", std::nullopt },
        { R"({"repeat":{"type":"day"},"category":{}})", std::nullopt },
        { R"({"repeat":{"type":"day"},"category":null})", std::nullopt },
        { R"({"repeat":{"type":"day"}})", std::nullopt },
    };
    for (const auto &c : cases) {
        const RepeatTaskData d = RepeatTaskData::fromJson(j(c.map));
        EXPECT_EQ(d.category ? d.category->id : std::nullopt, c.id) << c.map;
        // The written form confirms that the category is really gone and not merely kept without
        // an id.
        EXPECT_EQ(d.toJson()["category"].is_null(), !c.id) << c.map;
    }
    // Once there is an id the category is read strictly, so a type given as text fails the
    // details.
    EXPECT_THROW(RepeatTaskData::fromJson(j(R"({"repeat":{"type":"day"},"category":{"id":1,"type":"0"}})")),
        JsonFormatError);
}

TEST(RepeatEnd, Kinds)
{
    // An end by date needs a non-empty date, and an end by count a count above 0. So an empty date
    // with 0 is neither, and a date with -1 is by date alone.
    struct Case {
        const char *map;
        bool byDate, byCount;
    };
    const Case cases[] = {
        { R"({"date":"","count":0})", false, false },
        { R"({"date":"2025-12-31","count":-1})", true, false },
        { R"({"count":3})", false, true },
        { R"({"date":null,"count":null})", false, false },
    };
    for (const auto &c : cases) {
        const auto end = RepeatEnd::fromJson(j(c.map));
        ASSERT_TRUE(end);
        EXPECT_EQ(end->byDate(), c.byDate) << c.map;
        EXPECT_EQ(end->byCount(), c.byCount) << c.map;
    }
    // A null end gives no record at all, unlike an object whose fields are null, which gives one
    // that is neither kind.
    EXPECT_FALSE(RepeatEnd::fromJson(Json(nullptr)));
}

} // namespace
