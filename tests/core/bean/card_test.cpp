/*
 * Checks the JSON contract of a card record and the names given to its type numbers. The reader is
 * lenient with id and images, where unusable input becomes an empty value or list, but throws when
 * userid or type is missing or of the wrong kind. The writer is compared with exact text and its
 * output is fed back to the reader, so both sides must agree that images travel as a JSON array
 * inside a string.
 */
#include "bean/card.h"
#include "support/json_text.h"

#include "common/json/json_field.h"
#include "core/core/l10n/text_state_guard.h"

#include <gtest/gtest.h>

namespace {

TEST(CardReader, IdsAsNumbersOrTexts)
{
    // Text that is no whole number and fractions such as 12.5 leave the id empty instead of
    // failing. The 19-digit id in quotes must be converted as a 64-bit integer, because a double
    // would round it.
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        { R"({"id":12,"userid":"u","type":0})", 12 },
        { R"({"id":"1024","userid":"u","type":0})", 1024 },
        { R"({"id":"1734567890123456789","userid":"u","type":0})", 1734567890123456789LL },
        { R"({"id":-1,"userid":"u","type":0})", -1 },
        { R"({"id":"abc","userid":"u","type":0})", std::nullopt },
        { R"({"id":12.5,"userid":"u","type":0})", std::nullopt },
        { R"({"id":null,"userid":"u","type":0})", std::nullopt },
        { R"({"userid":"u","type":0})", std::nullopt },
    };
    for (const auto &[map, id] : cases) {
        const auto card = Card::fromJson(j(map));
        ASSERT_TRUE(card) << map;
        EXPECT_EQ(card->id, id) << map;
    }
}

TEST(CardReader, ImagesShapes)
{
    // Absent and empty are different results: null or a missing key gives no list, while a value
    // that cannot be read as one gives an empty list. Null entries inside an array are dropped.
    const std::pair<const char *, std::optional<QStringList>> cases[] = {
        { R"({"userid":"u","type":1,"images":["a.jpg",null,"b.jpg"]})", QStringList({ "a.jpg", "b.jpg" }) },
        { R"({"userid":"u","type":1,"images":"[\"a.jpg\",\"b.jpg\"]"})", QStringList({ "a.jpg", "b.jpg" }) },
        { R"({"userid":"u","type":1,"images":null})", std::nullopt },
        { R"({"userid":"u","type":1})", std::nullopt },
        { R"({"userid":"u","type":1,"images":5})", QStringList() },
        { R"({"userid":"u","type":1,"images":"not json"})", QStringList() },
    };
    for (const auto &[map, images] : cases)
        EXPECT_EQ(Card::fromJson(j(map))->images, images) << map;
}

TEST(CardReader, RequiredAndDefaults)
{
    EXPECT_FALSE(Card::fromJson(Json(nullptr)));
    EXPECT_FALSE(Card::fromJson(Json::object()));
    for (const char *bad : { R"({"type":0})", R"({"userid":null,"type":0})", R"({"userid":"u"})",
             R"({"userid":"u","type":null})", R"({"userid":"u","type":"1"})" })
        EXPECT_THROW(Card::fromJson(j(bad)), JsonFormatError) << bad;
    // Fractions are cut off, not rounded, so 2.9 becomes 2; a null sort becomes 0.
    const auto c = Card::fromJson(j(R"({"userid":"u","type":2.9,"createtime":1734567890.7,"sort":null})"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->type, 2);
    EXPECT_EQ(c->createtime, 1734567890);
    EXPECT_EQ(c->sort, 0);
}

TEST(CardWriter, OrderImagesAndRoundTrip)
{
    Card c;
    c.id = 1734567890123456789LL;
    c.userid = QStringLiteral("u");
    c.type = 1;
    c.cardno = QStringLiteral("6225880112345678");
    c.bank = QStringLiteral("招商银行");
    c.owner = QStringLiteral("张三");
    // A null QString is written as an empty text, not as JSON null.
    c.remark = QString();
    c.createtime = 1734567890;
    c.sort = 2;
    c.images = QStringList({ "card/front.jpg" });
    const Json written = c.toJson();
    EXPECT_EQ(written.dump(),
        R"({"id":1734567890123456789,"userid":"u","type":1,"cardno":"6225880112345678",)"
        R"("bank":"招商银行","owner":"张三","remark":"","createtime":1734567890,"sort":2,)"
        R"("images":"[\"card/front.jpg\"]"})");
    EXPECT_EQ(Card::fromJson(Json::parse(written.dump()))->toJson(), written);

    // An empty list is written as null and therefore reads back as absent, so the difference
    // between the two is lost on saving.
    c.images = QStringList();
    EXPECT_TRUE(c.toJson()["images"].is_null());
    EXPECT_FALSE(Card::fromJson(c.toJson())->images);
}

TEST(Card, Names)
{
    TextStateGuard texts;
    const std::pair<int, const char *> cases[] = {
        { 0, "Debit Card" },
        { 1, "Credit Card" },
        { 2, "Passbook" },
        { 3, "Investment" },
        { 4, "Others" },
        { 7, "Others" },
    };
    // An unknown type such as 7 shares the name of type 4.
    for (const auto &[type, name] : cases)
        EXPECT_EQ(Card::getCardName(type), QString::fromLatin1(name));
}

} // namespace
