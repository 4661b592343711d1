/*
 * Provokes database errors through the provider and checks which of them raise an alert, and how
 * often. The fixture's handler records the alerts as they come, and each test compares that list
 * and then asks whether the repair offer can still be claimed. DbAlerts keeps its state outside
 * the fixture, so it is reset before and after each test.
 */
#include "core/database/db_alerts.h"
#include "core/database/sqlite_malformed_checker.h"
#include "db_test_env.h"

namespace {

class DbAlertsTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        DbAlerts::resetForTest();
        DbAlerts::setHandler([this](DbAlerts::Alert a) { alerts.push_back(a); });
    }
    void TearDown() override
    {
        DbAlerts::resetForTest();
        DbTestEnv::TearDown();
    }

    // Runs a statement that is expected to fail; gives the error's kind.
    std::optional<DbError::Kind> failing(const QString &sql)
    {
        try {
            onDb<void>([sql](SqlConnection &c) { c.rawQuery(sql); });
        } catch (const DbError &e) {
            return e.kind();
        }
        // Reached when the statement succeeds. An empty optional equals no Kind, so the caller's
        // comparison then fails.
        return std::nullopt;
    }

    std::vector<DbAlerts::Alert> alerts;
};

// Damage met by any statement leads to the repair offer, once per run, and
// the start-up check then finds the offer taken.
TEST_F(DbAlertsTest, CorruptionFromAnyStatementOffersTheRepairOnce)
{
    makeFileWithBrokenBillPage();
    EXPECT_TRUE(onDb<bool>([](SqlConnection &c) { return !c.query(QStringLiteral("category")).empty(); }));
    EXPECT_TRUE(alerts.empty()) << "a read that avoids the broken page reports nothing";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(failing(QStringLiteral("SELECT * FROM user_bill")), DbError::Kind::Corrupt);
    EXPECT_EQ(alerts, std::vector<DbAlerts::Alert> { DbAlerts::Alert::Damaged });
    EXPECT_TRUE(awaitTask(SqliteMalformedChecker::checkDBMalformed()));
    EXPECT_FALSE(DbAlerts::claimRepairOffer()) << "the start-up check must not offer it a second time";
}

TEST_F(DbAlertsTest, NewerFileIsNoticedOnceAndOtherErrorsAreNot)
{
    EXPECT_EQ(failing(QStringLiteral("SELECT * FROM no_such_table")), DbError::Kind::MissingTable);
    EXPECT_EQ(failing(QStringLiteral("SELEC 1")), DbError::Kind::Other);
    EXPECT_TRUE(alerts.empty());
    // The file must be reopened for the new version number to count. SELECT 1 needs no table and
    // cannot fail by itself, so the error below comes from opening the file.
    awaitTask(DBProvider::db().close());
    sqlOn(dbPath(), { QStringLiteral("PRAGMA user_version = 999") });
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(failing(QStringLiteral("SELECT 1")), DbError::Kind::NewerVersion);
    EXPECT_EQ(alerts, std::vector<DbAlerts::Alert> { DbAlerts::Alert::NewerVersion });
    EXPECT_TRUE(DbAlerts::claimRepairOffer()) << "a newer file takes no repair offer";
}

} // namespace
