/*
 * Checks when the default categories are written into the database and when they must not be. A
 * signed-out read through BasePresenter triggers the write, while direct calls to
 * DefaultCategorySeed::ensure choose the language and report whether anything was written. Row
 * counts taken past the presenter then reveal a repeated, partial or unwanted write. The account
 * state is reset around each test because being signed in turns the seeding off.
 */
#include "core/category/default_category_seed.h"

#include "../../database/dao_test_support.h"
#include "core/category/base_presenter.h"
#include "database/category_dao.h"

namespace {

class DefaultCategorySeedTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        AccountManager::resetForTest();
    }
    void TearDown() override
    {
        AccountManager::resetForTest();
        DbTestEnv::TearDown();
    }
    // Counts both levels in the default book, straight from the table, so counting cannot itself
    // set off the seeding as a presenter read would.
    static int rowsOf(const QString &user)
    {
        return awaitTask(DBProvider::db().run<int>([user](SqlConnection &c) {
            return int(
                c.query(CategoryDao::kTable, QStringLiteral("userid=? AND bookid=-1"), { user }).size());
        }));
    }
    // When signed out this read is also the action under test, since it may write the catalogue
    // first. A failed load is reported and gives an empty list.
    static QStringList rootNames(int type)
    {
        BasePresenter presenter;
        const Result<QList<Category>> roots = awaitTask(presenter.loadList(-1, type));
        EXPECT_TRUE(roots.ok());
        QStringList names;
        for (const Category &c : roots ? roots.value() : QList<Category> {})
            names << c.name.value_or(QString());
        return names;
    }
    const QString local = BasePresenter::kLocalUserId;
};

// The first read signed out finds the catalogue; later reads and starts add nothing.
TEST_F(DefaultCategorySeedTest, SignedOutReadWritesTheCatalogueOnce)
{
    const QStringList expense = rootNames(0);
    ASSERT_FALSE(expense.isEmpty());
    EXPECT_EQ(expense.front(), QStringLiteral("餐饮"));
    EXPECT_EQ(expense.back(), QStringLiteral("其他"));
    EXPECT_EQ(rootNames(1).front(), QStringLiteral("工资"));
    const int written = rowsOf(local);
    EXPECT_GT(written, 20);

    // As the next start of the app: the connection opens again.
    awaitTask(DBProvider::db().close());
    // The language differs from the first write on purpose: a second write would show up as
    // English names or extra rows.
    const Result<bool> again = awaitTask(DefaultCategorySeed::ensure(local, QStringLiteral("en")));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value());
    EXPECT_EQ(rootNames(0), expense);
    EXPECT_EQ(rowsOf(local), written);

    CategoryDao dao;
    const auto fallback = awaitTask(dao.findDefaultCategory(local, -1, 1));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->name, QStringLiteral("其他"));
}

TEST_F(DefaultCategorySeedTest, NamesFollowTheInterfaceLanguageOfTheWrite)
{
    // Runs before any read, because the first write fixes the language and the later read only
    // finds those rows.
    ASSERT_TRUE(awaitTask(DefaultCategorySeed::ensure(local, QStringLiteral("zh_HK"))).value());
    EXPECT_EQ(rootNames(0).front(), QStringLiteral("餐飲"));
}

// A write that fails midway leaves no half catalogue, and the next read writes it whole.
TEST_F(DefaultCategorySeedTest, FailedWriteIsRolledBack)
{
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so rows
        // inserted earlier vanish only if the writer rolls back.
        c.execute(QStringLiteral(
            "CREATE TRIGGER refuse_child BEFORE INSERT ON category "
            "WHEN NEW.level = 2 AND NEW.sort = 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }));
    const Result<bool> failed = awaitTask(DefaultCategorySeed::ensure(local, QStringLiteral("zh_CN")));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(rowsOf(local), 0);

    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DROP TRIGGER refuse_child")); }));
    EXPECT_FALSE(rootNames(0).isEmpty());
    EXPECT_GT(rowsOf(local), 20);
}

// Only the signed-out default book is seeded, and only while it is empty.
TEST_F(DefaultCategorySeedTest, SeedsNothingWhereCategoriesExistOrSomeoneIsSignedIn)
{
    {
        // The sign-in lasts for this block only; the reads after it are signed out again.
        SignedIn user("u5");
        EXPECT_TRUE(rootNames(0).isEmpty());
    }
    EXPECT_EQ(rowsOf(local), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("u5")), 0);

    // The one existing row is an income category, yet the expense read below stays empty: the
    // whole book must be empty before it is seeded, not just the type being read.
    putRows(CategoryDao::kTable,
        { Json { { "id", 7 }, { "name", "mine" }, { "type", 1 }, { "userid", toStd(local) },
            { "parentid", -1 }, { "level", 1 }, { "editable", 1 }, { "bookid", -1 } } });
    EXPECT_TRUE(rootNames(0).isEmpty());
    EXPECT_EQ(rowsOf(local), 1);
}

} // namespace
