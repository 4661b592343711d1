/*
 * Checks the feedback client from the signing of a request to the records read out of its replies.
 * The client tests run the process-wide client against a test server whose peer holds the same key
 * and secret: a test may queue a raw reply or set a fault, makes a call, then looks at the result,
 * the exception or the request the server recorded. As the client instance outlives each test, the
 * fixture resets it before and after, and configures it anew. The signing, helper and record tests
 * need no server and call the static functions and the JSON readers directly.
 */
#include "core/l10n/app_locale.h"
#include "generated/l10n/s.h"
#include "services/fabletrove/fabletrove_client.h"

#include "account/account_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "core/config/own_server.h"
#include "core/startup/service_wiring.h"
#include "peer/feedback_peer.h"
#include "support/await.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The client's configuration and the peer both take this pair, so a change reaches both sides. The
// fixed signature in KnownAnswer also depends on kSecret and would have to be worked out again.
const QByteArray kKey = "00112233445566778899aabbccddeeff";
const QByteArray kSecret = "0123456789abcdef0123456789abcdef";

class FableTroveClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server starts first because `configure` reads its base URL.
        ASSERT_TRUE(server.start());
        client().resetForTest();
        // The name has a space and a character outside ASCII, so the header tests can see it
        // encoded; there is no avatar.
        configure(FableTroveUser { "42", "Ann Lee 李", std::nullopt });
    }
    void TearDown() override { client().resetForTest(); }

    static FableTroveClient &client() { return FableTroveClient::instance(); }
    // A test may call this again to change the user; the server, key and secret stay the same.
    void configure(FableTroveUser user)
    {
        FableTroveConfig c;
        c.baseUrl = server.baseUrl();
        c.apiKey = kKey;
        c.apiSecret = kSecret;
        c.appMarket = "vudido";
        c.timeout = 5;
        client().init(c, std::move(user));
    }
    // Awaits the task and gives the exception it ended with, or nothing when it succeeded. The
    // exception is copied into the base type, so message and code survive but statusCode does not;
    // tests that need it, or the exact type, have their own try block. Exceptions of other kinds
    // pass through.
    template<typename T> std::optional<FableTroveException> failureOf(QCoro::Task<T> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const FableTroveApiException &e) {
            return e;
        } catch (const FableTroveException &e) {
            return e;
        }
        return std::nullopt;
    }

    // Declared before `peer`, which is built from it: members are made in this order and destroyed
    // in reverse.
    StandInServer server;
    FeedbackPeer peer { server, kKey, kSecret };
};

TEST(FableTroveSigning, KnownAnswer)
{
    // The parameters are given out of order on purpose, as signedJson has to put page before size.
    // The timestamp is fixed, since a signature over the current time could not be compared with a
    // constant.
    const Json params = { { "size", "20" }, { "page", "0" } };
    EXPECT_EQ(FableTroveClient::signedJson(params), R"({"page":"0","size":"20"})");
    EXPECT_EQ(FableTroveClient::sign(
                  "get", "api/v2/feedbacks", "1700000000000", params, QString::fromLatin1(kSecret)),
        "xbQaRYBL+Nyvfuvap0QQN5X5yv9yPgz8xxObFMUa3cE=");
}

TEST(FableTroveSigning, OnlyTopLevelKeysAreSorted)
{
    // The top level comes out as clientInfo, content, customInfo, type, while inside the objects z
    // stays before a and appVersionCode before appType. Sorting the nested objects too would
    // change the signed text. The quote and the line break are escaped, but the Chinese character
    // is left as it is.
    Json body = Json::object();
    body["type"] = "ADVICE";
    body["content"] = "a\"b\n中";
    body["customInfo"] = Json { { "z", 1 }, { "a", 2.5 } };
    body["clientInfo"] = Json { { "appVersionCode", 1577 }, { "appType", "WINDOWS" } };
    EXPECT_EQ(FableTroveClient::signedJson(body),
        "{\"clientInfo\":{\"appVersionCode\":1577,\"appType\":\"WINDOWS\"},\"content\":\"a\\\"b\\n中\","
        "\"customInfo\":{\"z\":1,\"a\":2.5},\"type\":\"ADVICE\"}");
    // A request without parameters is signed as an empty object, not as "null".
    EXPECT_EQ(FableTroveClient::signedJson(Json()), "{}");
}

TEST(FableTroveHelpers, ThumbnailUrlAndUploadNames)
{
    // The suffix belongs to the path, so it goes in front of the query and not at the end of the
    // URL.
    EXPECT_EQ(FableTroveClient::getImageThumbnailUrl("https://x/a.png?t=1&v=2"),
        "https://x/a.png-small480.webp?t=1&v=2");
    EXPECT_EQ(FableTroveClient::getImageThumbnailUrl("https://x/a.png"), "https://x/a.png-small480.webp");
    // The folders and the brackets go, the space stays. Characters outside ASCII are dropped as
    // well, which can leave a bare extension such as ".jpg"; only when nothing is left does the
    // number make the name, as in file_77.
    EXPECT_EQ(FableTroveClient::uploadFileName("C:\\Users\\me\\my photo(1).png", 5), "my photo1.png");
    EXPECT_EQ(FableTroveClient::uploadFileName("/tmp/截图.jpg", 5), ".jpg");
    EXPECT_EQ(FableTroveClient::uploadFileName("照片", 77), "file_77");
    EXPECT_EQ(FableTroveClient::encodeComponent("Ann Lee 李!*'()~"), "Ann%20Lee%20%E6%9D%8E!*'()~");
}

TEST_F(FableTroveClientTest, GetSendsSignedHeadersAndOnlyThePageWithoutKeyword)
{
    peer.setFeedbackList(Json::array());
    EXPECT_TRUE(awaitTask(client().getFeedbacks(QString(""), 0)).empty());
    // `value` gives an empty request when none was recorded, so a call that sent nothing fails in
    // the comparisons below instead of reading past the list.
    const PeerRequest r = server.requests().value(0);
    EXPECT_EQ(r.query, "page=0&size=20");
    EXPECT_EQ(r.header("X-User-Name"), "Ann%20Lee%20%E6%9D%8E");
    EXPECT_TRUE(r.header("X-User-Avatar").isEmpty());
    // Only the client's own headers are kept, in the order sent, so headers added by the HTTP
    // library do not matter. The avatar header is left out altogether when the user has none.
    QList<QByteArray> names;
    for (const QByteArray &n : r.headerNames())
        if (n.startsWith("X-") || n == "Content-Type")
            names << n;
    EXPECT_EQ(names,
        (QList<QByteArray> {
            "X-API-Key", "X-User-Id", "X-User-Name", "Content-Type", "X-Timestamp", "X-Signature" }));

    // The ampersand must go out as %26, or the keyword would end there and " tea" would start
    // another parameter.
    awaitTask(client().getFeedbacks(QString("早餐 & tea"), 1));
    EXPECT_EQ(server.requests().value(1).query, "page=1&size=20&keyword=%E6%97%A9%E9%A4%90%20%26%20tea");
}

TEST_F(FableTroveClientTest, CreateFeedbackSendsItsOwnOrderAndParsesTheReply)
{
    // The source sets no appMarket; the "vudido" expected below is the one from the configuration.
    client().setClientInfoSource([] {
        ClientInfo c;
        c.appVersionCode = 1577;
        c.appVersionName = "4.5.7";
        c.appPackage = "pkg";
        c.appType = "WINDOWS";
        return c;
    });
    configure(FableTroveUser { "42", "Ann", QString("https://a/b c.png") });
    const Feedback f
        = awaitTask(client().createFeedback("text", FeedbackType::error, Json { { "z", 1 } }, std::nullopt));
    EXPECT_EQ(f.content, "text");
    EXPECT_EQ(f.type, FeedbackType::error);
    ASSERT_TRUE(f.clientInfo);
    EXPECT_EQ(f.clientInfo->appMarket, QString("vudido"));
    const PeerRequest r = server.requests().value(0);
    EXPECT_EQ(r.header("X-User-Avatar"), "https%3A%2F%2Fa%2Fb%20c.png");
    // The body keeps the order in which the client put its keys together. This is not the signed
    // order, which would be clientInfo, content, customInfo, type.
    const Json sent = parseJsonOrDiscarded(r.body);
    std::vector<std::string> keys;
    for (auto it = sent.begin(); it != sent.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string> { "content", "type", "clientInfo", "customInfo" }));
    // A field the source did not set is sent as null.
    EXPECT_TRUE(sent["clientInfo"]["deviceBrand"].is_null());
}

TEST_F(FableTroveClientTest, NotConfiguredSendsNothing)
{
    // Undoes the configuration made in SetUp. The call must then fail before anything reaches the
    // server.
    client().resetForTest();
    const auto e = failureOf(client().getProjectConfig());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, "请先调用 init 方法设置配置信息");
    EXPECT_EQ(e->code, QString("CONFIG_NOT_SET"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FableTroveClientTest, FailureTable)
{
    // One reply and the failure it must turn into. Only an HTTP status of 401 or 403 makes an
    // authentication error; a 403 inside the envelope of a 200 reply stays an ordinary API error.
    struct Case {
        const char *what;
        int status;
        QByteArray body;
        QByteArray type;
        bool auth;
        QString message;
        // A number as code in an HTTP error body is not taken over, so 7 gives no code, while the
        // envelope's number becomes text, as in "403".
        std::optional<QString> code;
        // For an envelope failure this is the envelope's code and not the HTTP status of 200. It
        // is compared only for API errors, so the authentication rows leave it empty.
        std::optional<int> statusCode;
    } cases[] = {
        { "json error body", 400, R"({"message":"坏请求","code":"BAD"})", "application/json", false, "坏请求",
            "BAD", 400 },
        { "numeric code", 409, R"({"message":"冲突","code":7})", "application/json", false, "冲突",
            std::nullopt, 409 },
        { "500 text", 500, "boom", "text/plain", false, "服务器内部错误", std::nullopt, 500 },
        { "502 text", 502, "bad gateway", "text/plain", false, S::feedback_request_failed(), std::nullopt,
            502 },
        { "empty body", 404, "", "text/plain", false, S::feedback_request_failed(), std::nullopt, 404 },
        { "401", 401, R"({"message":"未登录","code":"AUTH"})", "application/json", true, "未登录", "AUTH",
            {} },
        { "403", 403, "", "text/plain", true, S::feedback_request_failed(), std::nullopt, {} },
        { "envelope code", 200, R"({"code":403,"message":"无权限","data":null})", "application/json", false,
            "无权限", "403", 403 },
        { "envelope without message", 200, R"({"code":500,"data":null})", "application/json", false,
            "未知错误", "500", 500 },
    };
    for (const auto &c : cases) {
        // Each row queues one reply and makes one call, so replies and rows stay in step.
        peer.queueRaw(c.status, c.body, c.type);
        try {
            awaitTask(client().getProjectConfig());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FableTroveAuthException &e) {
            // The handler that runs shows the type thrown, so `auth` is checked in both.
            EXPECT_TRUE(c.auth) << c.what;
            EXPECT_EQ(e.message, c.message) << c.what;
            EXPECT_EQ(e.code, c.code) << c.what;
        } catch (const FableTroveApiException &e) {
            EXPECT_FALSE(c.auth) << c.what;
            EXPECT_EQ(e.message, c.message) << c.what;
            EXPECT_EQ(e.code, c.code) << c.what;
            EXPECT_EQ(e.statusCode, c.statusCode) << c.what;
        }
    }
}

TEST_F(FableTroveClientTest, NoReplyIsANetworkError)
{
    // The fault stays set for the rest of the test, so the second call below fails in the same
    // way.
    server.setFault("*", PeerFault::DropRequest);
    try {
        awaitTask(client().getProjectConfig());
        FAIL();
    } catch (const FableTroveApiException &e) {
        EXPECT_EQ(e.message, S::feedback_network_failed());
        EXPECT_EQ(e.code, QString("NETWORK_ERROR"));
        // No HTTP reply came, so there is no status to report and it is 0.
        EXPECT_EQ(e.statusCode, 0);
    }
    // In Hong Kong the list's notice reads in traditional characters.
    S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("HK")));
    try {
        awaitTask(client().getProjectConfig());
        // Unlike the FAIL above, this does not return from the test, so the language is still put
        // back at the end.
        ADD_FAILURE();
    } catch (const FableTroveApiException &e) {
        EXPECT_EQ(S::feedback_load_failed(e.message), QStringLiteral("載入失敗：網路請求失敗"));
    }
    // The loaded texts are shared by the whole process; left in Chinese, they would reach the
    // tests that run after this one.
    S::load(AppLocale::of(QStringLiteral("en")));
}

TEST_F(FableTroveClientTest, NullDataFailsReadingTheRecord)
{
    // An envelope code of 200 counts as success, so the null gets as far as the record's reader.
    // The error is therefore a JSON one and not one of the client's own exceptions.
    peer.queueRaw(200, R"({"code":200,"message":"ok","data":null})");
    EXPECT_THROW(awaitTask(client().getFeedback("1")), JsonFormatError);
}

TEST_F(FableTroveClientTest, ProjectConfigOfAnEmptyObjectHasEverythingOn)
{
    const ProjectConfig c = awaitTask(client().getProjectConfig());
    EXPECT_TRUE(c.feedbackEnabled && c.commentEnabled && c.faqEnabled && c.feedbackAttachmentEnabled);
    EXPECT_FALSE(c.guestFeedbackEnabled);
    // 10 * 1024 * 1024 bytes, the limit used when the reply names none.
    EXPECT_EQ(c.maxUploadFileSize, 10485760);
    EXPECT_FALSE(c.feedbackPrompt);
    // The built-in defaults are not the same as an empty reply read as a config: here the FAQ is
    // off, there it is on. One cannot replace the other.
    EXPECT_FALSE(ProjectConfig::defaults().faqEnabled);
}

TEST_F(FableTroveClientTest, UploadSendsAJpegAndRemovesTheCompressedCopy)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("shot 1.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(png, "PNG"));

    const QString url = awaitTask(client().uploadPublicFile(png));
    // The upload keeps the name of the picked file, .png included, although the bytes sent are a
    // JPEG.
    EXPECT_EQ(url, "https://files.example/shot 1.png");
    const auto uploads = peer.uploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0].bytes.startsWith("\xFF\xD8")); // JPEG
    // The client compresses into a file next to the original, and only that copy may be removed
    // afterwards.
    EXPECT_TRUE(QFile::exists(png));
    EXPECT_FALSE(QFile::exists(png + "_compress.jpg"));
}

TEST_F(FableTroveClientTest, UploadRefusesMissingAndOversizedFilesWithoutSending)
{
    QTemporaryDir dir;
    const auto missing = failureOf(client().uploadPublicFile(dir.filePath("nope.txt")));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, QString("FILE_NOT_FOUND"));

    QFile big(dir.filePath("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused. Resizing gives the file its
    // length without writing the content.
    ASSERT_TRUE(big.resize(FableTroveClient::kMaxUploadBytes + 1));
    big.close();
    const auto tooBig = failureOf(client().uploadPublicFile(big.fileName()));
    ASSERT_TRUE(tooBig);
    EXPECT_EQ(tooBig->message, "文件大小超过限制");
    // Covers both refusals: neither the missing nor the oversized file caused a request.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FableTroveClientTest, UploadOfAPlainFileSendsItUnchangedEvenWhenTheServiceFails)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath("log.txt");
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();
    EXPECT_EQ(awaitTask(client().uploadPublicFile(txt)), "https://files.example/log.txt");
    EXPECT_EQ(peer.uploads().value(0).bytes, "hello");

    // Answers the second upload with a failure. No compressed copy is made of a text file, so a
    // cleanup that removed the file it had sent would delete the user's own.
    peer.queueRaw(500, "down", "text/plain");
    EXPECT_TRUE(failureOf(client().uploadPublicFile(txt)));
    EXPECT_TRUE(QFile::exists(txt));
}

// Line breaks count as white space and stay in the name sent; they must not
// end the part's header, or the name would become the file's first bytes.
TEST_F(FableTroveClientTest, AnUploadNameWithLineBreaksStaysInsideItsPartHeader)
{
    QTemporaryDir dir;
    // Needs a file system that allows quotes and line breaks in names.
    const QString txt = dir.filePath(QStringLiteral("a\"b\r\n\r\nX.txt"));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();
    awaitTask(client().uploadPublicFile(txt));
    const auto uploads = peer.uploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].bytes, "hello");
    // The raw body is searched as well, since the parsed upload does not show how the name was
    // written. The quote is dropped, as it would close the file name early, and each CR and LF
    // becomes %0D and %0A.
    const QByteArray body = server.requests().last().body;
    EXPECT_TRUE(body.contains("filename=\"ab%0D%0A%0D%0AX.txt\"")) << body.left(400).toStdString();
}

// ---- records -------------------------------------------------------------

Json feedbackJson()
{
    // A record with gaps and oddities: a status the client does not know, no type, a time with a
    // fraction and an offset, and a count written as 3.0. Each call parses it afresh, so a test
    // may change its copy.
    return Json::parse(R"({"id":"f1","content":"c","status":"ARCHIVED","author":{"id":"u"},
        "createdAt":"2024-03-05T09:05:07Z","updatedAt":"2024-03-05T09:05:07.5+08:00","commentCount":3.0})");
}

TEST(FableTroveRecords, FeedbackDefaultsAndUnknownNames)
{
    const Feedback f = Feedback::fromJson(feedbackJson());
    // An unknown status falls back to pending. A type differs by case: absent it stays empty,
    // unknown it becomes `other`.
    EXPECT_EQ(f.status, FeedbackStatus::pending);
    EXPECT_FALSE(f.type);
    EXPECT_TRUE(f.allowComment);
    EXPECT_FALSE(f.pinned || f.liked);
    EXPECT_EQ(f.commentCount, 3);
    EXPECT_EQ(f.copyWith(9).commentCount, 9);
    EXPECT_EQ(f.copyWith(9).id, "f1");

    Json j = feedbackJson();
    j["type"] = "COMPLAINT";
    EXPECT_EQ(Feedback::fromJson(j).type, FeedbackType::other);
    // The author has no default, so a record without one cannot be read.
    j.erase("author");
    EXPECT_THROW(Feedback::fromJson(j), JsonFormatError);
    EXPECT_EQ(enumText(FeedbackType::advice), "FeedbackType.advice");
}

TEST(FableTroveRecords, AttachmentWithUnknownFileTypeIsUnreadable)
{
    // Unlike a feedback's type, a file type has no fallback: unknown and absent both fail.
    EXPECT_THROW(Attachment::fromJson(Json::parse(R"({"fileName":"a","fileType":"ZIP"})")), JsonFormatError);
    EXPECT_THROW(Attachment::fromJson(Json::parse(R"({"fileName":"a"})")), JsonFormatError);
    EXPECT_EQ(
        Attachment::fromJson(Json::parse(R"({"fileName":"a","fileType":"FREF"})")).fileType, FileType::FREF);
}

TEST(FableTroveRecords, FloorsAndPages)
{
    // The replies inside a floor have a page form of their own, with currentPage and hasNext,
    // where the outer page below has number, first and last.
    const Json floor
        = Json::parse(R"({"id":"m","content":"c","author":{"id":"u"},"createdAt":"2024-01-01T00:00:00Z",
        "replies":{"content":[],"currentPage":0,"totalPages":0,"totalElements":0,"hasNext":false,"hasPrevious":false}})");
    EXPECT_TRUE(MainCommentWithReplies::fromJson(floor).replies.content.empty());
    Json noReplies = floor;
    noReplies.erase("replies");
    EXPECT_THROW(MainCommentWithReplies::fromJson(noReplies), JsonFormatError);

    Json page = Json::parse(R"({"content":[],"totalElements":0,"totalPages":0,"size":20,"number":0,
        "first":true,"last":true,"empty":true,"numberOfElements":0})");
    page["content"].push_back(floor);
    const auto p = Page<MainCommentWithReplies>::fromJson(page);
    EXPECT_TRUE(p.last);
    EXPECT_EQ(p.content.size(), 1u);
    // The count is required even though it could be taken from the content, so a page without it
    // is refused.
    page.erase("numberOfElements");
    EXPECT_THROW(Page<MainCommentWithReplies>::fromJson(page), JsonFormatError);
}

TEST(FableTroveRecords, ProjectConfigTextAndRoundTrip)
{
    const ProjectConfig d = ProjectConfig::defaults();
    EXPECT_TRUE(d.toString().startsWith("ProjectConfig(feedbackPrompt: 请描述您的问题或建议..., "
                                        "commentPrompt: 请输入评论..., feedbackEnabled: true"));
    // Both sides are compared as JSON, which covers whatever toJson writes without naming each
    // field here.
    const ProjectConfig back = ProjectConfig::fromJson(d.toJson());
    EXPECT_EQ(back.toJson(), d.toJson());
}

// The session token tells our own server who asks; a feedback service
// anywhere else must never be handed it.
TEST_F(FableTroveClientTest, TheSessionGoesOnlyToAFeedbackServiceOfTheOwnServer)
{
    // The own server and the account are process-wide, and TearDown resets only the client. A
    // destructor clears them even when an assertion leaves the test early.
    struct Reset {
        ~Reset()
        {
            OwnServer::resetForTest();
            AccountManager::resetForTest();
        }
    } reset;
    const Json user { { "id", "42" }, { "name", "Ann" } };
    AccountManager::instance().onPreLogin(user, QStringLiteral("session-token"));
    DeploySettings::set(QStringLiteral("fabletrove_api_key"), QString::fromLatin1(kKey));
    DeploySettings::set(QStringLiteral("fabletrove_api_secret"), QString::fromLatin1(kSecret));
    struct Case {
        const char *name;
        bool ownServer;
        QByteArray token;
    };
    // The order matters: applying the own server is not undone between rows, so the row without it
    // has to come first. The service's address is the same in both, and only its being the own
    // server decides whether the token is sent.
    const Case cases[]
        = { { "a service elsewhere", false, "" }, { "the own server", true, "session-token" } };
    for (const Case &c : cases) {
        if (c.ownServer) {
            ASSERT_TRUE(OwnServer::apply(server.baseUrl()));
        }
        // The peer answers at the root, where the own server's prefix would be.
        DeploySettings::set(QStringLiteral("fabletrove_base_url"), server.baseUrl());
        // Takes the address, key and secret from the settings above and replaces the configuration
        // the fixture made.
        ServiceWiring::configureFeedback(user);
        // The server keeps the requests of earlier rows, so the count before the call is the index
        // of this row's request.
        const qsizetype before = server.requests().size();
        awaitTask(client().getProjectConfig());
        const PeerRequest r = server.requests().value(before);
        EXPECT_EQ(r.header("X-User-Id"), "42") << c.name;
        EXPECT_EQ(r.header("X-User-Token"), c.token) << c.name;
    }
}

} // namespace
