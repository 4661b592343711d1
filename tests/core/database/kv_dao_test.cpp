/*
 * Checks the key-value store when a key has several rows, one or none, and that saved book covers
 * come back as the list last stored.
 */
#include "dao_test_support.h"
#include "database/kv_dao.h"

namespace {

class KVDaoTest : public DbTestEnv {
protected:
    KVDao dao;
    static KeyValue kv(const char *key, const char *value)
    {
        KeyValue k;
        k.key = QString::fromUtf8(key);
        k.value = QString::fromUtf8(value);
        return k;
    }
};

TEST_F(KVDaoTest, LookupGivesTheValueSavedLast)
{
    // A file written before may hold several rows of one key.
    onDb<void>([](SqlConnection &c) {
        // Raw inserts go past the DAO, whose own save leaves one row per key, so the lookup has to
        // choose among three.
        for (const char *v : { "old", "older?", "newest" })
            c.insert(QStringLiteral("key_value"), Json { { "key", "k" }, { "value", v } }, false);
    });
    EXPECT_EQ(awaitTask(dao.findById(QStringLiteral("k")))->value, QStringLiteral("newest"));

    EXPECT_TRUE(awaitTask(dao.insertOrReplace(kv("k", "mine"))));
    EXPECT_EQ(awaitTask(dao.findById(QStringLiteral("k")))->value, QStringLiteral("mine"));
    // The save left one row for its key.
    EXPECT_EQ(
        awaitTask(dao.listAll(QStringList { QStringLiteral("key") }, { QStringLiteral("k") })).size(), 1u);
    EXPECT_FALSE(awaitTask(dao.findById(QStringLiteral("other"))));
    // Saving no record is reported as false.
    EXPECT_FALSE(awaitTask(dao.insertOrReplace(std::nullopt)));
}

TEST_F(KVDaoTest, BookCoversRoundTrip)
{
    EXPECT_TRUE(awaitTask(dao.loadBookCovers()).isEmpty());
    EXPECT_TRUE(awaitTask(dao.saveBookCovers({ QStringLiteral("a.png"), QStringLiteral("b.png") })));
    EXPECT_TRUE(awaitTask(dao.saveBookCovers({ QStringLiteral("c.png") })));
    // The second save overwrites the first, so a.png and b.png are not merged in.
    EXPECT_EQ(awaitTask(dao.loadBookCovers()), (QStringList { QStringLiteral("c.png") }));
}

} // namespace
