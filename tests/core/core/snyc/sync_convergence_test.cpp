// Two devices of one account edit bills at random and synchronise through
// the stand-in under injected faults; after a fault-free round both
// databases and the server must hold the same bills, none twice, and no
// change that only one device made may be lost.
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "sync_fixture.h"

#include <QTimer>

#include <iostream>
#include <optional>
#include <random>

namespace {
// What a device last wrote for one bill: its content, or none for a deletion.
struct Content {
    double money = 0;
    qint64 book = 1;
    std::string remark;
    bool operator==(const Content &) const = default;
};

struct History {
    std::set<int> touchedBy;
    std::map<int, std::optional<Content>> lastWrite;
};

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// "o<device>-<n>" names a bill for its whole life, whatever its id becomes.
std::string originOf(const std::string &remark) { return remark.substr(0, remark.find('|')); }

Content contentOf(const Json &row)
{
    return Content{row["money"].get<double>(), row["bookid"].get<qint64>(), row["remark"].get<std::string>()};
}
} // namespace

class SyncConvergenceTest : public SyncFixture {
protected:
    struct Device {
        QString kvPath;
        std::unique_ptr<DBProvider> db;
        std::unique_ptr<DataSyncerV2> syncer;
        int made = 0;
        int writes = 0;
    };

    void use(Device &d)
    {
        active.reset();
        KV::flush();
        KV::resetForTest(d.kvPath);
        KV::init();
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

    void clearFaults()
    {
        server.clearFaults();
        sync->clearFaults();
        peer->clearFaults();
    }

    // One run with at most one injected fault; `kill` interrupts it at a
    // random moment and starts the device afresh, as after a crash.
    void syncWithFault(Device &d, std::mt19937 &rng)
    {
        static const QByteArray paths[] = {"/tag/syncall", "/syncv2/pull", "/bill/syncall"};
        const QByteArray path = paths[rng() % 3];
        const int kind = int(rng() % 12);
        bool kill = false;
        switch (kind) {
        case 0: server.setFault(path, PeerFault::Http500, 1); break; // reply lost after the server acted
        case 1: server.setFault(path, PeerFault::ResetMidReply, 1); break;
        case 2: server.setFault(path, PeerFault::DropRequest, 1); break;
        case 3:
            if (rng() % 4 == 0)
                server.setFault(path, PeerFault::Delay, 1, 1300); // past the time-out
            break;
        case 4: sync->failNext(SyncFault::PartialAck); break;
        case 5: sync->failNext(SyncFault::HasFailed); break;
        case 6: sync->failNext(SyncFault::Conflict); break;
        case 7: sync->failNext(SyncFault::NullBillSet); break;
        case 8: peer->failNext(path, ApiFault::EmptyMessage); break; // refused before acting
        case 9: kill = true; break;
        default: break; // fault-free
        }
        QTimer killer;
        killer.setSingleShot(true);
        DataSyncerV2 *syncer = d.syncer.get();
        QObject::connect(&killer, &QTimer::timeout, [syncer] { syncer->interrupt(); });
        if (kill)
            killer.start(int(rng() % 40));
        awaitTask(d.syncer->startSyncWithResult(true), 30000);
        killer.stop();
        if (kill)
            d.syncer = std::make_unique<DataSyncerV2>();
        clearFaults();
    }

    void runSeed(unsigned seed, int steps)
    {
        std::mt19937 rng(seed);
        std::map<std::string, History> model;
        Device devices[2];
        for (int i = 0; i < 2; ++i) {
            devices[i].kvPath = dir.filePath(QStringLiteral("kv%1_%2.json").arg(seed).arg(i));
            devices[i].db = DBProvider::createForFile(dir.filePath(QStringLiteral("dev%1_%2.db").arg(seed).arg(i)));
            devices[i].syncer = std::make_unique<DataSyncerV2>();
        }
        sync->setPageSize(2 + int(rng() % 5));

        for (int step = 0; step < steps; ++step) {
            const int k = int(rng() % 2);
            Device &d = devices[k];
            use(d);
            const int action = int(rng() % 100);
            if (action < 30) {
                Bill b = bill(BillDao::newConflictId(), 1 + qint64(rng() % 3), double(rng() % 10000) / 100);
                const std::string origin = "o" + std::to_string(k) + "-" + std::to_string(d.made++);
                b.remark = fromStd(origin + "|c" + std::to_string(k) + "v0");
                write(b.toDbJson());
                model[origin].touchedBy.insert(k);
                model[origin].lastWrite[k] = Content{b.money, b.bookId, toStd(*b.remark)};
            } else if (action < 62) {
                std::vector<Json> visible;
                for (const Json &r : rows())
                    if (r["status"] != 0)
                        visible.push_back(r);
                if (visible.empty())
                    continue;
                Json row = visible[rng() % visible.size()];
                const std::string origin = originOf(row["remark"].get<std::string>());
                if (action < 48) {
                    row["money"] = double(rng() % 10000) / 100;
                    if (rng() % 4 == 0)
                        row["bookid"] = 1 + qint64(rng() % 3);
                    row["remark"] = origin + "|c" + std::to_string(k) + "v" + std::to_string(++d.writes);
                    row["updatetime"] = row["updatetime"].get<qint64>() + 1;
                    row["status"] = 2;
                    model[origin].lastWrite[k] = contentOf(row);
                } else {
                    row["status"] = 0;
                    model[origin].lastWrite[k] = std::nullopt;
                }
                model[origin].touchedBy.insert(k);
                write(row);
            } else {
                syncWithFault(d, rng);
            }
        }

        // Fault-free rounds until both devices hold nothing pending.
        for (int round = 0; round < 2; ++round)
            for (Device &d : devices) {
                use(d);
                EXPECT_EQ(awaitTask(d.syncer->startSyncWithResult(true), 30000), SyncStartResult::completed);
            }

        std::map<qint64, Content> onServer;
        std::map<std::string, int> copies;
        for (const Json &b : sync->bills(heldUser())) {
            onServer[b["id"].get<qint64>()] = contentOf(b);
            ++copies[originOf(b["remark"].get<std::string>())];
        }
        for (const auto &[origin, n] : copies)
            EXPECT_EQ(n, 1) << origin << " is on the server " << n << " times";
        for (int i = 0; i < 2; ++i) {
            use(devices[i]);
            std::map<qint64, Content> local;
            for (const Json &r : rows()) {
                EXPECT_EQ(r["status"], 1) << "device " << i << " still has " << r.dump();
                local[r["id"].get<qint64>()] = contentOf(r);
            }
            EXPECT_TRUE(local == onServer) << "device " << i << " differs from the server";
        }
        std::map<std::string, Content> byOrigin;
        for (const auto &[id, c] : onServer)
            byOrigin[originOf(c.remark)] = c;
        for (const auto &[origin, h] : model) {
            const auto found = byOrigin.find(origin);
            const std::optional<Content> final =
                found == byOrigin.end() ? std::nullopt : std::optional<Content>(found->second);
            bool matches = false;
            for (const auto &[device, w] : h.lastWrite)
                matches = matches || w == final;
            if (h.touchedBy.size() == 1)
                EXPECT_TRUE(h.lastWrite.begin()->second == final) << origin << ": its only writer's last change is lost";
            else
                EXPECT_TRUE(matches) << origin << ": neither device's last change survived";
        }
        active.reset();
    }

    std::unique_ptr<DBProvider::Scope> active;
};

TEST_F(SyncConvergenceTest, TwoDevicesConvergeUnderFaults)
{
    const int seeds = envInt("DOVANE_SYNC_SEEDS", 2);
    const int steps = envInt("DOVANE_SYNC_STEPS", 300);
    const unsigned first = unsigned(envInt("DOVANE_SYNC_SEED", 1));
    for (int i = 0; i < seeds; ++i) {
        const unsigned seed = first + unsigned(i);
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " (DOVANE_SYNC_SEED=" << seed << " repeats it)");
        runSeed(seed, steps);
        if (HasFailure()) {
            std::cerr << "sync convergence failed with seed " << seed << "\n";
            break;
        }
        sync = std::make_unique<SyncPeer>(server, *peer); // a fresh server state per seed
    }
}
