/*
 * Runs the upload queue against two local servers: the API peer, which hands out upload tokens,
 * and a storage peer, which takes only tokens it was told about. A queued item gets a token from
 * the cache or the API, is re-encoded if it decodes as a picture, goes to storage and ends as
 * uploaded or failed, while listeners and a trace row report the way. Tests steer the token
 * handler with refuseTokens and badTokens and delay storage with faults. Settings, database and
 * token cache outlive a single test, so SetUp moves them to a temporary directory and TearDown
 * clears up.
 */
#include "core/upload/file_upload_processor.h"

#include "common/deploy/deploy_settings.h"
#include "common/records/bill.h"
#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/image/network_image_cache.h"
#include "core/kv/kv.h"
#include "core/startup/session_wiring.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/image_upload_trace_recorder.h"
#include "core/upload/qiniu_file_uploader.h"
#include "core/upload/upload_token_cache.h"
#include "database/image_upload_trace_dao.h"
#include "peer/storage_peer.h"
#include "support/api_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>

namespace {

// Builds three parts split by colons, the last a base64url JSON policy with the deadline in
// seconds. The default deadline lies far beyond the 1800000000 of the manual clock used below, so
// a token expires only where a test passes its own deadline.
QString tokenWith(int n, qint64 deadline = 4102444800LL)
{
    const QByteArray policy
        = QByteArray(R"({"scope":"bills","deadline":)") + QByteArray::number(deadline) + "}";
    return QStringLiteral("ak%1:sig:").arg(n)
        + QString::fromLatin1(policy.toBase64(QByteArray::Base64UrlEncoding));
}

// Goes on counting across the tests, so no two calls yield the same token and a stale one can be
// told from a fresh one.
std::atomic<int> tokenSerial { 1 };

class UploadQueueTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        oldDataDir = qgetenv("DOVANE_DATA_DIR");
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        // Closed once the data directory has changed, so that the next use opens a database in the
        // temporary directory.
        awaitTask(DBProvider::db().close());
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        // The cipher puts 4 characters in front and cuts them off again: abc is stored as enc:abc
        // and read back with mid(4).
        KV::setCipher([](const QString &p) { return QStringLiteral("enc:") + p; },
            [](const QString &c) { return c.mid(4); });
        KV::init();
        ASSERT_TRUE(storageServer.start());
        storage = std::make_unique<StoragePeer>(storageServer, QStringLiteral("unused"));
        DeploySettings::overrideForTest(QStringLiteral("qiniu_upload_host"), storageServer.baseUrl());
        DeploySettings::overrideForTest(
            QStringLiteral("bill_image_host"), QStringLiteral("https://img.test/"));
        QiniuFileUploader::clearClientsForTest();
        FileUploadLogManager::clearForTest();
        ImageUploadTraceRecorder::clearForTest();
        ImageUploadTraceDao::resetPruneTimeForTest();
        SessionWiring::install();
        setToastSink([this](const ToastRequest &r) { shownToasts << r.text; });

        peer->addOperation("common/uploadtoken", [this](const PeerRequest &r, const QString &uid) {
            // Counts refused requests too. The checks run in order: wrong fields give 400, then
            // refuseTokens gives 500 that many times, and only then is a token made.
            ++tokenRequests;
            if (r.formField(QStringLiteral("dt")) != "1" || r.formField(QStringLiteral("uid")) != uid)
                return apiError(400, QStringLiteral("bad request"));
            if (refuseTokens > 0) {
                --refuseTokens;
                return apiError(500, QStringLiteral("token service down"));
            }
            const QString token = tokenWith(tokenSerial++);
            // A bad token looks like any other to the client, but the storage peer is not told
            // about it and so refuses it.
            if (badTokens > 0)
                --badTokens;
            else
                storage->acceptToken(token);
            Json data = Json::object();
            data["v"] = token.toStdString();
            return apiOk(data);
        });
        user = signIn();
    }
    void TearDown() override
    {
        // Trace writes still under way would open the database again after it is closed.
        waitFor([] { return FireAndForget::running() == 0; });
        // The processor goes while the peers and the fixture's other members still exist.
        processor.reset();
        setToastSink(nullptr);
        SessionWiring::removeForTest();
        QiniuFileUploader::clearClientsForTest();
        FileUploadLogManager::clearForTest();
        ImageUploadTraceRecorder::clearForTest();
        awaitTask(DBProvider::db().close());
        storage.reset();
        storageServer.stop();
        KV::resetForTest();
        qputenv("DOVANE_DATA_DIR", oldDataDir);
        ApiFixture::TearDown();
    }

    // A small picture picked by the user.
    FileItemPtr picked(const QString &name, int w = 60, int h = 40)
    {
        const QString path = dir.filePath(name);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 200));
        EXPECT_TRUE(img.save(path));
        return makeFileItem({ .path = path });
    }
    // A file above one part that does not decode, so it goes in two parts as it is.
    FileItemPtr bigJunk(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // 5 MiB of one letter; the file is closed when f leaves scope, before the item can be
        // queued.
        QByteArray bytes(5 * 1024 * 1024, 'j');
        f.write(bytes);
        return makeFileItem({ .path = path });
    }
    void storeToken(const QString &token, qint64 at, const QString &owner)
    {
        // Written with the same flag that cachedToken reads with. The three keys belong together:
        // the time is in seconds, and the owner is compared with the signed-in user.
        KV::saveSysString(UploadTokenCache::kTokenKey, token, true);
        KV::saveSysInt(UploadTokenCache::kTimeKey, at);
        KV::saveSysString(UploadTokenCache::kOwnerKey, owner);
    }
    std::optional<QString> cachedToken() const
    {
        return KV::getSysString(UploadTokenCache::kTokenKey, std::nullopt, true);
    }
    // Records every report; waits until each item reached an end state.
    void listen()
    {
        listener = std::make_shared<const FileUploadProcessor::Listener>([this](const FileItemPtr &item) {
            // Copies status and percent, since the shared item goes on changing after the report.
            reports.push_back({ item, item->status, item->percent });
            int running = 0;
            for (const auto &p : processor->pendingItems())
                running += p->status == FileItem::STATUS_UPLOADING;
            maxRunning = std::max(maxRunning, running);
        });
        processor->addCallback(listener);
    }
    bool waitFor(const std::function<bool()> &done, int ms = 10000)
    {
        pumpUntil(done, ms);
        return done();
    }
    // Relies on the number order of the statuses: failed and uploaded must stay above none and
    // uploading.
    static bool ended(const FileItemPtr &i) { return i->status >= FileItem::STATUS_FAILED; }
    std::optional<ImageUploadTrace> trace(const FileItemPtr &item)
    {
        // The final row is written once the trace's first write is done.
        std::optional<ImageUploadTrace> t;
        waitFor([&] {
            // Needs traceId, so call this only for an item that was handed to the queue. A row
            // still marked queued is read again until the time limit.
            t = awaitTask(ImageUploadTraceDao().findById(*item->traceId));
            return t && t->status != "queued";
        });
        return t;
    }

    QTemporaryDir dir;
    QByteArray oldDataDir;
    StandInServer storageServer;
    std::unique_ptr<StoragePeer> storage;
    // Built with the fixture, before SetUp moves the settings, and held by pointer so that
    // TearDown can destroy it early.
    std::unique_ptr<FileUploadProcessor> processor = std::make_unique<FileUploadProcessor>();
    FileUploadProcessor::ListenerPtr listener;
    struct Report {
        FileItemPtr item;
        int status;
        double percent;
    };
    std::vector<Report> reports;
    int maxRunning = 0;
    QStringList shownToasts;
    std::atomic<int> tokenRequests { 0 };
    // This and badTokens count down to 0, after which good tokens are handed out again.
    std::atomic<int> refuseTokens { 0 };
    std::atomic<int> badTokens { 0 };
    QString user;
};

TEST_F(UploadQueueTest, UploadsWithProgressCachesTheImageAndCleansUp)
{
    listen();
    auto item = picked(QStringLiteral("a.png"));
    const QString original = *item->originalPath;
    QFile f(original);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    EXPECT_FALSE(processor->addUploadFiles({}));
    ASSERT_TRUE(processor->addUploadFiles({ item }));
    ASSERT_TRUE(waitFor([&] { return ended(item); }));

    EXPECT_EQ(item->status, FileItem::STATUS_UPLOADED);
    // The path goes once the upload ends, while originalPath stays; with a key and no path the
    // item is shown from its address.
    EXPECT_FALSE(item->path);
    EXPECT_FALSE(item->isLocalFile());
    EXPECT_TRUE(item->isUrl());
    ASSERT_TRUE(item->fileKey);
    EXPECT_EQ(item->fileKey->size(), 32);
    EXPECT_EQ(item->originalPath, original);
    EXPECT_DOUBLE_EQ(item->percent, 1.0);
    EXPECT_FALSE(processor->hasPending());

    // The stored object is the JPEG re-encoding, the picked file is untouched.
    const QByteArray object = storage->object(*item->fileKey);
    EXPECT_EQ(QImage::fromData(object).size(), QSize(60, 40));
    // FF D8 opens a JPEG file; the picked one was a PNG.
    EXPECT_TRUE(object.startsWith("\xFF\xD8"));
    QFile again(original);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Files).isEmpty())
        << "the compressed copy is gone";

    // Shown at once from the cache under the large-image address.
    const auto url = Bill::parseLargeImage(item->fileKey);
    ASSERT_TRUE(url);
    EXPECT_EQ(NetworkImageCache::instance().cached(*url), object);

    // Reports: uploading first, progress while uploading, uploaded last.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().status, FileItem::STATUS_UPLOADING);
    EXPECT_EQ(reports.back().status, FileItem::STATUS_UPLOADED);
    bool sawFullProgress = false;
    // Full progress must be reported while the status is still uploading, ahead of the final
    // report.
    for (const auto &r : reports)
        sawFullProgress = sawFullProgress || (r.status == FileItem::STATUS_UPLOADING && r.percent == 1.0);
    EXPECT_TRUE(sawFullProgress);

    const auto t = trace(item);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->status, "success");
    EXPECT_EQ(t->tokenSource, "network");
    EXPECT_EQ(t->tokenAttempts, 1);
    EXPECT_EQ(t->tokenStatus, 200);
    EXPECT_EQ(t->uploadHost, "auto");
    // The trace holds a hash of the key, not the key itself.
    EXPECT_EQ(t->fileKey, hashUploadFileKey(item->fileKey));
    for (const char *stage : { "queue", "token", "preprocess", "compress", "upload", "cache" })
        EXPECT_TRUE(t->stages.contains(QString::fromLatin1(stage))) << stage;
    EXPECT_EQ(FileUploadLogManager::getLog(item->fileKey), nullptr) << "the step log goes with the task";

    // The token is kept for this user and reused by the next upload.
    EXPECT_TRUE(cachedToken());
    auto second = picked(QStringLiteral("b.png"));
    processor->addUploadFiles({ second });
    ASSERT_TRUE(waitFor([&] { return ended(second); }));
    EXPECT_EQ(second->status, FileItem::STATUS_UPLOADED);
    EXPECT_EQ(tokenRequests.load(), 1);
    EXPECT_EQ(trace(second)->tokenSource, "cache");
}

TEST_F(UploadQueueTest, AtMostTwoRunAndTheThirdWaits)
{
    listen();
    storageServer.setFault("/", PeerFault::Delay, 2, 600);
    auto a = picked(QStringLiteral("a.png"));
    auto b = picked(QStringLiteral("b.png"));
    auto c = picked(QStringLiteral("c.png"));
    ASSERT_TRUE(processor->addUploadFiles({ a, b, c }));
    // Checked without pumping events: the first two items are marked within addUploadFiles itself.
    EXPECT_EQ(a->status, FileItem::STATUS_UPLOADING);
    EXPECT_EQ(b->status, FileItem::STATUS_UPLOADING);
    EXPECT_EQ(c->status, FileItem::STATUS_NONE);
    ASSERT_TRUE(waitFor([&] { return storageServer.requestsTo("/").size() == 2; }));
    EXPECT_EQ(c->status, FileItem::STATUS_NONE) << "waits while two uploads are held";

    ASSERT_TRUE(waitFor([&] { return ended(a) && ended(b) && ended(c); }));
    for (const auto &i : { a, b, c })
        EXPECT_EQ(i->status, FileItem::STATUS_UPLOADED);
    EXPECT_EQ(maxRunning, 2);
    EXPECT_EQ(storage->objectKeys().size(), 3);
}

TEST_F(UploadQueueTest, StoredTokenAgeOwnerAndDeadline)
{
    // Fixes the time at 1800000000 s, so ages one second apart can be tested without waiting.
    auto clock = std::make_shared<ManualClock>(1'800'000'000'000LL);
    Clock::setInstance(clock);
    const qint64 now = clock->nowSeconds();
    struct Case {
        const char *what;
        qint64 storedAt;
        QString owner;
        qint64 deadline;
        bool fromCache;
    } cases[] = {
        { "exactly 6600 s old", now - 6600, user, 4102444800LL, true },
        { "6601 s old", now - 6601, user, 4102444800LL, false },
        { "no stored time", 0, user, 4102444800LL, false },
        { "another user's token", now - 10, QStringLiteral("999"), 4102444800LL, false },
        { "past its own deadline", now - 10, user, now - 1, false },
    };
    for (const Case &c : cases) {
        // A case that ends at the network may leave its new token in the cache, so each case
        // starts from an empty one.
        UploadTokenCache::drop();
        const QString stored = tokenWith(tokenSerial++, c.deadline);
        storeToken(stored, c.storedAt, c.owner);
        const UploadTokenResult r = awaitTask(UploadTokenCache::getUploadToken());
        EXPECT_EQ(r.source, c.fromCache ? "cache" : "network") << c.what;
        EXPECT_EQ(r.token == stored, c.fromCache) << c.what;
        EXPECT_EQ(r.attempts, c.fromCache ? 0 : 1) << c.what;
        // The remaining time is reported even for a token that is not used: 0 at an age of 6600 s,
        // -1 at 6601 s and 6590 at 10 s. Without a stored time there is no age to report.
        if (c.storedAt > 0)
            EXPECT_EQ(r.cacheRemainingSeconds, 6600 - (now - c.storedAt)) << c.what;
        else
            EXPECT_FALSE(r.cacheAgeSeconds) << c.what;
    }
}

TEST_F(UploadQueueTest, SecondTokenRequestAndNoTokenAtAll)
{
    // The first request gets 500 and the second a token, hence two attempts and a final status of
    // 200.
    refuseTokens = 1;
    const UploadTokenResult r = awaitTask(UploadTokenCache::getUploadToken());
    EXPECT_TRUE(r.token);
    EXPECT_EQ(r.source, "network");
    EXPECT_EQ(r.attempts, 2);
    EXPECT_EQ(r.status, 200);

    // Both requests fail: the batch fails at "token", the waiting item at "queue".
    UploadTokenCache::drop();
    // Two refusals are enough to fail all three items: a and b share one token fetch, as a
    // separate one for b would have found the peer answering again. c never starts, so its trace
    // names the queue.
    refuseTokens = 2;
    listen();
    auto a = picked(QStringLiteral("a.png"));
    auto b = picked(QStringLiteral("b.png"));
    auto c = picked(QStringLiteral("c.png"));
    processor->addUploadFiles({ a, b, c });
    ASSERT_TRUE(waitFor([&] { return ended(a) && ended(b) && ended(c); }));
    for (const auto &i : { a, b, c }) {
        EXPECT_EQ(i->status, FileItem::STATUS_FAILED);
        EXPECT_FALSE(i->path);
        EXPECT_FALSE(i->isUrl());
    }
    EXPECT_EQ(shownToasts.count(FileUploadProcessor::kTokenErrorToast), 1);
    EXPECT_EQ(trace(a)->failedStage, QStringLiteral("token"));
    EXPECT_EQ(trace(a)->error, QStringLiteral("token service down"));
    EXPECT_EQ(trace(a)->tokenAttempts, 2);
    EXPECT_EQ(trace(c)->failedStage, QStringLiteral("queue"));
    EXPECT_TRUE(QFile::exists(*c->originalPath));
}

TEST_F(UploadQueueTest, RefusedTokenIsDroppedAndOneFreshTokenIsTried)
{
    // A cached token the storage no longer takes.
    const QString stale = tokenWith(tokenSerial++);
    // Stamped with the current time and the right owner, so the cache hands it out and the refusal
    // comes from storage alone.
    storeToken(stale, nowSeconds(), user);
    auto item = picked(QStringLiteral("a.png"));
    processor->addUploadFiles({ item });
    ASSERT_TRUE(waitFor([&] { return ended(item); }));
    EXPECT_EQ(item->status, FileItem::STATUS_UPLOADED);
    EXPECT_EQ(storage->refusals(), 1);
    EXPECT_EQ(tokenRequests.load(), 1);
    ASSERT_TRUE(cachedToken());
    EXPECT_NE(*cachedToken(), stale);

    // The fresh token is refused too: the item fails after exactly one more request.
    UploadTokenCache::drop();
    // Covers both the first token and its replacement. With the one request made for the first
    // item that gives 1 + 2 = 3 requests, and the refusals add up the same way.
    badTokens = 2;
    auto next = picked(QStringLiteral("b.png"));
    processor->addUploadFiles({ next });
    ASSERT_TRUE(waitFor([&] { return ended(next); }));
    EXPECT_EQ(next->status, FileItem::STATUS_FAILED);
    EXPECT_EQ(tokenRequests.load(), 3);
    EXPECT_EQ(storage->refusals(), 3);
    EXPECT_FALSE(cachedToken()) << "a refused token is not handed out again";
    const auto t = trace(next);
    EXPECT_EQ(t->failedStage, QStringLiteral("upload"));
    EXPECT_EQ(t->httpStatus, 401);
}

TEST_F(UploadQueueTest, FailedPartFailsOnlyThatItem)
{
    // Only one failure is set, so a second try of the part would succeed; the failed status shows
    // that the item is not tried again.
    storage->failPartOnce(2);
    auto big = bigJunk(QStringLiteral("big.jpg"));
    auto small = picked(QStringLiteral("s.png"));
    processor->addUploadFiles({ big, small });
    ASSERT_TRUE(waitFor([&] { return ended(big) && ended(small); }, 20000));
    EXPECT_EQ(big->status, FileItem::STATUS_FAILED);
    EXPECT_FALSE(big->isUrl());
    EXPECT_EQ(small->status, FileItem::STATUS_UPLOADED);
    const auto t = trace(big);
    EXPECT_EQ(t->failedStage, QStringLiteral("upload"));
    EXPECT_EQ(t->httpStatus, 500);
    EXPECT_TRUE(cachedToken()) << "a failed part is no reason to drop the token";
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Files).isEmpty());
}

TEST_F(UploadQueueTest, CancelWaitingAndRunningUploads)
{
    storageServer.setFault("/", PeerFault::Delay, -1, 3000);
    auto a = picked(QStringLiteral("a.png"));
    auto b = picked(QStringLiteral("b.png"));
    auto c = picked(QStringLiteral("c.png"));
    processor->addUploadFiles({ a, b, c });
    // c is still waiting, so cancel fails it at once, with no events pumped. The second call
    // returns false because the item has already ended.
    EXPECT_TRUE(processor->cancel(c));
    EXPECT_EQ(c->status, FileItem::STATUS_FAILED);
    EXPECT_FALSE(processor->cancel(c));
    ASSERT_TRUE(waitFor([&] { return storageServer.requestsTo("/").size() == 2; }));
    processor->cancel(a);
    processor->cancel(b);
    // The limit of 2500 ms is below the 3000 ms delay, so passing means the items ended without
    // waiting for the replies.
    ASSERT_TRUE(waitFor([&] { return ended(a) && ended(b); }, 2500)) << "cancelled before the reply came";
    EXPECT_EQ(a->status, FileItem::STATUS_FAILED);
    EXPECT_EQ(b->status, FileItem::STATUS_FAILED);
    EXPECT_FALSE(processor->hasPending());
    EXPECT_TRUE(QFile::exists(*a->originalPath));
}

TEST_F(UploadQueueTest, SignOutInTheMiddle)
{
    storageServer.setFault("/", PeerFault::Delay, 1, 500);
    auto running = picked(QStringLiteral("a.png"));
    processor->addUploadFiles({ running });
    ASSERT_TRUE(waitFor([&] { return storageServer.requestsTo("/").size() == 1; }));
    // Makes sure there is a token to lose, else the checks after sign-out would prove nothing.
    ASSERT_TRUE(cachedToken());

    signOutLocally();
    EXPECT_FALSE(cachedToken()) << "sign-out drops the user's token";
    EXPECT_FALSE(KV::getSysInt(UploadTokenCache::kTimeKey));

    // The upload under way ends with the token it had.
    ASSERT_TRUE(waitFor([&] { return ended(running); }));
    EXPECT_EQ(running->status, FileItem::STATUS_UPLOADED);

    // Signed out, nothing more is uploaded, no token is asked for without a
    // user, and nothing is cached for anyone.
    const auto asked = server.requestsTo("/common/uploadtoken").size();
    auto later = picked(QStringLiteral("b.png"));
    processor->addUploadFiles({ later });
    ASSERT_TRUE(waitFor([&] { return ended(later); }));
    EXPECT_EQ(later->status, FileItem::STATUS_FAILED);
    EXPECT_EQ(trace(later)->failedStage, QStringLiteral("token"));
    EXPECT_EQ(server.requestsTo("/common/uploadtoken").size(), asked);
    EXPECT_FALSE(cachedToken());

    // Another user never gets the first user's token.
    const QString first = user;
    // Sign-out has emptied the cache, so a token of the first user is put there by hand; signing
    // in as someone else must remove it.
    storeToken(tokenWith(tokenSerial++), nowSeconds(), first);
    signIn(QStringLiteral("bob@example.com"));
    EXPECT_FALSE(cachedToken());
}

TEST_F(UploadQueueTest, ListenersAreKeptOnceAndMayRemoveThemselves)
{
    int first = 0, second = 0;
    FileUploadProcessor::ListenerPtr selfRemoving;
    // The lambda holds selfRemoving by reference, so it sees the pointer assigned here and removes
    // itself during its own call. The listener added after it must still be reached.
    selfRemoving = std::make_shared<const FileUploadProcessor::Listener>([&](const FileItemPtr &) {
        ++first;
        processor->removeCallback(selfRemoving);
    });
    auto counting = std::make_shared<const FileUploadProcessor::Listener>([&](const FileItemPtr &) {
        ++second;
        throw std::runtime_error("a broken listener");
    });
    processor->addCallback(selfRemoving);
    processor->addCallback(counting);
    // Added twice but removed once below, after which its count must stand still, so no second
    // registration may remain. The null pointer on the next line must not disturb the queue.
    processor->addCallback(counting);
    processor->addCallback(nullptr);
    auto item = picked(QStringLiteral("a.png"));
    processor->addUploadFiles({ item });
    ASSERT_TRUE(waitFor([&] { return ended(item); }));
    EXPECT_EQ(item->status, FileItem::STATUS_UPLOADED) << "a throwing listener does not stop the queue";
    EXPECT_EQ(first, 1);
    // At least two, for the reports of uploading and of uploaded.
    EXPECT_GE(second, 2);
    const int before = second;
    processor->removeCallback(counting);
    auto next = picked(QStringLiteral("b.png"));
    processor->addUploadFiles({ next });
    ASSERT_TRUE(waitFor([&] { return ended(next); }));
    EXPECT_EQ(second, before);
}

} // namespace
