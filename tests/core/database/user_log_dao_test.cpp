#include "dao_test_support.h"
#include "database/user_log_dao.h"

namespace {

class UserLogDaoTest : public DbTestEnv {
protected:
    std::vector<Json> logs()
    {
        return awaitTask(DBProvider::db().run<std::vector<Json>>(
            [](SqlConnection &c) { return c.query(QStringLiteral("user_log"), QString(), {}, "logid"); }));
    }
};

// An id drawn again (in another run, say) never overwrites the entry that
// has it: the new entry takes the next free id, on every road that writes.
TEST_F(UserLogDaoTest, AnEqualIdNeverReplacesAnEntry)
{
    UserLog first = UserLog::newLog(QStringLiteral("t"), QStringLiteral("first"));
    first.logid = 1000;
    UserLog second = UserLog::newLog(QStringLiteral("t"), QStringLiteral("second"));
    second.logid = 1000;
    UserLog third = UserLog::newLog(QStringLiteral("t"), QStringLiteral("third"));
    third.logid = 1001;
    ASSERT_TRUE(awaitTask(UserLogDao().insertOrReplace(first)));
    ASSERT_TRUE(awaitTask(UserLogDao().insertOrReplace(second)));
    // Inside another write's transaction, as the bill saves log.
    UserLog fourth = UserLog::newLog(QStringLiteral("t"), QStringLiteral("fourth"));
    fourth.logid = 1000;
    const qint64 stored = awaitTask(DBProvider::db().run<qint64>([row = fourth.toDbJson()](SqlConnection &c) {
        return c.transaction([&] { return UserLogDao::insertOn(c, row); });
    }));
    EXPECT_EQ(stored, 1002);
    ASSERT_TRUE(awaitTask(UserLogDao().insertOrReplace(third)));

    const auto rows = logs();
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::pair<qint64, std::string>> expected { { 1000, "first" }, { 1001, "second" },
        { 1002, "fourth" }, { 1003, "third" } };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["logid"].get<qint64>(), expected[i].first);
        EXPECT_NE(rows[i]["message"].dump().find(expected[i].second), std::string::npos) << rows[i].dump();
    }
}

} // namespace
