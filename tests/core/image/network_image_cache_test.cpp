#include "common/time/clock.h"
#include "core/image/network_image_cache.h"
#include "core/startup/first_frame_gate.h"
#include "peer/stand_in_server.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CacheFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.route("/icon.png", [](const PeerRequest &) {
            PeerResponse r = PeerResponse::text("PNGBYTES");
            r.contentType = "image/png";
            return r;
        });
        server.route("/missing.png", [](const PeerRequest &) { return PeerResponse::text("no", 404); });
    }
    QString url(const char *path) const { return server.baseUrl() + QLatin1String(path); }

    // Waits for one `ready` or `failed` of the cache.
    static bool settle(NetworkImageCache &cache)
    {
        int ready = 0, failed = 0;
        QObject guard;
        QObject::connect(&cache, &NetworkImageCache::ready, &guard, [&] { ++ready; });
        QObject::connect(&cache, &NetworkImageCache::failed, &guard, [&] { ++failed; });
        pumpUntil([&] { return ready > 0 || failed > 0; }, 5000);
        return ready > 0;
    }

    StandInServer server;
    QTemporaryDir dir;
};

TEST_F(CacheFixture, DownloadsOnceThenServesFromMemoryAndDisk)
{
    NetworkImageCache cache(dir.path());
    const QString u = url("/icon.png");
    EXPECT_FALSE(cache.cached(u));
    cache.request(u);
    cache.request(u); // a second ask while the first runs is not a second download
    ASSERT_TRUE(settle(cache));
    EXPECT_EQ(server.requestsTo("/icon.png").size(), 1);
    EXPECT_EQ(cache.cached(u), QByteArray("PNGBYTES"));

    // A fresh cache over the same folder finds the file without the network.
    NetworkImageCache again(dir.path());
    EXPECT_EQ(again.cached(u), QByteArray("PNGBYTES"));
    EXPECT_EQ(server.requestsTo("/icon.png").size(), 1);

    again.clear();
    EXPECT_FALSE(again.cached(u));
}

TEST_F(CacheFixture, FailuresAreNotCached)
{
    NetworkImageCache cache(dir.path());
    const QString u = url("/missing.png");
    cache.request(u);
    EXPECT_FALSE(settle(cache));
    EXPECT_FALSE(cache.cached(u));
    EXPECT_FALSE(QFile::exists(cache.fileFor(u)));

    // The address can be asked for again.
    auto again = cache.fetch(u);
    EXPECT_FALSE(awaitTask(std::move(again)).has_value());
    EXPECT_EQ(server.requestsTo("/missing.png").size(), 2);
}

TEST_F(CacheFixture, AFailedAddressWaitsLongerAfterEachFailureButAFetchAsksAtOnce)
{
    auto clock = std::make_shared<ManualClock>(1'000'000);
    Clock::setInstance(clock);
    NetworkImageCache cache(dir.path());
    const QString u = url("/missing.png");
    auto asked = [&] { return server.requestsTo("/missing.png").size(); };
    cache.request(u);
    EXPECT_FALSE(settle(cache));
    ASSERT_EQ(asked(), 1);

    // Rows painted again at once ask nothing, until the wait has passed.
    struct Step {
        qint64 advanceMs;
        qsizetype askedAfter;
    };
    const Step steps[] = {
        { 0, 1 },
        { 14'999, 1 },
        { 1, 2 }, // 15 s after the first failure
        { 29'999, 2 }, // the second failure waits 30 s
        { 1, 3 },
    };
    for (const Step &s : steps) {
        clock->advanceMs(s.advanceMs);
        // Counted before the request: the server can log it before this
        // thread looks, and the reply must still be waited for.
        const qsizetype before = asked();
        cache.request(u);
        if (before < s.askedAfter) {
            EXPECT_FALSE(settle(cache));
        }
        EXPECT_EQ(asked(), s.askedAfter) << "after " << s.advanceMs << " ms more";
    }

    // A fetch (a user's save or share) asks at once all the same.
    auto again = cache.fetch(u);
    EXPECT_FALSE(awaitTask(std::move(again)).has_value());
    EXPECT_EQ(asked(), 4);
    Clock::setInstance(nullptr);
}

TEST(NetworkImageCache, OnlyWebAddressesAreFetched)
{
    for (const char *u :
        { "file:///etc/passwd", "assets/a.png", "/tmp/x.png", "ftp://h/x.png", "http:///x.png" })
        EXPECT_FALSE(NetworkImageCache::isFetchable(QString::fromLatin1(u))) << u;
    EXPECT_TRUE(NetworkImageCache::isFetchable(QStringLiteral("https://h.example/x.svg")));
}

// The default book cover is packaged: a book shows it with the server down
// or never reached, whichever host its address names; a picture of another
// name is still downloaded.
TEST_F(CacheFixture, TheDefaultCoverIsReadFromThePackageOnAnyHost)
{
    server.route("/headerimages2/other.jpg", [](const PeerRequest &) {
        PeerResponse r = PeerResponse::text("OTHER");
        r.contentType = "image/jpeg";
        return r;
    });
    NetworkImageCache cache(dir.path());
    for (const QString &u : { url("/headerimages2/book_cover_default.jpg!headerimages2"),
             QStringLiteral("http://127.0.0.1:1/headerimages2/book_cover_default.jpg"),
             QStringLiteral("https://res.example/headerimages2/book_cover_default.jpg!x") }) {
        SCOPED_TRACE(u.toStdString());
        const std::optional<QByteArray> bytes = cache.cached(u);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_TRUE(bytes->startsWith("\x89PNG"));
        EXPECT_EQ(awaitTask(cache.fetch(u)), bytes);
    }
    EXPECT_TRUE(server.requestsTo("/headerimages2/book_cover_default.jpg").empty());
    EXPECT_FALSE(cache.cached(url("/headerimages2/other.jpg")));
    EXPECT_EQ(awaitTask(cache.fetch(url("/headerimages2/other.jpg"))), QByteArray("OTHER"));
}

TEST(NetworkImageCache, FileNamesNeverCarryTheAddress)
{
    NetworkImageCache cache(QStringLiteral("/tmp/c"));
    const QString f = cache.fileFor(QStringLiteral("https://h/../../etc/passwd"));
    EXPECT_EQ(QFileInfo(f).absolutePath(), QStringLiteral("/tmp/c"));
    EXPECT_FALSE(f.contains(QLatin1String("..")));
}

TEST_F(CacheFixture, MemoryIsBoundedButDiskKeepsEvicted)
{
    NetworkImageCache cache(dir.path(), 10); // room for one 8-byte image
    server.route("/other.png", [](const PeerRequest &) { return PeerResponse::text("OTHERIMG"); });
    cache.request(url("/icon.png"));
    ASSERT_TRUE(settle(cache));
    cache.request(url("/other.png"));
    ASSERT_TRUE(settle(cache));
    // The first left memory but is still read back from its file.
    EXPECT_EQ(cache.cached(url("/icon.png")), QByteArray("PNGBYTES"));
    EXPECT_EQ(server.requestsTo("/icon.png").size(), 1);
}

TEST_F(CacheFixture, FetchWaitsForTheDownloadAndReportsProgress)
{
    NetworkImageCache cache(dir.path());
    const QString u = url("/icon.png");
    QList<qint64> received;
    QObject::connect(&cache, &NetworkImageCache::progress, [&](const QString &at, qint64 got, qint64) {
        if (at == u)
            received << got;
    });
    EXPECT_EQ(awaitTask(cache.fetch(u)), QByteArray("PNGBYTES"));
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.last(), 8);
    // A second fetch is served without the network.
    EXPECT_EQ(awaitTask(cache.fetch(u)), QByteArray("PNGBYTES"));
    EXPECT_EQ(server.requestsTo("/icon.png").size(), 1);

    EXPECT_EQ(awaitTask(cache.fetch(url("/missing.png"))), std::nullopt);
    EXPECT_EQ(awaitTask(cache.fetch(QStringLiteral("/tmp/local.png"))), std::nullopt);
}

TEST_F(CacheFixture, FetchesWhoseDownloadsSettleTogetherEachGetTheirOwnBytes)
{
    server.route("/other.png", [](const PeerRequest &) { return PeerResponse::text("OTHERBYTES"); });
    NetworkImageCache cache(dir.path());
    QCoro::Task<std::optional<QByteArray>> icon = cache.fetch(url("/icon.png"));
    QCoro::Task<std::optional<QByteArray>> other = cache.fetch(url("/other.png"));
    QCoro::Task<std::optional<QByteArray>> iconAgain = cache.fetch(url("/icon.png"));
    QCoro::Task<std::optional<QByteArray>> missing = cache.fetch(url("/missing.png"));
    // The requests go out; their answers arrive while this thread runs no
    // event loop, so they settle in one pass once it runs again.
    QCoreApplication::processEvents();
    ASSERT_TRUE(pollUntil([&] {
        return server.requestsTo("/icon.png").size() == 1 && server.requestsTo("/other.png").size() == 1
            && server.requestsTo("/missing.png").size() == 1;
    })) << "the requests never reached the stand-in";
    EXPECT_EQ(awaitTask(std::move(icon)), QByteArray("PNGBYTES"));
    EXPECT_EQ(awaitTask(std::move(other)), QByteArray("OTHERBYTES"));
    EXPECT_EQ(awaitTask(std::move(iconAgain)), QByteArray("PNGBYTES"));
    EXPECT_EQ(awaitTask(std::move(missing)), std::nullopt);
    pumpEvents(50);
    EXPECT_EQ(server.requestsTo("/icon.png").size(), 1);
}

TEST_F(CacheFixture, LastErrorNamesTheHttpAnswerOrTheTransportFailure)
{
    NetworkImageCache cache(dir.path());
    const QString missing = url("/missing.png");
    EXPECT_FALSE(awaitTask(cache.fetch(missing)));
    const auto http = cache.lastError(missing);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->httpStatus, 404);
    EXPECT_FALSE(http->message.isEmpty());

    const QString refused = QStringLiteral("http://127.0.0.1:1/x.png");
    EXPECT_FALSE(awaitTask(cache.fetch(refused)));
    const auto transport = cache.lastError(refused);
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->httpStatus, 0);

    // A later success forgets the failure.
    server.route("/missing.png", [](const PeerRequest &) { return PeerResponse::text("BACK"); });
    EXPECT_EQ(awaitTask(cache.fetch(missing)), QByteArray("BACK"));
    EXPECT_FALSE(cache.lastError(missing));
}

TEST_F(CacheFixture, StoreRemoveFileAndEvictDropTheRightCopies)
{
    NetworkImageCache cache(dir.path());
    const QString u = QStringLiteral("https://img.example/a!webpsmall240");
    int ready = 0;
    QObject::connect(&cache, &NetworkImageCache::ready, [&] { ++ready; });
    cache.store(u, "LOCALJPG");
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(QFile::exists(cache.fileFor(u)));
    EXPECT_EQ(cache.cached(u), QByteArray("LOCALJPG"));

    // The file goes, the memory copy stays until it is evicted too.
    cache.removeFile(u);
    EXPECT_FALSE(QFile::exists(cache.fileFor(u)));
    EXPECT_EQ(cache.cached(u), QByteArray("LOCALJPG"));
    cache.evict(u);
    EXPECT_FALSE(cache.cached(u));

    // Evicting alone leaves the disk copy, which is read back.
    cache.store(u, "AGAIN");
    cache.evict(u);
    EXPECT_EQ(cache.cached(u), QByteArray("AGAIN"));

    cache.store(u, QByteArray());
    EXPECT_EQ(cache.cached(u), QByteArray("AGAIN"));
}

TEST_F(CacheFixture, AFetchAskedBeforeTheFirstRowsGoesOutOnceTheyAreShown)
{
    struct Reopen {
        ~Reopen() { FirstFrameGate::instance().open(); }
    } reopen;
    FirstFrameGate::instance().close(60'000);
    NetworkImageCache cache(dir.path());
    const QString u = url("/icon.png");
    cache.request(u);
    cache.request(u);
    pumpEvents(20);
    EXPECT_TRUE(server.requestsTo("/icon.png").isEmpty());
    FirstFrameGate::instance().open();
    ASSERT_TRUE(settle(cache));
    EXPECT_EQ(server.requestsTo("/icon.png").size(), 1); // the second ask waited with the first
    EXPECT_EQ(cache.cached(u), QByteArray("PNGBYTES"));
}

} // namespace
