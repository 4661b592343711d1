#include "core/snyc/pull/tags_sync_pull_impl.h"

#include "sync_fixture.h"

#include <atomic>

namespace {
// A clock the stand-in's thread may move while the client reads it.
class SteppingClock : public Clock {
public:
    explicit SteppingClock(qint64 ms)
        : ms(ms)
    {
    }
    qint64 nowMs() const override { return ms.load(); }
    std::atomic<qint64> ms;
};

Json tag(const char *id, const char *name)
{
    return Json { { "id", id }, { "groupid", nullptr }, { "name", name }, { "userid", "u" }, { "sort", 0 } };
}
} // namespace

class TagsSyncPullTest : public SyncFixture {
protected:
    std::map<QString, QString> localTags()
    {
        const auto rows = awaitTask(DBProvider::db().run<std::vector<Json>>(
            [](SqlConnection &c) { return c.query(QStringLiteral("bill_tags8")); }));
        std::map<QString, QString> out;
        for (const Json &r : rows)
            out[fromStd(r["id"].get<std::string>())] = fromStd(r["name"].get<std::string>());
        return out;
    }
    // -7 stands for "nothing stored", so a missing time can't be mistaken for a stored 0.
    qint64 storedTime() { return KV::getUserInt(TagsSyncPullImpl::kTimeKey, -7).value_or(-7); }
};

// The stored time is the clock before the first request: whatever the
// server changed while the pages were read is asked for again next time.
TEST_F(TagsSyncPullTest, FirstPullPagesUntilNoMoreAndStoresTheTimeTakenBeforeIt)
{
    auto clock = std::make_shared<SteppingClock>(1700000000000);
    Clock::setInstance(clock);
    sync->setTagPageSize(2);
    for (const char *id : { "t1", "t2", "t3", "t4", "t5" })
        sync->putTag(uid, tag(id, id));
    // Each page moves the clock on by a minute, so after three pages it reads 1700000180000. Only
    // a time read before the first page can still be 1700000000000.
    sync->setAfterTagPage([clock](int) { clock->ms += 60000; });

    TagsSyncPullImpl puller;
    const PullResult r = awaitTask(puller.start());
    sync->setAfterTagPage({});
    Clock::setInstance(nullptr);

    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.count, 5);
    const auto log = server.requestsTo("/tag/syncall");
    // Five tags in pages of two come as 2, 2 and 1, hence three requests, numbered from page 0.
    ASSERT_EQ(log.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i].formField("page"), QString::number(i));
        EXPECT_EQ(log[i].formField("lasttime"), "0");
    }
    EXPECT_EQ(localTags().size(), 5u);
    EXPECT_EQ(storedTime(), 1700000000000);
}

TEST_F(TagsSyncPullTest, DeletionsGoBeforeTheChangesOfTheSamePage)
{
    // t9 has to be in the local table first, or its deletion would prove nothing.
    awaitTask(TagsSyncPullImpl::saveSyncResult(Json { { "update", Json::array({ tag("t9", "gone") }) } }));
    server.route("/tag/syncall", [](const PeerRequest &) {
        // t1 is both deleted and updated: were the deletions applied last, it would be missing at
        // the end. The null entry must be passed over without being counted.
        return apiOk(Json { { "delete", Json::array({ "t1", "t9" }) },
            { "update", Json::array({ tag("t1", "kept"), nullptr }) } });
    });
    TagsSyncPullImpl puller;
    const PullResult r = awaitTask(puller.start());
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.count, 3) << "one changed tag and two deleted ids";
    EXPECT_EQ(localTags(), (std::map<QString, QString> { { "t1", "kept" } }));
}

// A failed pull keeps the pages it saved but leaves the time, so the next
// run asks again from the old one.
TEST_F(TagsSyncPullTest, AFailedPullLeavesTheTime)
{
    struct Case {
        const char *name;
        bool endless; // every page says there is more
        int requests;
    };
    // The endless case comes last because it replaces the route that the first case relies on.
    const Case cases[]
        = { { "http500 on page 1", false, 2 }, { "endless pages", true, TagsSyncPullImpl::kMaxPages } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearLog();
        // Set again for each case, so that 42 afterwards means this run did not write the time.
        KV::saveUserInt(TagsSyncPullImpl::kTimeKey, 42);
        if (c.endless) {
            server.route("/tag/syncall", [](const PeerRequest &) {
                return apiOk(Json { { "update", Json::array({ tag("e", "e") }) }, { "hasmore", 1 } });
            });
        } else {
            sync->setTagPageSize(1);
            sync->putTag(uid, tag("a", "a"));
            sync->putTag(uid, tag("b", "b"));
            // The first request is answered normally, the second fails.
            sync->setAfterTagPage([this](int page) {
                if (page == 0)
                    server.setFault("/tag/syncall", PeerFault::Http500, 1);
            });
        }
        TagsSyncPullImpl puller;
        const PullResult r = awaitTask(puller.start(), 30000);
        sync->setAfterTagPage({});
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(server.requestsTo("/tag/syncall").size(), c.requests);
        EXPECT_EQ(storedTime(), 42);
        EXPECT_FALSE(localTags().empty()) << "the pages read before stay saved";
    }
}
