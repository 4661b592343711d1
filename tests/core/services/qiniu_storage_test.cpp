#include "services/qiniu/qiniu_service.h"

#include "core/network/form_data.h"
#include "peer/storage_peer.h"
#include "support/await.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds three fields joined by colons, of which the last is the policy JSON in URL-safe base64.
// The scope is pasted in unescaped, so it must hold no quotes or backslashes.
QString tokenFor(const char *scope)
{
    const QByteArray policy = QByteArray(R"({"scope":")") + scope + R"(","deadline":4102444800})";
    return "ak:sig:" + QString::fromLatin1(policy.toBase64(QByteArray::Base64UrlEncoding));
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        StorageConfig c;
        c.uploadHost = server.baseUrl();
        c.timeoutMs = 5000;
        storage = std::make_unique<Storage>(c);
    }
    // The bytes repeat every 23 letters, which does not divide a 1 MiB part: 1048576 % 23 is 6, so
    // the second part starts with 'g', the third with 'm' and the fourth with 's'. Parts joined in
    // the wrong order would thus change the content.
    QString makeFile(const QString &name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char('a' + i % 23);
        f.write(bytes);
        return path;
    }
    PutOptions options(const QString &key, int partSizeMb = 4)
    {
        PutOptions o = QiniuService::createPutOptions(&controller, key);
        o.partSize = partSizeMb;
        return o;
    }

    QTemporaryDir dir;
    StandInServer server;
    // Must stay above the peer, whose initializer reads it; members are built in the order they
    // are declared.
    const QString token = tokenFor("bills:img/1");
    StoragePeer peer { server, token };
    PutController controller;
    std::unique_ptr<Storage> storage;
};

TEST(StorageToken, BucketAndKeyEncoding)
{
    // The bucket is the scope up to its colon, or the whole scope without one. A token that cannot
    // be read gives an empty name, not an error.
    EXPECT_EQ(Storage::bucketOfToken(tokenFor("bills:img/1")), "bills");
    EXPECT_EQ(Storage::bucketOfToken(tokenFor("bills")), "bills");
    EXPECT_EQ(Storage::bucketOfToken("garbage"), "");
    // An empty key has its own mark, so it differs from any base64 text. Other keys keep their
    // padding: 13 bytes become 20 characters ending in "==".
    EXPECT_EQ(Storage::encodedKey(""), "~");
    EXPECT_EQ(Storage::encodedKey("importfile/ab"), "aW1wb3J0ZmlsZS9hYg==");
}

TEST(QiniuServiceOptions, AreTheAppWideDefaults)
{
    PutController c;
    const PutOptions o = QiniuService::createPutOptions(&c, "k");
    EXPECT_EQ(o.key, "k");
    EXPECT_FALSE(o.forceBySingle);
    EXPECT_EQ(o.partSize, 4);
    EXPECT_EQ(o.maxPartsRequestNumber, 5);
    EXPECT_EQ(o.controller, &c);
}

TEST_F(StorageTest, SmallFileGoesInOneFormUploadWithProgress)
{
    qint64 lastSent = 0, lastTotal = 0;
    QObject::connect(&controller, &PutController::progress, [&](qint64 s, qint64 t) {
        lastSent = s;
        lastTotal = t;
    });
    const QString path = makeFile("a.jpg", 1000);
    const PutResponse r = awaitTask(storage->putFile(path, token, options("img/1")));
    EXPECT_EQ(r.key, "img/1");
    EXPECT_EQ(peer.object("img/1").size(), 1000);
    // Progress counts the 1000 bytes of the file, not the larger form body around them.
    EXPECT_EQ(lastTotal, 1000);
    EXPECT_EQ(lastSent, 1000);
}

// A file name with a quote and a line break stays inside its parameter: the
// part gets no header of the name's making.
TEST_F(StorageTest, AFileNameCannotBreakOutOfItsPartHeader)
{
    const PutResponse r
        = awaitTask(storage->putFile(makeFile("a\"b\r\nX-Evil: 1.jpg", 10), token, options("img/1")));
    EXPECT_EQ(r.key, "img/1");
    const auto sent = server.requests();
    ASSERT_FALSE(sent.isEmpty());
    const QByteArray body = sent.last().body;
    EXPECT_FALSE(body.contains("\r\nX-Evil")) << body.left(600).toStdString();
    // The quote becomes %22, the carriage return %0D and the line feed %0A, while the space and
    // colon stay as they are. The next check shows that Chinese characters also pass unchanged, as
    // UTF-8.
    EXPECT_TRUE(body.contains("filename=\"a%22b%0D%0AX-Evil: 1.jpg\"")) << body.left(600).toStdString();
    EXPECT_EQ(FormData::quotedFileName(QStringLiteral("账单 1.jpg")), QStringLiteral("账单 1.jpg").toUtf8());
}

TEST_F(StorageTest, LargeFileGoesInPartsAndArrivesWhole)
{
    // With 1 MiB parts this makes three full ones and a last one of 17 bytes, hence the four part
    // requests below.
    const qint64 size = 3 * 1024 * 1024 + 17;
    const QString path = makeFile("big.bin", size);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    const PutResponse r = awaitTask(storage->putFile(path, token, options("importfile/x", 1)));
    EXPECT_EQ(r.key, "importfile/x");
    EXPECT_EQ(peer.partRequests(), 4);
    EXPECT_EQ(peer.object("importfile/x"), original);
}

TEST_F(StorageTest, ErrorsAreTyped)
{
    const QString path = makeFile("a.jpg", 10);
    // Gives the kind of the error that the upload throws. If it succeeds, the failure is already
    // recorded, so the BadReply returned then cannot let a check pass that expects that kind.
    auto kindOf = [&](QString file, QString tok, PutOptions o) {
        try {
            awaitTask(storage->putFile(file, tok, o));
        } catch (const StorageError &e) {
            return e.kind;
        }
        ADD_FAILURE() << "no error";
        return StorageError::Kind::BadReply;
    };
    EXPECT_EQ(kindOf(path, "ak:sig:wrong", options("k")), StorageError::Kind::BadToken);
    EXPECT_EQ(kindOf(dir.filePath("none.jpg"), token, options("k")), StorageError::Kind::FileMissing);

    // One byte over 2 MiB, so 1 MiB parts make three of them and the upload takes the multi-part
    // path.
    const QString big = makeFile("big.bin", 2 * 1024 * 1024 + 1);
    EXPECT_EQ(kindOf(big, "ak:sig:wrong", options("k", 1)),
        StorageError::Kind::BadToken); // unreadable token, in parts
    // One failing part is enough to end the whole upload with an error.
    peer.failPartOnce(2);
    EXPECT_EQ(kindOf(big, token, options("k", 1)), StorageError::Kind::Server);

    server.setFault("/", PeerFault::NotJson, 1);
    EXPECT_EQ(kindOf(path, token, options("k")), StorageError::Kind::BadReply);
    server.setFault("/", PeerFault::DropRequest);
    EXPECT_EQ(kindOf(path, token, options("k")), StorageError::Kind::Network);
}

TEST_F(StorageTest, CancelledBeforeStartSendsNothing)
{
    // Cancelled before the options are even made, so putFile meets a controller that is already
    // cancelled and must throw before it sends anything.
    controller.cancel();
    const QString path = makeFile("a.jpg", 10);
    try {
        awaitTask(storage->putFile(path, token, options("k")));
        FAIL();
    } catch (const StorageError &e) {
        EXPECT_EQ(e.kind, StorageError::Kind::Cancelled);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
