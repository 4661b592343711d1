/*
 * Checks how upload traces are listed, filtered and pruned by age and count. The fixture installs
 * a manual clock at kNow, so the cutoffs are exact to the millisecond, and resets the DAO's static
 * prune time, which would otherwise carry over between tests. Rows that must be there before a
 * prune go in through putTraces, since dao.save can prune by itself.
 */
#include "common/time/clock.h"
#include "dao_test_support.h"
#include "database/image_upload_trace_dao.h"

namespace {

constexpr qint64 kNow = 1'700'000'000'000LL;

class ImageUploadTraceDaoTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        clock = std::make_shared<ManualClock>(kNow);
        Clock::setInstance(clock);
        ImageUploadTraceDao::resetPruneTimeForTest();
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        ImageUploadTraceDao::resetPruneTimeForTest();
        DbTestEnv::TearDown();
    }
    static ImageUploadTrace trace(const QString &id, qint64 createdAt, const char *status = "done")
    {
        ImageUploadTrace t;
        t.id = id;
        t.createdAt = createdAt;
        t.status = QString::fromLatin1(status);
        return t;
    }
    // Rows written as another run left them, without pruning.
    static void putTraces(const std::vector<ImageUploadTrace> &traces)
    {
        std::vector<Json> rows;
        for (const auto &t : traces)
            rows.push_back(t.toDbMap());
        putRows(ImageUploadTraceDao::kTable, rows);
    }
    // Counts with a plain query, because dao.list prunes and would change the number being
    // checked.
    static int count()
    {
        return int(onDb<std::vector<Json>>([](SqlConnection &c) {
            return c.query(ImageUploadTraceDao::kTable);
        }).size());
    }
    std::shared_ptr<ManualClock> clock;
    ImageUploadTraceDao dao;
};

TEST_F(ImageUploadTraceDaoTest, PruneKeepsTheNewest500AndThirtyDays)
{
    std::vector<ImageUploadTrace> traces;
    for (int i = 0; i < 501; ++i)
        traces.push_back(trace(QStringLiteral("t%1").arg(i), kNow - 1000 - i));
    traces.push_back(trace(QStringLiteral("edge"), kNow - ImageUploadTraceDao::kRetentionMs));
    traces.push_back(trace(QStringLiteral("old"), kNow - ImageUploadTraceDao::kRetentionMs - 1));
    putTraces(traces);

    const auto listed = awaitTask(dao.list());
    // Of the 503 rows, t0 to t499 stay. t500 and edge are both within the age limit but fall
    // beyond the newest 500.
    EXPECT_EQ(listed.size(), 500u);
    EXPECT_EQ(listed.front().id, QStringLiteral("t0"));
    EXPECT_EQ(listed.back().id, QStringLiteral("t499"));
    EXPECT_EQ(count(), 500);
}

TEST_F(ImageUploadTraceDaoTest, CutoffBoundary)
{
    putTraces({ trace(QStringLiteral("edge"), kNow - ImageUploadTraceDao::kRetentionMs),
        trace(QStringLiteral("old"), kNow - ImageUploadTraceDao::kRetentionMs - 1) });
    // With two rows the count limit plays no part: a trace exactly kRetentionMs old stays, one a
    // millisecond older goes.
    onDb<void>([](SqlConnection &c) { ImageUploadTraceDao::prune(c, kNow); });
    EXPECT_TRUE(awaitTask(dao.findById(QStringLiteral("edge"))));
    EXPECT_FALSE(awaitTask(dao.findById(QStringLiteral("old"))));
}

TEST_F(ImageUploadTraceDaoTest, SavesPruneOncePerDayListAlways)
{
    awaitTask(dao.save(trace(QStringLiteral("a"), kNow))); // first save of the run prunes
    // A creation time of 0 lies far behind the cutoff, so the first prune that runs must remove
    // this row.
    putTraces({ trace(QStringLiteral("stale1"), 0) });
    clock->advanceMs(ImageUploadTraceDao::kPruneEveryMs - 1);
    awaitTask(dao.save(trace(QStringLiteral("b"), kNow)));
    // The rows are a, stale1 and b, as the interval is still one millisecond short.
    EXPECT_EQ(count(), 3); // not due yet
    clock->advanceMs(1);
    awaitTask(dao.save(trace(QStringLiteral("c"), kNow)));
    EXPECT_EQ(count(), 3); // stale1 went, c came

    putTraces({ trace(QStringLiteral("stale2"), 0) });
    // No time has passed since the last prune, yet stale2 is gone and a, b and c remain: listing
    // does not wait for the interval.
    EXPECT_EQ(awaitTask(dao.list()).size(), 3u);
}

TEST_F(ImageUploadTraceDaoTest, ListByStatusNewestFirstAndClear)
{
    putTraces({ trace(QStringLiteral("f1"), kNow - 30, "failed"), trace(QStringLiteral("ok"), kNow - 20),
        trace(QStringLiteral("f2"), kNow - 10, "failed") });
    QStringList ids;
    for (const auto &t : awaitTask(dao.list(QStringLiteral("failed"))))
        ids << t.id;
    EXPECT_EQ(ids, (QStringList { "f2", "f1" }));
    awaitTask(dao.clear());
    EXPECT_EQ(count(), 0);
}

} // namespace
