/*
 * Checks against a test database that each DAO finds and deletes rows by the key column of its own
 * table, and how books are counted, looked up and reordered for a user. Rows are put in as raw
 * JSON under the real column names, so a DAO that used a wrong column would not find them. The DAO
 * calls return tasks, and awaitTask finishes each one before the next statement relies on it.
 */
#include "dao_test_support.h"
#include "database/asset_dao.h"
#include "database/asset_snapshot_dao.h"
#include "database/book_dao.h"
#include "database/currency_dao.h"
#include "database/kv_dao.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"
#include "database/tag_dao.h"
#include "database/user_budget_dao.h"

namespace {

class TableRegisterTest : public DbTestEnv { };

// Every by-key operation matches the table's real key column.
TEST_F(TableRegisterTest, ByKeyLookupsUseEachTablesKeyColumn)
{
    // The tables looked up below name their keys planid, symbol, bookid and transid, so one shared
    // column name could not serve them.
    putRows(QStringLiteral("saving_plan"),
        { Json { { "planid", "p1" }, { "userid", "u" }, { "name", "n" }, { "mode", "custom" },
            { "rule", "{}" } } });
    putRows(QStringLiteral("currency3"),
        { Json { { "symbol", "USD" }, { "name", "Dollar" }, { "sign", "$" }, { "type", 0 },
            { "baseprice", 7.0 }, { "pricetime", 1 } } });
    putRows(QStringLiteral("user_book2"), { Json { { "bookid", 9 }, { "userid", "u" } } });
    putRows(QStringLiteral("saving_transaction"),
        { Json { { "transid", "t1" }, { "planid", "p1" }, { "userid", "u" }, { "amount", 1.0 } } });

    EXPECT_TRUE(awaitTask(SavingPlanDao().findById(QStringLiteral("p1"))));
    EXPECT_TRUE(awaitTask(CurrencyDao().findById(QStringLiteral("USD"))));
    EXPECT_TRUE(awaitTask(BookDao().findById(9)));
    EXPECT_TRUE(awaitTask(SavingTransactionDao().findById(QStringLiteral("t1"))));
    EXPECT_TRUE(awaitTask(BookDao().deleteByKey(9)));
    EXPECT_TRUE(awaitTask(CurrencyDao().deleteByKey(QStringLiteral("USD"))));
    EXPECT_FALSE(awaitTask(CurrencyDao().findById(QStringLiteral("USD"))));
}

TEST_F(TableRegisterTest, BookQueriesByOwnerOrMember)
{
    // u1 owns books 1 and 3 and is a member of 2, while 4 is neither. With -1 for any visibility
    // that makes 3 books; with visible 0 it leaves 2 and 3.
    putRows(QStringLiteral("user_book2"),
        { Json { { "bookid", 1 }, { "userid", "u1" }, { "visible", 1 } },
            Json { { "bookid", 2 }, { "userid", "u2" }, { "memberid", "u1" }, { "visible", 0 } },
            Json { { "bookid", 3 }, { "userid", "u1" }, { "visible", 0 } },
            Json { { "bookid", 4 }, { "userid", "u2" }, { "visible", 0 } } });
    BookDao dao;
    EXPECT_EQ(awaitTask(dao.totalCount(QStringLiteral("u1"), -1)), 3);
    EXPECT_EQ(awaitTask(dao.totalCount(QStringLiteral("u1"), 0)), 2);
    EXPECT_TRUE(awaitTask(dao.findByUserAndId(2, QStringLiteral("u1"))));
    EXPECT_FALSE(awaitTask(dao.findByUserAndId(4, QStringLiteral("u1"))));
    // A missing id gives no book, rather than just any book of the user.
    EXPECT_FALSE(awaitTask(dao.findByUserAndId(std::nullopt, QStringLiteral("u1"))));

    // The position in the list becomes the sort value: book 3 gets 0 and book 1 gets 1.
    awaitTask(dao.reOrder({ *awaitTask(dao.findById(3)), *awaitTask(dao.findById(1)) }));
    EXPECT_EQ(awaitTask(dao.findById(3))->sort, 0);
    EXPECT_EQ(awaitTask(dao.findById(1))->sort, 1);
}

} // namespace
