/*
 * Runs the member DAO against a test database: one test checks how a save replaces rows and when a
 * book's own member list is used, the other what the default book, id -1, yields. Each call is
 * awaited before the next, so the steps run in order.
 */
#include "dao_test_support.h"
#include "database/book_member_dao.h"

namespace {

class BookMemberDaoTest : public DbTestEnv { };

TEST_F(BookMemberDaoTest, MembersAreReplacedPerBook)
{
    BookMemberDao dao;
    awaitTask(dao.saveMembers({ BookMember(9, QStringLiteral("a"), QStringLiteral("u1")),
                                  BookMember(9, QStringLiteral("b"), QStringLiteral("u2")),
                                  BookMember(8, QStringLiteral("c"), QStringLiteral("u3")) },
        std::nullopt));
    // The second argument limits the replacement to book 9: its two rows become one, while book 8
    // keeps its row.
    awaitTask(dao.saveMembers({ BookMember(9, QStringLiteral("a2"), QStringLiteral("u1")) }, 9));
    EXPECT_EQ(awaitTask(dao.listByBook(9)).size(), 1u);
    EXPECT_EQ(awaitTask(dao.listByBook(8)).size(), 1u);

    Book stored(9, QStringLiteral("u1"));
    EXPECT_EQ(awaitTask(dao.listMembersForBook(stored)).front().name, QStringLiteral("a2"));
    Book carried(8, QStringLiteral("u1"));
    carried.members = QList<BookMember> { BookMember(8, QStringLiteral("x"), QStringLiteral("u7")),
        BookMember(8, QStringLiteral("y"), QStringLiteral("u8")) };
    // Book 8 has one stored row, so a size of 2 shows that the carried list wins over the table.
    EXPECT_EQ(awaitTask(dao.listMembersForBook(carried)).size(), 2u);
}

TEST_F(BookMemberDaoTest, DefaultBookHasTheSignedInUserAlone)
{
    BookMemberDao dao;
    Book local(-1, QString());
    AccountManager::resetForTest();
    EXPECT_TRUE(awaitTask(dao.listMembersForBook(local)).empty());
    SignedIn user("u1");
    const auto members = awaitTask(dao.listMembersForBook(local));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].id, QStringLiteral("u1"));
    EXPECT_EQ(members[0].bookId, -1);
}

} // namespace
