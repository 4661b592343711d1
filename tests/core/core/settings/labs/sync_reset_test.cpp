#include "../../snyc/sync_fixture.h"
#include "bean/book.h"
#include "core/settings/labs/sync_reset.h"
#include "core/snyc/pull/tags_sync_pull_impl.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "support/scoped_clock.h"

namespace {

// A signed-in user whose bills came from the server, next to another user
// of this device with bills and pull positions of his own.
class SyncResetTest : public SyncFixture {
protected:
    static constexpr const char *kOther = "u_other";

    void SetUp() override
    {
        SyncFixture::SetUp();
        for (qint64 id = 1; id <= 3; ++id)
            sync->putBill(uid, bill(id, 7, 10 + double(id), Bill::StatusSynced).toJson());
        ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startSync(true)));
        ASSERT_EQ(localRows().size(), 3u);
        ASSERT_TRUE(KV::getUserString(DataSyncPullImpl::kTimesKey));

        // The other user's book 9 with one synced bill; his pull positions.
        Book other(9, QString::fromLatin1(kOther));
        awaitTask(BookDao().update(other));
        Bill theirs = bill(50, 9, 5, Bill::StatusSynced);
        theirs.userid = QString::fromLatin1(kOther);
        saveLocal(theirs);
        Bill theirsDefault = bill(51, -1, 6, Bill::StatusSynced);
        theirsDefault.userid = QString::fromLatin1(kOther);
        saveLocal(theirsDefault);
        KV::saveSysString(otherKey(DataSyncPullImpl::kTimesKey), QStringLiteral("{\"9\":12}"));
        KV::saveSysString(otherKey(TagsSyncPullImpl::kTimeKey), QStringLiteral("77"));

        // A change of this user not pushed yet.
        saveLocal(bill(60, 7, 8, Bill::StatusChanged));
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        SyncFixture::TearDown();
    }
    static QString otherKey(const QString &key) { return QString::fromLatin1(kOther) + u'_' + key; }
    bool runDone() { return !DataSyncerV2::instance().isRunning(); }
    // This user's pull positions as the settings file on disk holds them.
    std::optional<Json> positionsOnDisk() { return userSettingOnDisk(DataSyncPullImpl::kTimesKey); }
};

TEST_F(SyncResetTest, AResetPullsTheUsersBillsAgainAndLeavesAnotherUsersRowsAndPositions)
{
    // A bill the server dropped meanwhile must not survive the reset.
    sync->deleteBill(uid, 3);
    KV::flush();
    const std::optional<Json> oldPositions = positionsOnDisk();
    ASSERT_TRUE(oldPositions);
    const auto pullsBefore = server.requestsTo("/syncv2/pull").size();

    const Done done = awaitTask(SyncReset::run());
    ASSERT_TRUE(done);
    // Killed now, the device must not come back with the old positions.
    EXPECT_NE(positionsOnDisk(), oldPositions);
    ASSERT_TRUE(pumpUntil([&] {
        return server.requestsTo("/syncv2/pull").size() > pullsBefore && runDone();
    })) << "the reset starts a run";

    const auto rows = localRows();
    EXPECT_TRUE(rows.count(1) && rows.count(2)) << "the user's bills came back";
    EXPECT_EQ(rows.at(1)["money"].get<double>(), 11);
    EXPECT_FALSE(rows.count(3)) << "pulled from the beginning, without what the server deleted";
    ASSERT_TRUE(rows.count(50) && rows.count(51)) << "another user's rows stay";
    EXPECT_EQ(rows.at(50)["status"].get<int>(), Bill::StatusSynced);
    ASSERT_TRUE(rows.count(60)) << "a change not pushed is kept";
    EXPECT_TRUE(serverBills().count(60)) << "and pushed after the pull";

    // The first page of the new run asks from the beginning.
    const auto pulls = server.requestsTo("/syncv2/pull");
    EXPECT_EQ(pulls[pullsBefore].formField("lasttimes"), QStringLiteral("{}"));
    // The other user is not made to pull again, nor does he lose positions.
    EXPECT_EQ(KV::getSysString(otherKey(DataSyncPullImpl::kTimesKey)), QStringLiteral("{\"9\":12}"));
    EXPECT_EQ(KV::getSysString(otherKey(TagsSyncPullImpl::kTimeKey)), QStringLiteral("77"));
}

// The bills stay until the server's copy is in: a reset whose pull does not
// go through to the last page deletes nothing and says so, and the positions
// it forgot are forgotten on disk too.
TEST_F(SyncResetTest, AResetWhosePullFailsLeavesEveryRowAndSaysSo)
{
    const struct {
        const char *name;
        std::function<void()> fault;
    } cases[] = {
        { "no answer", [this] { server.setFault("/syncv2/pull", PeerFault::DropRequest); } },
        { "server error", [this] { server.setFault("/syncv2/pull", PeerFault::Http500); } },
        { "a page that does not read", [this] { sync->failNext(SyncFault::MissingDeletes); } },
        { "a failure after the first page",
            [this] {
                sync->setPageSize(1);
                sync->setAfterPullPage([this](int pages) {
                    if (pages == 1)
                        server.setFault("/syncv2/pull", PeerFault::Http500);
                });
            } },
    };
    sync->deleteBill(uid, 3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = localRows();
        ASSERT_EQ(before.size(), 6u);
        toasts.clear();
        c.fault();
        const Done done = awaitTask(SyncReset::run(), 20000);
        EXPECT_FALSE(done);
        ASSERT_TRUE(pumpUntil([&] { return runDone(); }));
        const auto after = localRows();
        EXPECT_EQ(after.size(), before.size());
        for (const auto &[id, row] : before)
            EXPECT_TRUE(after.count(id)) << id;
        EXPECT_TRUE(toasts.contains(S::sync_reset_failed())) << toasts.join(u'|').toStdString();
        if (std::string_view(c.name) == "no answer") {
            EXPECT_FALSE(positionsOnDisk()) << "forgotten before the pull, durably";
        }
        server.clearFaults();
        sync->clearFaults();
        sync->setAfterPullPage(nullptr);
        sync->setPageSize(50);
    }
    // With the server back, the reset goes through.
    ASSERT_TRUE(awaitTask(SyncReset::run(), 20000));
    ASSERT_TRUE(pumpUntil([&] { return runDone(); }));
    const auto rows = localRows();
    EXPECT_TRUE(rows.count(1) && rows.count(2) && rows.count(50) && rows.count(60));
    EXPECT_FALSE(rows.count(3));
}

TEST_F(SyncResetTest, AConfirmedResetHoldsOffTheNextForAMinuteForThatUserOnly)
{
    ScopedManualClock clock(1'800'000'000'000LL);
    ASSERT_TRUE(SyncReset::allowed());
    ASSERT_TRUE(awaitTask(SyncReset::run()));
    ASSERT_TRUE(pumpUntil([&] { return runDone(); }));
    const struct {
        qint64 afterMs;
        bool allowed;
    } cases[] = { { 59'000, false }, { 60'000, false }, { 61'000, true } };
    for (const auto &c : cases) {
        clock.clock->setMs(1'800'000'000'000LL + c.afterMs);
        EXPECT_EQ(SyncReset::allowed(), c.allowed) << c.afterMs;
    }
    clock.clock->setMs(1'800'000'001'000LL);
    const QString me = heldUser();
    holdAccount(QString::fromLatin1(kOther), QStringLiteral("tok"));
    EXPECT_TRUE(SyncReset::allowed()) << "another user has his own limit";
    holdAccount(me, peer->issueToken(me));
    EXPECT_FALSE(SyncReset::allowed());
}

} // namespace
