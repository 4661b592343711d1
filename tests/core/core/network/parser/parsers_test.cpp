/*
 * Pins how the reply parsers turn the data part of a server reply into typed records, and how
 * strict each one is. A JSON text or a record from the builders goes into parseFromJson, and the
 * result is compared field by field. Depending on the parser, unusable input is skipped, replaced
 * by a default, returned as no value or reported by an exception. The tests share no state, so
 * their order does not matter.
 */
#include "core/network/api/auto_record_api.h"
#include "core/network/api/book_api.h"
#include "core/network/api/card_api.h"
#include "core/network/api/category_api.h"
#include "core/network/api/installment_api.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/api/tag_api.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/login_data_parser.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

#include <gtest/gtest.h>

namespace {

// The parsers take an optional value: j() gives a reply with data, and std::nullopt is a reply
// without any. Malformed text would throw in Json::parse before a parser is reached.
std::optional<Json> j(const char *text)
{
    return Json::parse(text);
}

// Complete records as the server sends them.
Json bill(qint64 id)
{
    return Json { { "id", id }, { "userid", "u1" }, { "type", 0 }, { "money", 12.5 }, { "status", 1 },
        { "time", 1700000000 } };
}

Json asset(qint64 id)
{
    return Json { { "id", id }, { "userid", "u1" }, { "name", "现金" }, { "icon", "cash" }, { "money", 10.0 },
        { "incount", 1 }, { "type", 0 }, { "stype", 0 } };
}

TEST(ParsersTest, ValueParsersOnMissingValues)
{
    // A missing v reads as 0 for the integer parser but as no value for the string parser, so a
    // caller can tell an absent string from an empty one but not an absent number from 0.
    EXPECT_EQ(IntValueParser().parseFromJson(j("{}")), 0);
    EXPECT_EQ(IntValueParser().parseFromJson(j(R"({"v":"12"})")), 12);
    EXPECT_FALSE(StringValueParser().parseFromJson(j("{}")).has_value());
    EXPECT_EQ(StringValueParser().parseFromJson(j(R"({"v":"code"})")), QStringLiteral("code"));
    // The data object is required.
    EXPECT_THROW(IntValueParser().parseFromJson(std::nullopt), ParserError);
    EXPECT_THROW(StringValueParser().parseFromJson(std::nullopt), ParserError);
    EXPECT_THROW(IntValueParser().parseFromJson(j(R"({"v":"x"})")), ParserError);
}

TEST(ParsersTest, ListParsersSkipRejectedItemsAndToleratesMissingList)
{
    EXPECT_EQ(CateListParser().parseFromJson(j("{}"))->size(), 0);
    const auto cats = CateListParser().parseFromJson(
        j(R"({"list":[{"id":1,"name":"a","type":0},{},{"name":"no id"},{"id":2,"type":1}]})"));
    // Four elements go in and two come out: {} and the one with just a name are dropped, while id
    // 2 is kept although it has no name.
    ASSERT_EQ(cats->size(), 2);
    EXPECT_EQ((*cats)[0].id, 1);
    EXPECT_EQ((*cats)[0].name, QStringLiteral("a"));
    EXPECT_EQ((*cats)[1].id, 2);
    // Each element is converted on its own: "2" becomes 2, 3.0 becomes 3, and "x" is dropped
    // without failing the list.
    EXPECT_EQ(*IntListParser().parseFromJson(j(R"({"list":[1,"2",3.0,"x"]})")), (QList<qint64> { 1, 2, 3 }));
    EXPECT_EQ(*StringListParser().parseFromJson(j(R"({"list":["a.png","b.png"]})")),
        (QList<QString> { "a.png", "b.png" }));
    EXPECT_THROW(BillListParser().parseFromJson(std::nullopt), ParserError);
    // A 19-digit bill id survives the reader; an element that is no object is skipped.
    const auto bills
        = BillListParser().parseFromJson(Json { { "list", Json::array({ bill(1234567890123456789), 5 }) } });
    ASSERT_EQ(bills->size(), 1);
    // The id lies above 2^53, where a double can no longer hold every integer, so a detour through
    // floating point would change its last digits.
    EXPECT_EQ((*bills)[0].id, 1234567890123456789);
    // A bill missing a required key makes the reply unreadable, not a half record.
    EXPECT_ANY_THROW(BillListParser().parseFromJson(j(R"({"list":[{"id":1}]})")));
    // A list of the wrong type is an error, unlike a missing list, which CateListParser reads as
    // empty above.
    EXPECT_THROW(BillListParser().parseFromJson(j(R"({"list":{}})")), ParserError);
}

TEST(ParsersTest, TagReadersRejectIncompleteRecords)
{
    const auto groups = TagGroupListParser().parseFromJson(
        j(R"({"list":[{"id":"g1","name":"G","userid":"u1"},{"id":"g2"}]})"));
    EXPECT_EQ(groups->size(), 1);
    EXPECT_THROW(TagParser().parseFromJson(j(R"({"id":"t1","name":"x","groupid":5})")), ParserError);
    const Tag tag = *TagParser().parseFromJson(j(R"({"id":"t1","name":"x","groupid":null,"userid":"u1"})"));
    EXPECT_EQ(tag.id, QStringLiteral("t1"));
    EXPECT_FALSE(tag.groupid.has_value());
    EXPECT_THROW(TagGroupParser().parseFromJson(j(R"({"name":"x"})")), ParserError);
    const Json page = *TagSyncResultParser().parseFromJson(
        j(R"({"update":[{"id":"t1","name":"a"},{"name":"no id"}],"delete":["t9",7]})"));
    // The page stays JSON rather than becoming Tag objects. The update without an id is dropped,
    // and the number 7 under delete becomes the string "7", so both ids to delete come out as
    // strings.
    EXPECT_EQ(page["update"].size(), 1u);
    EXPECT_EQ(page["delete"], Json::array({ "t9", "7" }));
}

TEST(ParsersTest, LoginDataReadsOnlyWhatIsPresent)
{
    const LoginData tokenOnly = *LoginDataParser().parseFromJson(j(R"({"token":"abc"})"));
    EXPECT_EQ(tokenOnly.token, QStringLiteral("abc"));
    EXPECT_FALSE(tokenOnly.user.has_value());
    EXPECT_FALSE(tokenOnly.books.has_value());
    EXPECT_FALSE(tokenOnly.userconfigs.has_value());

    const LoginData full = *LoginDataParser().parseFromJson(
        j(R"({"user":{"id":"u1"},"token":"t","books":[{"bookid":1},3],"userconfigs":{"tagon":1}})"));
    EXPECT_EQ(full.user->id, QStringLiteral("u1"));
    EXPECT_EQ(full.books->size(), 1);
    EXPECT_EQ((*full.userconfigs)["tagon"], 1);
    // A user without an id is no user.
    EXPECT_FALSE(LoginDataParser().parseFromJson(j(R"({"user":{"name":"x"}})"))->user.has_value());
    EXPECT_THROW(UserParser().parseFromJson(j(R"({"name":"x"})")), ParserError);
}

TEST(ParsersTest, SyncResultUnwrapsOrReadsTheRecordItself)
{
    const Json record = Json::parse(R"({"bill":{"new_ids":[1]}})");
    // Both shapes must give the same record: with a sync_result key its content is returned,
    // without one the whole object.
    EXPECT_EQ(SyncResultParser().parseFromJson(Json { { "sync_result", record } }), record);
    EXPECT_EQ(SyncResultParser().parseFromJson(record), record);
}

TEST(ParsersTest, BookParsers)
{
    EXPECT_FALSE(_BookParser().parseFromJson(j(R"({"x":1})")).has_value());
    const auto book
        = _BookParser().parseFromJson(j(R"({"v":{"bookid":1734567890123456789,"userid":"u1","name":"家"}})"));
    ASSERT_TRUE(book.has_value());
    EXPECT_EQ(book->bookId, 1734567890123456789LL);
    EXPECT_EQ(book->name, QStringLiteral("家"));
    // An empty v counts as no book, like a missing v, but a bookid that is not a number throws
    // JsonFormatError, and a reply without data throws ParserError.
    EXPECT_FALSE(_BookParser().parseFromJson(j(R"({"v":{}})")).has_value());
    EXPECT_THROW(_BookParser().parseFromJson(j(R"({"v":{"bookid":"x","userid":"u1"}})")), JsonFormatError);
    EXPECT_THROW(_BookParser().parseFromJson(std::nullopt), ParserError);

    // The flags arrive as numbers: 1 reads as true, and a missing flag or missing data reads as
    // false.
    const auto check = *_BookDeleteCheckParser().parseFromJson(j(R"({"owner_has_unresolved":1})"));
    EXPECT_TRUE(check.ownerHasUnresolved);
    EXPECT_FALSE(check.memberHasUnresolved);
    const auto none = *_BookDeleteCheckParser().parseFromJson(std::nullopt);
    EXPECT_FALSE(none.ownerHasUnresolved || none.memberHasUnresolved);

    EXPECT_EQ(
        *_MergeBookResultParser().parseFromJson(j(R"({"billCount":12})")), (MergeBookResult { 12, 0, 0 }));
    // The fields are compared in order, with billCount first and memberCount third. Here the text
    // "3" converts to 3 and the count that was not sent is 0, which gives 3, 0, 2.
    EXPECT_EQ(*_MergeBookResultParser().parseFromJson(j(R"({"billCount":"3","memberCount":2})")),
        (MergeBookResult { 3, 0, 2 }));
    EXPECT_EQ(*_MergeBookResultParser().parseFromJson(std::nullopt), (MergeBookResult { 0, 0, 0 }));
}

TEST(ParsersTest, ResultRecords)
{
    const ImportResult imported = *ImportResultParser().parseFromJson(
        j(R"({"cates":[{},{"name":"x"},null,{"id":7,"name":"Food","type":0}]})"));
    // The empty object, the entry without an id and the null are dropped, which leaves Food at
    // index 0.
    ASSERT_EQ(imported.cates.size(), 1);
    EXPECT_EQ(imported.cates[0].name, QStringLiteral("Food"));
    EXPECT_TRUE(ImportResultParser().parseFromJson(j("{}"))->cates.isEmpty());

    const AssetLists empty = *AssetListParser().parseFromJson(j(R"({"list":[]})"));
    EXPECT_TRUE(empty.assets.isEmpty());
    EXPECT_TRUE(empty.groups.isEmpty());
    // No data gives no value, while the empty list above gives a value holding two empty lists, so
    // a caller has to check before dereferencing.
    EXPECT_FALSE(AssetListParser().parseFromJson(std::nullopt).has_value());

    // The outcome depends on transaction: a missing key gives no value, a complete record is read,
    // and an explicit null throws. The bill beside it is optional.
    EXPECT_FALSE(SavingPlanDepositParser().parseFromJson(j(R"({"bill":{"id":1}})")).has_value());
    const auto deposit = *SavingPlanDepositParser().parseFromJson(
        j(R"({"transaction":{"transid":"s1","planid":"p1","userid":"u1","amount":5,"time":1}})"));
    EXPECT_EQ(deposit.transaction.transid, QStringLiteral("s1"));
    EXPECT_FALSE(deposit.bill.has_value());
    EXPECT_THROW(SavingPlanDepositParser().parseFromJson(j(R"({"transaction":null})")), ParserError);

    const AssetDeleteCheck noCheck = *AssetDeleteCheckParser().parseFromJson(std::nullopt);
    EXPECT_EQ(noCheck.installcount, 0);
    EXPECT_EQ(noCheck.repeatcount, 0);
    EXPECT_EQ(AssetDeleteCheckParser().parseFromJson(j(R"({"repeatcount":"2"})"))->repeatcount, 2);

    const auto bx
        = *BaoxiaoResultParser().parseFromJson(Json { { "bills", Json::array({ bill(1), "x", bill(2) }) } });
    EXPECT_FALSE(bx.asset.has_value());
    ASSERT_EQ(bx.bills.size(), 2);
    EXPECT_EQ(bx.bills[1].id, 2);
    const auto bxAsset = *BaoxiaoResultParser().parseFromJson(Json { { "asset", asset(4) } });
    EXPECT_EQ(bxAsset.asset->assetId, 4);
    EXPECT_TRUE(bxAsset.bills.isEmpty());

    // The reader above accepts bills without an asset; this one throws when the asset key is
    // missing.
    EXPECT_THROW(SubmitAssetParser().parseFromJson(j(R"({"bill":{}})")), ParserError);
    const auto submitted = *SubmitAssetParser().parseFromJson(Json { { "asset", asset(3) } });
    EXPECT_EQ(submitted.asset.assetId, 3);
    EXPECT_FALSE(submitted.bill.has_value());
    const auto withBill
        = *SubmitAssetParser().parseFromJson(Json { { "asset", asset(3) }, { "bill", bill(8) } });
    EXPECT_EQ(withBill.bill->id, 8);

    const AssetLists lists = *AssetListParser().parseFromJson(Json {
        { "list", Json::array({ asset(1), Json::object() }) },
        { "groups", Json::array({ Json { { "groupid", "g1" }, { "name", "G" }, { "userid", "u1" } } }) } });
    // The empty object is dropped from the assets. For a group, the server key groupid ends up in
    // the field id.
    ASSERT_EQ(lists.assets.size(), 1);
    ASSERT_EQ(lists.groups.size(), 1);
    EXPECT_EQ(lists.groups[0].id, QStringLiteral("g1"));

    EXPECT_THROW(ImportPackParser().parseFromJson(j(R"({})")), ParserError);
    const auto platforms
        = *ImportPlatformListParser().parseFromJson(j(R"({"list":[{"id":3,"name":"WeChat"}]})"));
    ASSERT_EQ(platforms.size(), 1);
    EXPECT_EQ(platforms[0].id, 3);
    EXPECT_EQ(platforms[0].name, QStringLiteral("WeChat"));
    EXPECT_FALSE(platforms[0].icon.has_value());
}

TEST(ParsersTest, PlanBeansAndSmallRecords)
{
    const auto bean = *_InstallmentSubmitParser().parseFromJson(j(R"({"install":{"id":4,"status":1}})"));
    EXPECT_EQ(bean.install.dataId, 4);
    // A missing bills key leaves the field without a value, not with an empty list; the repeat
    // task below shows it filled.
    EXPECT_FALSE(bean.bills.has_value());
    const auto task = *_RepeatTaskSubmitParser().parseFromJson(
        Json { { "task", { { "id", 5 }, { "type", 0 } } }, { "bills", Json::array({ bill(1) }) } });
    EXPECT_EQ(task.task.taskId, 5);
    ASSERT_EQ(task.bills->size(), 1);
    EXPECT_EQ((*task.bills)[0].id, 1);
    EXPECT_THROW(_RepeatTaskSubmitParser().parseFromJson(j(R"({"bills":[]})")), ParserError);

    EXPECT_FALSE(_CardParser().parseFromJson(std::nullopt).has_value());
    EXPECT_FALSE(_CardParser().parseFromJson(j("{}")).has_value());
    EXPECT_EQ(CategoryDeleteCheckParser().parseFromJson(j(R"({"count":3})")), (CategoryDeleteCheck { 3, 0 }));
    EXPECT_FALSE(ShortcutsInitResultParser().parseFromJson(j(R"({"x":1})")).has_value());
    EXPECT_EQ(
        ShortcutsInitResultParser().parseFromJson(j(R"({"url":"https://x"})")), QStringLiteral("https://x"));
    // Without usage there is no value; with it, its inner object is returned, so limit is read
    // directly from the result.
    EXPECT_FALSE(AutoRecordStatusInfoParser().parseFromJson(j(R"({})")).has_value());
    EXPECT_EQ((*AutoRecordStatusInfoParser().parseFromJson(j(R"({"usage":{"limit":30}})")))["limit"], 30);
}

} // namespace
