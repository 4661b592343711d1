// What a household's own server does for itself: its certificate, an address
// that stays across starts, and a backup taken while bills come in that
// restores to a server holding every acknowledged one.
#include "app/backup.h"
#include "app/certificate.h"
#include "server/shelf_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslCertificateExtension>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

QFile::Permissions ownerOnly()
{
    return QFile::ReadOwner | QFile::WriteOwner;
}

TEST(ServerCertificateTest, MadeForItsNamesWithAPrivateKeyAndTheFingerprintTheAppShows)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QString error;
    ASSERT_TRUE(ServerCertificate::make(cert, key,
        { QStringLiteral("books.home.arpa"), QStringLiteral("192.168.1.10"), QStringLiteral("fd00::5") },
        &error))
        << error.toStdString();
    EXPECT_EQ(QFile::permissions(key) & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly());

    const QList<QSslCertificate> read = QSslCertificate::fromPath(cert);
    ASSERT_EQ(read.size(), 1);
    const QSslCertificate c = read.first();
    EXPECT_TRUE(c.isSelfSigned());
    const auto alt = c.subjectAlternativeNames();
    EXPECT_TRUE(alt.values(QSsl::DnsEntry).contains(QStringLiteral("books.home.arpa")));
    EXPECT_TRUE(alt.values(QSsl::IpAddressEntry).contains(QStringLiteral("192.168.1.10")));
    EXPECT_TRUE(alt.values(QSsl::IpAddressEntry).contains(QStringLiteral("FD00:0:0:0:0:0:0:5"))
        || alt.values(QSsl::IpAddressEntry).contains(QStringLiteral("fd00::5")))
        << alt.values(QSsl::IpAddressEntry).join(QLatin1Char(',')).toStdString();
    EXPECT_GT(c.expiryDate(), QDateTime::currentDateTimeUtc().addYears(5));
    EXPECT_EQ(ServerCertificate::fingerprint(cert),
        QString::fromLatin1(c.digest(QCryptographicHash::Sha256).toHex(':').toUpper()));

    // A new pair replaces the old one.
    const QString before = ServerCertificate::fingerprint(cert);
    ASSERT_TRUE(ServerCertificate::make(cert, key, { QStringLiteral("localhost") }, &error));
    EXPECT_NE(ServerCertificate::fingerprint(cert), before);
}

// dovane-server itself, as a household starts it.
class ServerProcessTest : public ::testing::Test {
protected:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs to its end (the one-shot commands).
    Run once(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(DOVANE_SERVER_BIN), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()) };
    }
    // Starts it serving; the port it listens on, 0 when it did not start.
    int serve(const QStringList &args)
    {
        const QString portFile = dir.filePath(QStringLiteral("listening"));
        QFile::remove(portFile);
        server = std::make_unique<QProcess>();
        server->start(QStringLiteral(DOVANE_SERVER_BIN),
            args + QStringList { QStringLiteral("--port-file"), portFile });
        for (int i = 0; i < 600 && server->state() != QProcess::NotRunning; ++i) {
            if (QFile f(portFile); f.open(QIODevice::ReadOnly) && f.size() > 0)
                return f.readAll().trimmed().toInt();
            server->waitForFinished(100);
        }
        return 0;
    }
    QString stopServing()
    {
        server->terminate();
        EXPECT_TRUE(server->waitForFinished(30000));
        const QString out = QString::fromUtf8(server->readAllStandardOutput());
        server.reset();
        return out;
    }
    void TearDown() override
    {
        if (server && server->state() != QProcess::NotRunning)
            stopServing();
    }
    QStringList data() const { return { QStringLiteral("--data"), dir.path() }; }

    QTemporaryDir dir;
    std::unique_ptr<QProcess> server;
};

TEST_F(ServerProcessTest, MakesItsCertificateAndPrintsTheFingerprintOnAskingAndAtEveryStart)
{
    const Run made = once(data()
        + QStringList { QStringLiteral("--make-certificate"), QStringLiteral("--cert-name"),
            QStringLiteral("books.home.arpa") });
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString fp = ServerCertificate::fingerprint(dir.filePath(QStringLiteral("cert.pem")));
    ASSERT_FALSE(fp.isEmpty());
    EXPECT_TRUE(made.out.contains(QStringLiteral("SHA-256 fingerprint ") + fp)) << made.out.toStdString();
    EXPECT_TRUE(made.out.contains(QLatin1String("books.home.arpa"))) << made.out.toStdString();
    EXPECT_EQ(
        QFile::permissions(dir.filePath(QStringLiteral("key.pem"))) & ~(QFile::ReadUser | QFile::WriteUser),
        ownerOnly());

    const QString config = dir.filePath(QStringLiteral("config.json"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({ "tls": { "cert": "cert.pem", "key": "key.pem" } })");
    }
    const QStringList withConfig = data() + QStringList { QStringLiteral("--config"), config };
    const Run asked = once(withConfig + QStringList { QStringLiteral("--fingerprint") });
    EXPECT_EQ(asked.exitCode, 0) << asked.err.toStdString();
    EXPECT_EQ(asked.out.trimmed(), QStringLiteral("SHA-256 fingerprint ") + fp);

    ASSERT_GT(serve(withConfig + QStringList { QStringLiteral("--port"), QStringLiteral("0") }), 0);
    EXPECT_TRUE(stopServing().contains(QStringLiteral("SHA-256 fingerprint ") + fp));

    // A key others can read is refused before anything listens.
    QFile::setPermissions(dir.filePath(QStringLiteral("key.pem")), ownerOnly() | QFile::ReadOther);
    const Run refused = once(withConfig + QStringList { QStringLiteral("--port"), QStringLiteral("0") });
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("can be read by every user")))
        << refused.err.toStdString();
}

TEST_F(ServerProcessTest, MakesItsCertificateOnFirstStartWhenConfiguredTo)
{
    const QString config = dir.filePath(QStringLiteral("config.json"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({ "tls": { "cert": "cert.pem", "key": "key.pem", "make": true } })");
    }
    const QStringList args = data()
        + QStringList { QStringLiteral("--config"), config, QStringLiteral("--port"), QStringLiteral("0") };
    ASSERT_GT(serve(args), 0);
    const QString fp = ServerCertificate::fingerprint(dir.filePath(QStringLiteral("cert.pem")));
    ASSERT_FALSE(fp.isEmpty());
    EXPECT_TRUE(stopServing().contains(fp));
    // Kept, not made anew, at the next start.
    ASSERT_GT(serve(args), 0);
    EXPECT_TRUE(stopServing().contains(fp));
}

TEST_F(ServerProcessTest, KeepsThePortItFirstTookAcrossStarts)
{
    const int first = serve(data() + QStringList { QStringLiteral("--port"), QStringLiteral("0") });
    ASSERT_GT(first, 0);
    const QString out = stopServing();
    EXPECT_TRUE(out.contains(QStringLiteral("reachable at http://127.0.0.1:%1").arg(first)))
        << out.toStdString();
    EXPECT_EQ(serve(data()), first);
    stopServing();
    EXPECT_EQ(serve(data()), first) << "and again";
}

// Two servers on one data folder would each write its database, outbox and
// files as if alone: the second is refused before it touches any of them,
// and the first serves on.
TEST_F(ServerProcessTest, ASecondServerOnTheSameDataFolderIsRefusedAtStart)
{
    const int port = serve(data() + QStringList { QStringLiteral("--port"), QStringLiteral("0") });
    ASSERT_GT(port, 0);
    const QString kept = dir.filePath(QStringLiteral("port"));
    const QByteArray keptBefore = [&] {
        QFile f(kept);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const Run second = once(data() + QStringList { QStringLiteral("--port"), QStringLiteral("0") });
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(
        second.err.contains(QStringLiteral("another dovane-server (process %1) is using the data folder")
                                .arg(server->processId())))
        << second.err.toStdString();
    QFile f(kept);
    EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), keptBefore)
        << "the refused server kept no port of its own";

    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    EXPECT_TRUE(c.Get("/")) << "the first serves on";
}

// A second server on a port the first listens on would be handed a share of
// its devices' connections, answering them from another database: it is
// refused at start, and every request still reaches the first.
TEST_F(ServerProcessTest, ASecondServerOnAPortInUseIsRefusedAtStart)
{
    const int port = serve(data() + QStringList { QStringLiteral("--port"), QStringLiteral("0") });
    ASSERT_GT(port, 0);
    QTemporaryDir other;
    const Run second
        = once({ QStringLiteral("--data"), other.path(), QStringLiteral("--port"), QString::number(port) });
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port)))
        << second.err.toStdString();

    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    EXPECT_TRUE(c.Get("/")) << "the first serves on";
}

// A server killed outright leaves its lock file behind; the lock itself
// went with the process, so the next start is not blocked.
TEST_F(ServerProcessTest, AKilledServerDoesNotBlockTheNextStart)
{
    const QStringList args = data() + QStringList { QStringLiteral("--port"), QStringLiteral("0") };
    ASSERT_GT(serve(args), 0);
    server->kill();
    ASSERT_TRUE(server->waitForFinished(30000));
    server.reset();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("dovane-server.lock"))));

    EXPECT_GT(serve(args), 0);
    EXPECT_EQ(server->state(), QProcess::Running);
}

TEST_F(ServerProcessTest, BackupOfARunningServerIsPrivateAndRefusesToOverwrite)
{
    ASSERT_GT(serve(data() + QStringList { QStringLiteral("--port"), QStringLiteral("0") }), 0);
    const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
    const Run taken = once(data() + QStringList { QStringLiteral("--backup"), copy });
    EXPECT_EQ(taken.exitCode, 0) << taken.err.toStdString();
    EXPECT_GT(QFileInfo(copy).size(), 0);
    EXPECT_EQ(QFile::permissions(copy) & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly());
    const Run again = once(data() + QStringList { QStringLiteral("--backup"), copy });
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("exists"))) << again.err.toStdString();
}

// A backup taken while bills are pushed, restored as the household guide
// says (the copy in place of dovane.sqlite), serves every bill that was
// acknowledged before it began, each whole.
TEST(ServerBackupTest, ABackupTakenDuringPushesRestoresEveryAcknowledgedBill)
{
    ServerFixture live;
    ASSERT_TRUE(live.start());
    const ShelfUser ann = makeShelfUser(live, QStringLiteral("ann"));

    std::mutex m;
    std::condition_variable grew;
    std::vector<qint64> acknowledged;
    std::atomic_bool stop { false };
    std::thread pusher([&] {
        for (qint64 id = 1; !stop && id < 100000; ++id) {
            const TestClient::Answer a = ann.post(QStringLiteral("bill/syncall"),
                { { QStringLiteral("v"),
                    dumpJsonText(Json { { "bills",
                        { { "changelist",
                            dumpJson(Json::array({ shelfBill(id, -1, 100 + id) }))
                                .toStdString() } } } }) } });
            if (a.ec() == 200) {
                std::lock_guard lock(m);
                acknowledged.push_back(id);
                grew.notify_all();
            }
        }
    });
    const auto count = [&] {
        std::lock_guard lock(m);
        return acknowledged.size();
    };
    const auto waitFor = [&](size_t n) {
        std::unique_lock lock(m);
        return grew.wait_for(lock, std::chrono::seconds(60), [&] { return acknowledged.size() >= n; });
    };
    ASSERT_TRUE(waitFor(20)) << "pushes are answered";
    std::vector<qint64> before;
    {
        std::lock_guard lock(m);
        before = acknowledged;
    }
    const QString copy = QDir(live.dataDir()).filePath(QStringLiteral("backup.sqlite"));
    QString error;
    const bool taken = writeBackup(live.config(), copy, &error);
    const size_t during = count();
    const bool more = waitFor(during + 10); // pushes carry on after it
    stop = true;
    pusher.join();
    ASSERT_TRUE(taken) << error.toStdString();
    EXPECT_TRUE(more);
    // What the device holds when the server goes back to the copy: its pull
    // position and a book made after the backup.
    const Json deviceTimes = ann.pullAll().lastTimes;
    const qint64 bookAfterBackup = ann.createBook(QStringLiteral("after the backup"));

    ServerFixture restored;
    QDir().mkpath(restored.dataDir());
    ASSERT_TRUE(QFile::copy(copy, QDir(restored.dataDir()).filePath(QStringLiteral("dovane.sqlite"))));
    ASSERT_TRUE(restored.start());
    ShelfUser annThere { ann.id, restored.client() };
    annThere.client.setToken(ann.client.token());
    const ShelfUser::Pulled pulled = annThere.pullAll();
    for (qint64 id : before) {
        ASSERT_TRUE(pulled.changes.count(id)) << "acknowledged bill " << id << " is missing";
        EXPECT_EQ(pulled.changes.at(id).value("updatetime", qint64(0)), 100 + id) << id;
    }
    EXPECT_LE(pulled.changes.size(), count());
    // The restored server numbers its changes and ids past everything the
    // device holds: the device's next pull gets what changed after the
    // restore, and a new book never takes the id of the one it still has.
    const qint64 afterRestore = 900000;
    annThere.push({ shelfBill(afterRestore, -1, 7) });
    EXPECT_TRUE(annThere.pullAll(deviceTimes).changes.count(afterRestore))
        << "a bill pushed after the restore is missed by a device that pulled before it";
    EXPECT_NE(annThere.createBook(QStringLiteral("after the restore")), bookAfterBackup);

    // A PostgreSQL server is backed up with pg_dump, and says so.
    ServerConfig pg = live.config();
    pg.database.driver = QStringLiteral("postgres");
    EXPECT_FALSE(writeBackup(pg, copy + QStringLiteral(".pg"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("pg_dump"))) << error.toStdString();
}

} // namespace
