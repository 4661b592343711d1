/*
 * Pins how a book member gets its key, is read from and written to JSON, is made from a user, and
 * who may remove a member or quit a book. The key is derived from book id and user id, so it can
 * be rebuilt when the input lacks it. The rights tests compare both ids with the signed-in user.
 */
#include "bean/book_member.h"
#include "common/json/json_field.h"
#include "support/json_text.h"

#include "bean/user.h"
#include "record_env.h"

namespace {

class BookMemberTest : public RecordEnv { };

TEST_F(BookMemberTest, KeyJoinsBookAndUserWithoutSeparator)
{
    const BookMember m(12, QStringLiteral("Ann"), QStringLiteral("u7"), QStringLiteral("http://a/1.png"));
    EXPECT_EQ(m.pkey, "12u7");
    EXPECT_EQ(
        m.toJson().dump(), R"({"pkey":"12u7","bookid":12,"id":"u7","name":"Ann","avatar":"http://a/1.png"})");
    const auto back = BookMember::fromJson(m.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
    // This id is above 2 to the power of 53, so a detour through double would change its last
    // digits and with them the key.
    EXPECT_EQ(BookMember(1734567890123456789LL, std::nullopt, "u").pkey, "1734567890123456789u");
}

TEST_F(BookMemberTest, Reader)
{
    const auto m = BookMember::fromJson(j(R"({"bookid":3,"id":"u8"})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pkey, "3u8");
    EXPECT_FALSE(m->name);
    EXPECT_FALSE(m->avatar);
    EXPECT_FALSE(BookMember::fromJson(Json()));
    // Both ids are required and must have their own kind: a number sent as text, or the reverse,
    // throws. A null document above gives no member without throwing.
    for (const char *text :
        { R"({"id":"u8"})", R"({"bookid":3})", R"({"bookid":"3","id":"u8"})", R"({"bookid":3,"id":8})" })
        EXPECT_THROW(BookMember::fromJson(j(text)), JsonFormatError) << text;
}

TEST_F(BookMemberTest, FromUser)
{
    User u;
    u.id = "u5";
    u.name = "Bo";
    u.avatar = "http://a/b.png";
    const BookMember m = BookMember::fromUser(u, 44);
    EXPECT_EQ(m.pkey, "44u5");
    EXPECT_EQ(m.name, "Bo");
    EXPECT_EQ(m.avatar, "http://a/b.png");
}

TEST_F(BookMemberTest, RemoveAndQuitRights)
{
    // Signed in as u1.
    struct Case {
        // Removing needs the signed-in user to be the owner and the row to be someone else's.
        // Quitting needs the row to be the user's own in a book owned by another, so an owner can
        // do neither to their own row.
        const char *owner;
        const char *member;
        bool canRemove;
        bool canQuit;
    } cases[] = {
        { "u1", "u2", true, false }, // owner removing someone else
        { "u1", "u1", false, false }, // the owner's own row
        { "u2", "u1", false, true }, // a member quitting
        { "u2", "u3", false, false }, // someone else's book and row
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BookMember::canRemoveMember(c.owner, c.member), c.canRemove) << c.owner << " " << c.member;
        EXPECT_EQ(BookMember::canQuitBook(c.owner, c.member), c.canQuit) << c.owner << " " << c.member;
    }
}

} // namespace
