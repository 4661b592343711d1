/*
 * Checks how an import batch, its bills and the import platform are read from JSON: which gaps get
 * a default, which values are converted and which fail the read. ImportPack::fromJson reads its
 * nested bills by the rules that the later tests try on ImportBill directly. The tag test also
 * depends on the fixture's manual clock, since tag ids are derived from the time.
 */
#include "bean/import_pack.h"
#include "bean/tag_color.h"
#include "support/json_text.h"

#include "record_env.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

class ImportPackTest : public RecordEnv { };

TEST_F(ImportPackTest, MinimalBatchDefaults)
{
    // A null document gives no pack at all, while an object holding just an id gives a pack with
    // empty lists and unset counts.
    EXPECT_FALSE(ImportPack::fromJson(Json(nullptr)));
    const auto p = ImportPack::fromJson(j(R"({"id":"42"})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, 42);
    EXPECT_TRUE(p->billList.isEmpty());
    EXPECT_TRUE(p->newAccounts.isEmpty());
    EXPECT_EQ(p->count, 0);
    EXPECT_FALSE(p->spendCount);
    EXPECT_FALSE(p->incomeCount);
    EXPECT_FALSE(p->transferCount);
    EXPECT_FALSE(p->baoxiaoCount);
    EXPECT_FALSE(p->name);
    EXPECT_FALSE(p->info);
    // An id that is not a number becomes -1, and a null count does not fail the batch.
    EXPECT_EQ(ImportPack::fromJson(j(R"({"id":"x","count":null})"))->id, -1);
}

TEST_F(ImportPackTest, FullBatch)
{
    const auto p = ImportPack::fromJson(j(R"({"id":7,"name":"Mar","time":1700000000,"count":2,"spend_count":1,
        "income_count":1,"transfer_count":0,"baoxiao_count":0,"new_accounts":["Alipay"],
        "new_spend_cates":["Food",null,12,1.5],"new_income_cates":[],"info":{"name":"bills.xlsx"},
        "billlist":[{"id":1,"userid":"u","type":0,"time":5,"money":3},
                    {"id":1734567890123456789,"userid":"u","type":1,"time":6,"money":4}]})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Mar");
    EXPECT_EQ(p->time, 1700000000);
    EXPECT_EQ(p->count, 2);
    EXPECT_EQ(p->spendCount, 1);
    EXPECT_EQ(p->newAccounts, QStringList { "Alipay" });
    // Nulls are dropped from the list and numbers become text, so four entries leave three.
    EXPECT_EQ(p->newSpendCates, (QStringList { "Food", "12", "1.5" }));
    EXPECT_EQ(p->info->name, "bills.xlsx");
    ASSERT_EQ(p->billList.size(), 2);
    // This id is above 2^53, so a detour through a double would change its last digits.
    EXPECT_EQ(p->billList[1].id, 1734567890123456789LL);
}

TEST_F(ImportPackTest, WrongKindsFailTheBatch)
{
    // One unreadable bill fails the whole batch. The last case has a text id: a bill refuses it,
    // although the batch itself accepts "42" as its id.
    for (const char *text : { R"({"billlist":{}})", R"({"billlist":[1]})", R"({"billlist":[{"id":1}]})",
             R"({"new_accounts":"x"})", R"({"name":5})", R"({"count":"2"})", R"({"info":[]})",
             R"({"billlist":[{"id":"1","userid":"u","type":0,"time":1}]})" })
        EXPECT_THROW(ImportPack::fromJson(j(text)), JsonFormatError) << text;
}

TEST_F(ImportPackTest, BillReading)
{
    // Secondary fields are tolerant: null money reads as 0, the unreadable status falls back to 1,
    // numeric text becomes a number and a numeric remark becomes text. The extra field is JSON
    // text that is parsed into its own record.
    const ImportBill b = ImportBill::fromJson(j(R"({"id":1,"userid":"u","type":0,"time":5,"money":null,
        "status":"x","cateid":"9","createtime":"3","remark":12.5,"catename":"Food",
        "extra":"{\"transfee\":-2}"})"));
    EXPECT_EQ(b.money, 0);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.cateid, 9);
    EXPECT_EQ(b.createtime, 3);
    EXPECT_EQ(b.remark, "12.5");
    EXPECT_EQ(b.catename, "Food");
    EXPECT_EQ(b.extra->transfee, -2);
    EXPECT_FALSE(b.tagList);
    EXPECT_EQ(ImportBill::fromJson(j(R"({"id":1,"userid":"u","type":0,"time":5})")).cateid, -1);
    EXPECT_FALSE(ImportBill::fromJson(j(R"({"id":1,"userid":"u","type":0,"time":5})")).remark);

    try {
        ImportBill::fromJson(j(R"({"userid":"u","money":1})"));
        FAIL();
    } catch (const MissingKeysError &e) {
        // Money is not among the required keys, as the bills above without it show.
        EXPECT_EQ(e.keys(), (QStringList { "id", "type", "time" }));
    }
}

TEST_F(ImportPackTest, AccountsFromTheDescription)
{
    // The description is split at the arrow and trimmed. Exactly two parts give source and target,
    // three parts give neither, and text without an arrow becomes the source alone. An explicit
    // fromact or targetact wins over its half: "A -> B" with fromact X gives X and B.
    struct Case {
        const char *keys;
        std::optional<QString> from, target;
    } cases[] = {
        { R"({"descinfo":"Bank -> Alipay"})", "Bank", "Alipay" },
        { R"({"descinfo":"A->B->C"})", std::nullopt, std::nullopt },
        { R"({"descinfo":"Cash only"})", "Cash only", std::nullopt },
        { R"({"descinfo":""})", std::nullopt, std::nullopt },
        { R"({"descinfo":"A -> B","fromact":"X"})", "X", "B" },
        { R"({"descinfo":"A -> B","targetact":"Y"})", "A", "Y" },
    };
    for (const auto &c : cases) {
        Json map = j(R"({"id":1,"userid":"u","type":2,"time":5})");
        // Merges the case's keys into a fresh minimal bill, so no case sees the keys of another.
        map.update(j(c.keys));
        const ImportBill b = ImportBill::fromJson(map);
        EXPECT_EQ(b.fromact, c.from) << c.keys;
        EXPECT_EQ(b.targetact, c.target) << c.keys;
    }
}

TEST_F(ImportPackTest, TagsOfABillStayDistinct)
{
    // The tag text is split at #, and each tag takes over the bill's userid.
    const ImportBill b
        = ImportBill::fromJson(j(R"({"id":1,"userid":"u7","type":0,"time":5,"tagstr":"trip#work"})"));
    ASSERT_TRUE(b.tagList);
    ASSERT_EQ(b.tagList->size(), 2);
    Tag first = (*b.tagList)[0];
    EXPECT_EQ(first.name, "trip");
    EXPECT_EQ((*b.tagList)[1].name, "work");
    EXPECT_EQ(first.userid, "u7");
    EXPECT_EQ(first.color, "2e98ff");
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.sort, 0);
    EXPECT_EQ(first.createtime, 0);
    // The colour text has no alpha part, so the result is made fully opaque.
    EXPECT_EQ(tagColor(first)->rgba(), 0xFF2E98FFu);
    // Same millisecond, yet each tag keeps its own id, also across bills.
    const ImportBill other
        = ImportBill::fromJson(j(R"({"id":2,"userid":"u7","type":0,"time":5,"tagstr":"home"})"));
    // A set drops equal entries, so a size of 3 shows that trip, work and home do not collide.
    QSet<Tag> all(b.tagList->begin(), b.tagList->end());
    all.insert(other.tagList->first());
    EXPECT_EQ(all.size(), 3);

    // Moving on 1000 seconds puts the clock far past the ids handed out above, so the next id is
    // again the current time plus 1.
    clock->advanceMs(1000000);
    const ImportBill later
        = ImportBill::fromJson(j(R"({"id":3,"userid":"u7","type":0,"time":5,"tagstr":"x"})"));
    EXPECT_EQ(later.tagList->first().id, QString::number(clock->nowMs() + 1)) << "the time form where free";
}

TEST_F(ImportPackTest, Platform)
{
    const ImportPlatform p = ImportPlatform::fromJson(j(R"({"name":"Alipay","icon":"i.png","id":3})"));
    EXPECT_EQ(p.name, "Alipay");
    EXPECT_EQ(p.icon, "i.png");
    EXPECT_EQ(p.id, 3);
    EXPECT_FALSE(ImportPlatform::fromJson(j("{}")).id);
}

} // namespace
