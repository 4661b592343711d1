// Two devices of one account edit bills at random and synchronise through
// the stand-in, or through our own server behind a stand-in wire, under
// injected faults, optionally with their clocks apart.
// Every write remembers the version it was made from and its edit time (the
// writing device's clock, always after the version it was made from, as the
// editor stamps it); after fault-free rounds both databases must equal the
// server, no bill may be there twice, and each bill must hold the latest
// write of any device: never a version a later write had replaced, and of
// writes made apart, edits and deletions alike, the one with the later time.
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "peer/forwarding_peer.h"
#include "support/real_server.h"
#include "sync_fixture.h"
#include "test_paths.h"

#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>

#include <signal.h>

namespace {
// One write of a bill: a version (the remark it left, or a deletion mark),
// the version it was made from and its edit time.
struct Write {
    std::string version;
    std::string parent; // empty for the first write
    qint64 time = 0;
    bool deletion = false;
    int device = 0;
};

struct Content {
    double money = 0;
    qint64 book = 1;
    std::string remark;
    bool operator==(const Content &) const = default;
};

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// "o<device>-<n>" names a bill for its whole life, whatever its id becomes.
std::string originOf(const std::string &remark)
{
    return remark.substr(0, remark.find('|'));
}

Content contentOf(const Json &row)
{
    return Content { row["money"].get<double>(), row["bookid"].get<qint64>(),
        row["remark"].get<std::string>() };
}

// What is wrong with `final` (a version, or none when the bill is gone)
// given every write of the bill; empty when it is the latest write.
std::string judge(const std::vector<Write> &writes, const std::optional<std::string> &final)
{
    std::set<std::string> replaced; // versions some later write was made from, directly or not
    std::map<std::string, const Write *> byVersion;
    for (const Write &w : writes)
        byVersion[w.version] = &w;
    for (const Write &w : writes)
        for (std::string p = w.parent; !p.empty() && replaced.insert(p).second;)
            p = byVersion.count(p) ? byVersion[p]->parent : std::string();
    std::vector<const Write *> heads;
    for (const Write &w : writes)
        if (!replaced.count(w.version))
            heads.push_back(&w);
    if (!final) {
        for (const Write *h : heads) {
            if (!h->deletion)
                continue;
            const auto later
                = std::find_if(heads.begin(), heads.end(), [h](const Write *o) { return o->time > h->time; });
            if (later == heads.end())
                return {};
        }
        return "gone although no deletion was its latest write";
    }
    if (replaced.count(*final))
        return "holds " + *final + ", which a later write replaced";
    const auto it = byVersion.find(*final);
    if (it == byVersion.end())
        return "holds " + *final + ", which nobody wrote";
    for (const Write *h : heads)
        if (h->time > it->second->time)
            return "holds " + *final + " although " + (h->deletion ? "its deletion" : h->version)
                + " is later";
    return {};
}
} // namespace

// The causal judge itself, on small histories.
TEST(SyncCausalJudge, FindsReplacedVersionsAndUndoneDeletions)
{
    const std::vector<Write> edits = { { "v0", "", 1 }, { "a1", "v0", 2 }, { "b2", "a1", 3 } };
    const std::vector<Write> concurrent = { { "v0", "", 1 }, { "a1", "v0", 2 }, { "b2", "v0", 3 } };
    const std::vector<Write> deleted = { { "v0", "", 1 }, { "a1", "v0", 2 }, { "d", "a1", 3, true } };
    const std::vector<Write> editAfterDelete = { { "v0", "", 1 }, { "d", "v0", 2, true }, { "a1", "v0", 3 } };
    const std::vector<Write> deleteAfterEdit = { { "v0", "", 1 }, { "a1", "v0", 2 }, { "d", "v0", 3, true } };
    struct Case {
        const char *name;
        const std::vector<Write> &writes;
        std::optional<std::string> final;
        bool ok;
    } cases[] = {
        { "latest edit", edits, "b2", true },
        { "later edit lost", edits, "a1", false },
        { "concurrent: the later one", concurrent, "b2", true },
        { "concurrent: the earlier one", concurrent, "a1", false },
        { "deletion kept", deleted, std::nullopt, true },
        { "deletion undone", deleted, "a1", false },
        { "later concurrent edit over a deletion", editAfterDelete, "a1", true },
        { "earlier concurrent deletion over a later edit", editAfterDelete, std::nullopt, false },
        { "later concurrent deletion over an earlier edit", deleteAfterEdit, std::nullopt, true },
        { "earlier concurrent edit over a later deletion", deleteAfterEdit, "a1", false },
        { "lost without a deletion", edits, std::nullopt, false },
        { "a version nobody wrote", edits, "x", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(judge(c.writes, c.final).empty(), c.ok) << c.name << ": " << judge(c.writes, c.final);
}

class SyncConvergenceTest : public SyncFixture {
protected:
    struct Device {
        QString kvPath;
        QString dbPath;
        std::unique_ptr<DBProvider> db;
        std::unique_ptr<DataSyncerV2> syncer;
        std::optional<QString> token; // its own sign-in's; none: the one held
        int made = 0;
    };

    // DOVANE_SYNC_TRACE=1 tells each step on stderr.
    void trace(const std::string &line)
    {
        static const bool on = envInt("DOVANE_SYNC_TRACE", 0) == 1;
        if (on)
            std::cerr << "[sync] " << line << "\n";
    }

    // Every bill id a push or a pull of our own server carries, with its
    // version and edit time, and the change numbers a pull answers.
    void traceExchange(const PeerRequest &q, const PeerResponse &a)
    {
        const Json answer = parseJsonOrDiscarded(QString::fromUtf8(a.body));
        const Json data = answer.is_object() ? answer.value("data", Json()) : Json();
        auto billLine = [](const Json &b) {
            if (!b.is_object())
                return std::string("?");
            return std::to_string(b.value("id", qint64(0))) + "=" + b.value("remark", std::string()) + "@"
                + std::to_string(b.value("updatetime", qint64(0))) + " book "
                + std::to_string(b.value("bookid", qint64(0)));
        };
        std::string line;
        if (q.path == "/bill/syncall") {
            const Json v = parseJsonOrDiscarded(q.formField(QStringLiteral("v")));
            const Json bills = v.is_object() ? v.value("bills", Json()) : Json();
            const Json changed = bills.is_object() && bills.value("changelist", Json()).is_string()
                ? parseJsonOrDiscarded(fromStd(bills["changelist"].get<std::string>()))
                : Json::array();
            line = "push";
            for (const Json &b : changed.is_array() ? changed : Json::array())
                line += " " + billLine(b);
            if (bills.is_object() && bills.contains("dellist"))
                line += " deleting " + bills["dellist"].dump();
            line += " -> "
                + (data.is_object() ? data.value("sync_result", Json()).dump() : a.body.toStdString());
        } else if (q.path == "/syncv2/pull") {
            line = "pull from " + q.formField(QStringLiteral("lasttimes")).toStdString();
            if (data.is_object()) {
                for (const Json &b : data.value("changes", Json::array()))
                    line += " " + billLine(b);
                line += " deletes " + data.value("deletes", Json::array()).dump() + " lasttimes "
                    + data.value("lasttimes", Json()).dump() + " hasmore "
                    + data.value("hasmore", Json()).dump();
            } else {
                line += " -> " + a.body.left(200).toStdString();
            }
        } else {
            return;
        }
        trace("server " + line);
    }

    // Device k's clock: the shared edit clock moved by its skew.
    qint64 deviceTime(int k) { return ++clock + (k == 1 ? -skew : 0); }

    void use(Device &d, bool flushCurrent = true)
    {
        active.reset();
        if (flushCurrent)
            KV::flush();
        KV::resetForTest(d.kvPath);
        KV::init();
        if (d.token)
            holdAccount(heldUser(), d.token);
        active = std::make_unique<DBProvider::Scope>(*d.db);
    }

    std::vector<Json> rows()
    {
        return awaitTask(DBProvider::db().run<std::vector<Json>>(
            [](SqlConnection &c) { return c.query(QStringLiteral("user_bill")); }));
    }

    void write(const Json &row)
    {
        awaitTask(DBProvider::db().run<void>(
            [row](SqlConnection &c) { c.insert(QStringLiteral("user_bill"), row, true); }));
    }

    void TearDown() override
    {
        stopRealServer();
        SyncFixture::TearDown();
    }

    // The wire the devices talk over: the stand-in itself, or the one in
    // front of our own server.
    StandInServer &wire() { return link ? *link : server; }

    // A fresh server of our own behind a fresh wire, and a user of its own
    // signed in on both devices: with one token, or, as two desktops of a
    // household are, each device with a sign-in of its own.
    void startRealServer()
    {
        stopRealServer();
        real = std::make_unique<RealServer>();
        ASSERT_TRUE(real->start());
        link = std::make_unique<StandInServer>();
        ASSERT_TRUE(link->start());
        forward = std::make_unique<ForwardingPeer>(*link, real->baseUrl());
        if (envInt("DOVANE_SYNC_TRACE", 0) == 1)
            forward->setObserver(
                [this](const PeerRequest &q, const PeerResponse &a) { traceExchange(q, a); });
        host = link->baseUrl();
        ApiHttpClient::dropShared(); // the request client keeps the address it was made with
        const RealServer::User u
            = real->registerUser(QStringLiteral("amy@example.com"), QStringLiteral("secret"));
        ASSERT_FALSE(u.token.isEmpty());
        holdAccount(u.id, u.token);
        deviceTokens[0] = deviceTokens[1] = std::nullopt;
        if (ownSignIns) {
            const RealServer::User second
                = real->signIn(QStringLiteral("amy@example.com"), QStringLiteral("secret"));
            ASSERT_EQ(second.id, u.id);
            ASSERT_FALSE(second.token.isEmpty());
            ASSERT_NE(second.token, u.token);
            deviceTokens[0] = u.token;
            deviceTokens[1] = second.token;
        }
        // Our server keeps only the bills of books the user is a member of.
        for (int i = 1; i <= 3; ++i) {
            books[i] = real->createBook(u, QStringLiteral("Book %1").arg(i));
            ASSERT_GT(books[i], 0);
        }
    }

    void stopRealServer()
    {
        books[1] = 1;
        books[2] = 2;
        books[3] = 3;
        if (link)
            link->stop();
        forward.reset();
        link.reset();
        real.reset();
        RealServer::setPullPageSize(0);
    }

    std::vector<Json> serverCopies() { return real ? real->bills(heldUser()) : sync->bills(heldUser()); }

    void clearFaults()
    {
        wire().clearFaults();
        sync->clearFaults();
        peer->clearFaults();
    }

    std::optional<Json> visibleRow(std::mt19937 &rng)
    {
        std::vector<Json> visible;
        for (const Json &r : rows())
            if (r["status"] != 0)
                visible.push_back(r);
        if (visible.empty())
            return std::nullopt;
        return visible[rng() % visible.size()];
    }

    // Edits or deletes `row` on device `k` as the editor does.
    void change(Json row, int k, bool deletion, std::mt19937 &rng)
    {
        const std::string origin = originOf(row["remark"].get<std::string>());
        Write w;
        w.parent = row["remark"].get<std::string>();
        w.time = std::max(deviceTime(k), parseAsInt(row["updatetime"], 0) + 1);
        w.device = k;
        w.deletion = deletion;
        row["updatetime"] = w.time;
        if (deletion) {
            row["status"] = 0;
            w.version = "deleted by " + std::to_string(k) + " at " + std::to_string(w.time);
        } else {
            row["money"] = double(rng() % 10000) / 100;
            if (rng() % 4 == 0)
                row["bookid"] = books[1 + rng() % 3];
            w.version = origin + "|c" + std::to_string(k) + "t" + std::to_string(w.time);
            row["remark"] = w.version;
            row["status"] = 2;
        }
        history[origin].push_back(w);
        trace("device " + std::to_string(k) + " writes " + w.version + " from " + w.parent);
        write(row);
    }

    void create(Device &d, int k, std::mt19937 &rng)
    {
        Bill b = bill(BillDao::newConflictId(), books[1 + rng() % 3], double(rng() % 10000) / 100);
        const std::string origin = "o" + std::to_string(k) + "-" + std::to_string(d.made++);
        Write w;
        w.time = deviceTime(k);
        w.device = k;
        w.version = origin + "|c" + std::to_string(k) + "t" + std::to_string(w.time);
        b.remark = fromStd(w.version);
        b.createtime = b.updatetime = w.time;
        write(b.toDbJson());
        history[origin].push_back(w);
        trace("device " + std::to_string(k) + " creates " + w.version);
    }

    // Devices of their own sign-ins sometimes push at once after a write,
    // without a pull, as the app does after saving or deleting a bill: a
    // deletion pushed so has not seen the other device's later edits, which
    // the server's deletion rule then keeps. With one token the server cannot
    // tell the devices apart, so there every push follows a pull.
    void pushAfterWrite(Device &d, std::mt19937 &rng)
    {
        if (!ownSignIns || rng() % 3 != 0)
            return;
        trace("push-only run on " + d.dbPath.toStdString());
        awaitTask(d.syncer->startPush(), 30000);
    }

    SyncStartResult fullRun(Device &d)
    {
        trace("full run on " + d.dbPath.toStdString());
        return awaitTask(d.syncer->startSyncWithResult(true), 30000);
    }

    // The device's process dies by SIGKILL between two pull pages and starts
    // again on the same files.
    void killBetweenPages(Device &d, std::mt19937 &rng)
    {
        active.reset();
        KV::flush();
        awaitTask(d.db->close());
        QProcess child;
        std::atomic<qint64> pid { 0 };
        const int page = 1 + int(rng() % 3);
        auto hook = [&pid, page](int pages) {
            if (pages >= page && pid.load() > 0)
                ::kill(pid_t(pid.load()), SIGKILL);
        };
        if (forward)
            forward->setAfterPullPage(hook);
        else
            sync->setAfterPullPage(hook);
        struct Unhook {
            SyncPeer &peer;
            ForwardingPeer *forward;
            ~Unhook()
            {
                peer.setAfterPullPage({});
                if (forward)
                    forward->setAfterPullPage({});
            }
        } unhook { *sync, forward.get() };
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(DOVANE_PROBE),
            { QStringLiteral("sync"), d.dbPath, d.kvPath, wire().baseUrl(), heldUser(),
                heldToken().value_or(QString()) });
        ASSERT_TRUE(child.waitForStarted(10000));
        pid = child.processId();
        // Bounded: the child's requests time out within seconds.
        ASSERT_TRUE(child.waitForFinished(30000));
        ++childRuns;
        if (child.exitStatus() == QProcess::CrashExit)
            ++kills;
        d.syncer = std::make_unique<DataSyncerV2>();
        use(d, false); // the child's settings, not this process's old copy
    }

    // One run with at most one injected fault; `interrupt` stops it at a
    // random moment and starts the syncer afresh.
    void syncWithFault(Device &d, std::mt19937 &rng)
    {
        static const QByteArray paths[] = { "/tag/syncall", "/syncv2/pull", "/bill/syncall" };
        const QByteArray path = paths[rng() % 3];
        const int kind = int(rng() % 13);
        trace("sync with fault kind " + std::to_string(kind) + " on " + path.toStdString());
        bool interrupt = false;
        switch (kind) {
        case 0:
            wire().setFault(path, PeerFault::Http500, 1);
            break; // reply lost after the server acted
        case 1:
            wire().setFault(path, PeerFault::ResetMidReply, 1);
            break;
        case 2:
            wire().setFault(path, PeerFault::DropRequest, 1);
            break;
        case 3:
            if (rng() % 4 == 0)
                wire().setFault(path, PeerFault::Delay, 1, 1300); // past the time-out
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            // Answers only the stand-in gives; our own server answers as it does.
            if (real)
                break;
            if (kind == 4)
                sync->failNext(SyncFault::PartialAck);
            else if (kind == 5)
                sync->failNext(SyncFault::HasFailed);
            else if (kind == 6)
                sync->failNext(SyncFault::Conflict);
            else if (kind == 7)
                sync->failNext(SyncFault::NullBillSet);
            else
                peer->failNext(path, ApiFault::EmptyMessage); // refused before acting
            break;
        case 9:
            interrupt = true;
            break;
        case 10:
            if (withKills && rng() % 3 == 0) {
                killBetweenPages(d, rng);
                return;
            }
            break;
        default:
            break; // fault-free
        }
        QTimer killer;
        killer.setSingleShot(true);
        DataSyncerV2 *syncer = d.syncer.get();
        QObject::connect(&killer, &QTimer::timeout, [syncer] { syncer->interrupt(); });
        if (interrupt)
            killer.start(int(rng() % 40));
        fullRun(d);
        killer.stop();
        if (interrupt)
            d.syncer = std::make_unique<DataSyncerV2>();
        clearFaults();
    }

    // Device k's push is applied but its answer lost, so its edit stays
    // pending; the other device then changes the same bill.
    void lostAnswerRace(Device (&devices)[2], int k, std::mt19937 &rng)
    {
        use(devices[k]);
        const auto row = visibleRow(rng);
        if (!row)
            return;
        change(*row, k, false, rng);
        wire().setFault("/bill/syncall", rng() % 2 ? PeerFault::Http500 : PeerFault::ResetMidReply, 1);
        fullRun(devices[k]);
        clearFaults();
        const int o = 1 - k;
        use(devices[o]);
        fullRun(devices[o]);
        for (const Json &r : rows())
            if (r["id"] == (*row)["id"] && r["status"] != 0) {
                change(r, o, rng() % 3 == 0, rng);
                if (rng() % 2)
                    fullRun(devices[o]);
            }
    }

    void runSeed(unsigned seed, int steps)
    {
        std::mt19937 rng(seed);
        history.clear();
        Device devices[2];
        for (int i = 0; i < 2; ++i) {
            devices[i].kvPath = dir.filePath(QStringLiteral("kv%1_%2.json").arg(seed).arg(i));
            devices[i].dbPath = dir.filePath(QStringLiteral("dev%1_%2.db").arg(seed).arg(i));
            devices[i].db = DBProvider::createForFile(devices[i].dbPath);
            devices[i].syncer = std::make_unique<DataSyncerV2>();
            devices[i].token = deviceTokens[i];
        }
        const int pageSize = 2 + int(rng() % 5);
        if (real)
            RealServer::setPullPageSize(pageSize);
        else
            sync->setPageSize(pageSize);

        for (int step = 0; step < steps; ++step) {
            const int k = int(rng() % 2);
            Device &d = devices[k];
            use(d);
            const int action = int(rng() % 100);
            if (action < 30) {
                create(d, k, rng);
                pushAfterWrite(d, rng);
            } else if (action < 58) {
                if (const auto row = visibleRow(rng)) {
                    change(*row, k, action >= 46, rng);
                    pushAfterWrite(d, rng);
                }
            } else if (action < 63) {
                lostAnswerRace(devices, k, rng);
            } else {
                syncWithFault(d, rng);
            }
        }

        // Fault-free rounds until both devices hold nothing pending, and
        // none did as the last round started, so each has pulled what the
        // other pushed. A deletion the server holds back (the bill changed
        // since the device's last pull) goes in a later round.
        auto pending = [&] {
            for (Device &d : devices) {
                use(d);
                for (const Json &r : rows())
                    if (r["status"] != 1)
                        return true;
            }
            return false;
        };
        bool wasPending = pending();
        for (int round = 0; round < 5; ++round) {
            for (Device &d : devices) {
                use(d);
                EXPECT_EQ(fullRun(d), SyncStartResult::completed);
            }
            const bool now = pending();
            if (round >= 1 && !now && !wasPending)
                break;
            wasPending = now;
        }

        std::map<qint64, Content> onServer;
        std::map<std::string, std::string> finalOf;
        for (const Json &b : serverCopies()) {
            onServer[b["id"].get<qint64>()] = contentOf(b);
            const std::string remark = b["remark"].get<std::string>();
            const auto [it, fresh] = finalOf.emplace(originOf(remark), remark);
            EXPECT_TRUE(fresh) << originOf(remark) << " is on the server twice";
        }
        for (int i = 0; i < 2; ++i) {
            use(devices[i]);
            std::map<qint64, Content> local;
            for (const Json &r : rows()) {
                EXPECT_EQ(r["status"], 1) << "device " << i << " still has " << r.dump();
                local[r["id"].get<qint64>()] = contentOf(r);
            }
            EXPECT_TRUE(local == onServer) << "device " << i << " differs from the server";
        }
        for (const auto &[origin, writes] : history) {
            const auto found = finalOf.find(origin);
            const std::optional<std::string> final
                = found == finalOf.end() ? std::nullopt : std::optional<std::string>(found->second);
            const std::string fault = judge(writes, final);
            if (!fault.empty()) {
                ++wrongBills;
                std::string story;
                for (const Write &w : writes)
                    story += "\n  " + w.version + " from " + (w.parent.empty() ? "-" : w.parent) + " at "
                        + std::to_string(w.time) + " on device " + std::to_string(w.device);
                ADD_FAILURE() << origin << " " << fault << "; its writes:" << story;
            }
        }
        active.reset();
    }

    std::map<std::string, std::vector<Write>> history;
    // The books bills go to, by the number the steps draw (1 to 3).
    qint64 books[4] = { 0, 1, 2, 3 };
    std::unique_ptr<RealServer> real;
    std::unique_ptr<StandInServer> link;
    std::unique_ptr<ForwardingPeer> forward;
    std::unique_ptr<DBProvider::Scope> active;
    bool ownSignIns = false; // each device signs in on its own (our own server only)
    std::optional<QString> deviceTokens[2];
    std::atomic<qint64> clock { 1800000000 }; // the edit clock
    qint64 skew = 0; // device 1's clock is this many seconds behind device 0's
    bool withKills = true;
    int childRuns = 0;
    int kills = 0;
    int wrongBills = 0;
};

class SyncConvergenceSkewTest : public SyncConvergenceTest, public ::testing::WithParamInterface<int> {
protected:
    void runSeeds(bool ownServer);
};
// The same against our own server, the stand-in's faults on the wire in
// front of it, both devices with one token: the server cannot tell them
// apart, so its deletion rule never acts and the latest-edit rule and the
// client's tombstones converge alone.
class RealServerSyncConvergenceTest : public SyncConvergenceSkewTest { };
// Each device with a sign-in of its own, as two desktops of a household
// are: the server tells their pushes apart, and its deletion rule (per token,
// the changes last pulled) acts between them.
class RealServerOwnSignInsSyncConvergenceTest : public SyncConvergenceSkewTest {
protected:
    RealServerOwnSignInsSyncConvergenceTest() { ownSignIns = true; }
};

// DOVANE_SYNC_SEEDS, DOVANE_SYNC_STEPS and DOVANE_SYNC_SEED widen a run;
// DOVANE_SYNC_ALL=1 runs every seed instead of stopping at the first
// failing one, and prints the count of failing seeds and bills. The
// parameter is the seconds device 1's clock is behind device 0's.
void SyncConvergenceSkewTest::runSeeds(bool ownServer)
{
    skew = GetParam();
    const int seeds = envInt("DOVANE_SYNC_SEEDS", 3);
    const int steps = envInt("DOVANE_SYNC_STEPS", 300);
    const unsigned first = unsigned(envInt("DOVANE_SYNC_SEED", 1));
    const bool all = envInt("DOVANE_SYNC_ALL", 0) == 1;
    int failedSeeds = 0;
    auto failures = [] {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    };
    for (int i = 0; i < seeds; ++i) {
        const unsigned seed = first + unsigned(i);
        SCOPED_TRACE(
            ::testing::Message() << "seed " << seed << " (DOVANE_SYNC_SEED=" << seed << " repeats it)");
        const int before = failures();
        if (ownServer)
            startRealServer(); // a fresh server and user per seed
        if (HasFatalFailure())
            return;
        runSeed(seed, steps);
        if (failures() > before) {
            ++failedSeeds;
            std::cerr << "sync convergence failed with seed " << seed << "\n";
            if (!all)
                break;
        }
        sync = std::make_unique<SyncPeer>(server, *peer); // a fresh server state per seed
    }
    if (ownServer)
        stopRealServer();
    std::cerr << "sync convergence ("
              << (ownServer ? (ownSignIns ? "own server, own sign-ins, " : "own server, ") : "") << "skew "
              << skew << " s): " << seeds << " seeds, " << failedSeeds << " failing, " << wrongBills
              << " bills not at their latest write; " << childRuns << " child runs, " << kills << " killed\n";
    EXPECT_GT(kills, 0) << "no child was killed between pages";
}

TEST_P(SyncConvergenceSkewTest, TwoDevicesConvergeToTheLatestWriteUnderFaults)
{
    runSeeds(false);
}

TEST_P(RealServerSyncConvergenceTest, TwoDevicesConvergeToTheLatestWriteUnderFaults)
{
    runSeeds(true);
}

TEST_P(RealServerOwnSignInsSyncConvergenceTest, TwoDevicesConvergeToTheLatestWriteUnderFaults)
{
    runSeeds(true);
}

const auto skewName
    = [](const ::testing::TestParamInfo<int> &info) { return "skew" + std::to_string(info.param) + "s"; };
INSTANTIATE_TEST_SUITE_P(Clocks, SyncConvergenceSkewTest, ::testing::Values(0, 30), skewName);
INSTANTIATE_TEST_SUITE_P(Clocks, RealServerSyncConvergenceTest, ::testing::Values(0, 30), skewName);
// Its seeds run longer (more pushes): one suite per skew, each within a
// suite's time limit on a loaded machine.
INSTANTIATE_TEST_SUITE_P(Clocks, RealServerOwnSignInsSyncConvergenceTest, ::testing::Values(0), skewName);
INSTANTIATE_TEST_SUITE_P(
    ClocksApart, RealServerOwnSignInsSyncConvergenceTest, ::testing::Values(30), skewName);
