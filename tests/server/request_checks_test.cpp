#include "server/server_fixture.h"
#include "server/shelf_test_support.h"
#include "util/reply_texts.h"

#include <gtest/gtest.h>

namespace {

class RequestChecksTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.start()); }
    ServerFixture fixture;
};

TEST_F(RequestChecksTest, ForgedOrMissingSignatureIsRefused)
{
    const TestClient c = fixture.client();
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Case {
        const char *what;
        std::function<void(Headers &)> tamper;
    };
    auto set = [](const char *name, QByteArray value) {
        return [name, value](Headers &h) {
            for (auto &p : h)
                if (p.first == name)
                    p.second = value;
        };
    };
    const Case cases[] = {
        { "forged Tok", set("Tok", QByteArray(32, 'a')) },
        { "request id not a digest", set("Reqidv2", "1234") },
        { "Ctrl not the path", set("Ctrl", "book") },
        { "other package", set("Pkg", "com.other") },
        { "wrong maker", set("Mk", "x") },
        { "not a form", set("Content-Type", "application/json") },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const auto a = c.postRaw(QStringLiteral("client/init"), QByteArray(), k.tamper);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.ec(), 8888);
        EXPECT_EQ(a.innerCode(), 40001);
    }
}

TEST_F(RequestChecksTest, UnknownTokenIsSignedOutAndUnknownOperationIsNotFound)
{
    TestClient c = fixture.client();
    EXPECT_EQ(c.post(QStringLiteral("nosuch/thing")).ec(), 404);
    c.setToken(QStringLiteral("not-a-token"));
    const auto a = c.post(QStringLiteral("client/init"));
    EXPECT_EQ(a.innerCode(), 40005);
}

TEST_F(RequestChecksTest, OversizedBodyIsRefused)
{
    const TestClient c = fixture.client();
    const QByteArray big = "v=" + QByteArray(int(fixture.config().maxBodyBytes) + 10, 'x');
    const auto a = c.postRaw(QStringLiteral("client/init"), big, {});
    EXPECT_EQ(a.ec(), 413);
}

TEST(ServerConfigTest, RefusesToListenBeyondLoopbackWithoutTls)
{
    QTemporaryDir dir;
    struct Case {
        const char *listen;
        bool tls;
        bool accepted;
    };
    for (const Case &k : { Case { "127.0.0.1", false, true }, Case { "::1", false, true },
             Case { "localhost", false, true }, Case { "0.0.0.0", false, false },
             Case { "192.168.1.4", false, false }, Case { "0.0.0.0", true, true } }) {
        SCOPED_TRACE(k.listen);
        ServerConfig c;
        c.dataDir = dir.path();
        c.listenAddress = QString::fromLatin1(k.listen);
        if (k.tls) {
            c.tlsCert = QStringLiteral("cert.pem");
            c.tlsKey = QStringLiteral("key.pem");
        }
        EXPECT_EQ(c.finish().isEmpty(), k.accepted);
    }
}

// The app shows the server's message as it stands: a request that names
// English or traditional Chinese reads it in that language, a refusal keeps
// its code, and one that names no language gets the server's own wording.
TEST(ReplyLanguageTest, MessagesAndTheBookTypeAreInTheLanguageTheRequestNames)
{
    ServerFixture fixture;
    ASSERT_TRUE(fixture.start());
    const ShelfUser ann = makeShelfUser(fixture, QStringLiteral("ann"));
    struct Case {
        QByteArray clang, region;
        const char *noOperation, *badSignature, *tooLarge, *noBook, *bookType;
    };
    const Case cases[] = {
        { "", "", "此服务器不提供该功能", "签名无效", "请求内容过大", "账本不存在", "日常" },
        { "zh", "CN", "此服务器不提供该功能", "签名无效", "请求内容过大", "账本不存在", "日常" },
        { "en", "US", "This server does not offer this feature", "Invalid request signature",
            "The request is too large", "The book does not exist", "Daily" },
        { "zh", "HK", "此伺服器不提供該功能", "簽名無效", "請求內容過大", "賬本不存在", "日常" },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.clang.toStdString() + "_" + k.region.toStdString());
        auto language = [&](QList<QPair<QByteArray, QByteArray>> &h) {
            if (!k.clang.isEmpty())
                h.append({ "Clang", k.clang });
            if (!k.region.isEmpty())
                h.append({ "CRegion", k.region });
        };
        auto post = [&](const QString &path, const TestClient::Fields &fields, auto tamper) {
            TestClient::Fields f = fields;
            f.prepend({ QStringLiteral("uid"), ann.id });
            return ann.client.postRaw(path, TestClient::formBody(f), tamper);
        };
        EXPECT_EQ(post(QStringLiteral("nosuch/thing"), {}, language).envelope.value("em", ""), k.noOperation);

        const auto forged
            = post(QStringLiteral("client/init"), {}, [&](QList<QPair<QByteArray, QByteArray>> &h) {
                  language(h);
                  for (auto &p : h)
                      if (p.first == "Tok")
                          p.second = QByteArray(32, 'a');
              });
        EXPECT_EQ(forged.innerCode(), 40001);
        EXPECT_EQ(
            parseJsonOrDiscarded(QString::fromStdString(forged.envelope.value("em", ""))).value("msg", ""),
            k.badSignature);

        const QByteArray big = "v=" + QByteArray(int(fixture.config().maxBodyBytes) + 10, 'x');
        const auto large = ann.client.postRaw(QStringLiteral("client/init"), big, language);
        EXPECT_EQ(large.ec(), 413);
        EXPECT_EQ(large.envelope.value("em", ""), k.tooLarge);

        const auto members
            = post(QStringLiteral("book/members"), { { QStringLiteral("bookid"), "987654" } }, language);
        EXPECT_EQ(members.ec(), 404);
        EXPECT_EQ(members.envelope.value("em", ""), k.noBook);

        const auto made = post(QStringLiteral("book/submit"),
            { { QStringLiteral("v"),
                dumpJsonText(Json { { "name", "Trip" }, { "cover", nullptr }, { "range", nullptr } }) } },
            language);
        ASSERT_EQ(made.ec(), 200) << made.envelope.dump();
        EXPECT_EQ(made.data()["v"].value("typename", ""), k.bookType) << "stored as made";
        const auto types = post(QStringLiteral("book/typeList"), {}, language);
        ASSERT_EQ(types.ec(), 200) << types.envelope.dump();
        EXPECT_EQ(types.data()["list"][0].value("name", ""), k.bookType);
    }
}

// A message with arguments is read as a whole, its arguments in the same
// language when they are messages themselves.
TEST(ReplyLanguageTest, MessagesWithArgumentsAndUnknownTextsRead)
{
    using ReplyTexts::Language;
    struct Case {
        const char *message;
        Language language;
        const char *expected;
    };
    const Case cases[] = {
        { "第3行：金额“12元”不是数字", Language::English, "Row 3: The amount \"12元\" is not a number" },
        { "第3行：金额“12元”不是数字", Language::TraditionalChinese, "第3行：金額「12元」不是數字" },
        { "附件最多 9 个", Language::English, "At most 9 attachments" },
        { "文件的格式不对：一行最多 10 列，一格最多 200 个字", Language::English,
            "The file's format is wrong: a row may have at most 10 columns and a cell at most 200 "
            "characters" },
        { "第7行：%2", Language::English, "Row 7: %2" },
        { "不认识的话", Language::English, "不认识的话" },
        { "账本不存在", Language::SimplifiedChinese, "账本不存在" },
    };
    for (const Case &k : cases)
        EXPECT_EQ(ReplyTexts::in(k.language, QString::fromUtf8(k.message)), QString::fromUtf8(k.expected))
            << k.message;
    EXPECT_EQ(ReplyTexts::languageOf(QString()), Language::SimplifiedChinese) << "no language named";
    EXPECT_EQ(ReplyTexts::languageOf(ReplyTexts::languageTag("zh", "TW")), Language::TraditionalChinese);
    EXPECT_EQ(ReplyTexts::languageOf(ReplyTexts::languageTag("fr", "")), Language::English);
}

} // namespace
