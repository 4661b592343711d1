#include "common/records/push_limits.h"
#include "server/server_fixture.h"
#include "server/shelf_test_support.h"

#include "util/server_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ServerLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Small limits, so bodies past every one of them stay small.
        fixture.config().maxBodyBytes = 4096;
        fixture.config().maxUploadBytes = 8192;
        ASSERT_TRUE(fixture.start());
    }
    ServerFixture fixture;
};

// Past the operation limit and past what the HTTP layer reads at all: both
// are refused before any operation runs, so the token lives on.
TEST_F(ServerLimitsTest, OversizedLogoutLeavesTheTokenAlive)
{
    const ShelfUser ann = makeShelfUser(fixture, QStringLiteral("ann"));
    for (const int size : { 4096 + 10, 200 * 1024 }) {
        SCOPED_TRACE(size);
        const QByteArray big = "x=" + QByteArray(size, 'x');
        const auto a = ann.client.postRaw(QStringLiteral("account/logout"), big, {});
        EXPECT_EQ(a.status, 413);
        EXPECT_EQ(a.ec(), 413);
        EXPECT_EQ(ann.post(QStringLiteral("account/loginrecords2")).ec(), 200);
    }
}

TEST_F(ServerLimitsTest, PushOfMoreBillsThanTheAppSendsIsRefused)
{
    fixture.stop();
    fixture.config().maxBodyBytes = 2 * 1024 * 1024;
    ASSERT_TRUE(fixture.start());
    const ShelfUser ann = makeShelfUser(fixture, QStringLiteral("ann"));
    std::vector<Json> bills;
    for (int i = 1; i <= PushLimits::kBillsPerPush; ++i)
        bills.push_back(shelfBill(i, -1, 10));
    ann.push(bills); // fails the test unless answered
    bills.push_back(shelfBill(PushLimits::kBillsPerPush + 1, -1, 10));
    Json list = Json::array();
    for (const Json &b : bills)
        list.push_back(b);
    const Json v { { "bills", Json { { "changelist", dumpJson(list).toStdString() } } } };
    EXPECT_EQ(
        ann.post(QStringLiteral("bill/syncall"), { { QStringLiteral("v"), dumpJsonText(v) } }).ec(), 413);
    // Changed and deleted count together.
    const Json mixed { { "bills",
        Json { { "changelist", dumpJson(Json::array({ shelfBill(1, -1, 11) })).toStdString() },
            { "dellist", Json(std::vector<qint64>(size_t(PushLimits::kBillsPerPush), 5)) } } } };
    EXPECT_EQ(
        ann.post(QStringLiteral("bill/syncall"), { { QStringLiteral("v"), dumpJsonText(mixed) } }).ec(), 413);
    EXPECT_EQ(ann.pullAll().changes.size(), size_t(PushLimits::kBillsPerPush));
}

mode_t modeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Under the usual umask the data folder and its files were readable by
// every local user; live codes sit in the outbox in clear.
TEST(FileModesTest, TheDataFolderAndItsFilesAreTheServersAlone)
{
    ServerFixture fixture;
    ASSERT_EQ(::chmod(QFile::encodeName(fixture.dataDir()).constData(), 0755), 0);
    const mode_t before = ::umask(022);
    fixture.config().logFile = QStringLiteral("server.log");
    ASSERT_TRUE(fixture.start());
    fixture.registerUser(QStringLiteral("ann@example.org"), QStringLiteral("pw"));
    const QDir dir(fixture.dataDir());
    EXPECT_EQ(modeOf(dir.path()), 0700u);
    for (const char *name :
        { "dovane.sqlite", "dovane.sqlite-wal", "dovane.sqlite-shm", "server.log", "outbox.txt" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(dir.exists(QLatin1String(name)));
        EXPECT_EQ(modeOf(dir.filePath(QLatin1String(name))), 0600u);
    }
    fixture.stop();
    ServerLog::close();
    ::umask(before);
}

TEST(FileModesTest, ATlsKeyOthersCanReadIsRefused)
{
    QTemporaryDir dir;
    for (const char *name : { "cert.pem", "key.pem" }) {
        QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(
        ::chmod(QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("key.pem"))).constData(), 0644),
        0);
    ServerConfig config;
    config.dataDir = dir.path();
    config.tlsCert = QStringLiteral("cert.pem");
    config.tlsKey = QStringLiteral("key.pem");
    ASSERT_TRUE(config.finish().isEmpty());
    DovaneServer server(config);
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("chmod 600"))) << error.toStdString();
}

} // namespace
