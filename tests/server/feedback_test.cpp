#include "server/sample_images.h"
#include "server/server_fixture.h"

#include "common/deploy/security.h"

#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <QtEndian>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>

namespace {

const QByteArray kPng = kTinyPng;
const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff");
const QString kSecret = QStringLiteral("0123456789abcdef0123456789abcdef");

// The feedback service as the app calls it: JSON under /feedback, the
// app's key, a signature over method, path, time and parameters, and the
// user named with their session token.
class ForumClient {
public:
    ForumClient(QString base, QString userId = {}, QString token = {})
        : _base(std::move(base))
        , _userId(std::move(userId))
        , _token(std::move(token))
    {
    }
    QString userId() const { return _userId; }
    QString token() const { return _token; }
    QString apiKey = kKey;
    QString secret = kSecret;
    QByteArray host; // the Host header, when the client reaches the server at another address

    struct Answer {
        int status = 0;
        Json body;
        const Json &data() const { return body["data"]; }
    };

    Answer get(const QString &path, const QList<QPair<QString, QString>> &query = {}) const
    {
        return send("GET", path, query, Json::object(), {});
    }
    Answer post(const QString &path, const Json &body) const { return send("POST", path, {}, body, {}); }
    Answer postText(const QString &path, const std::string &raw) const
    {
        return send("POST", path, {}, Json::object(), raw);
    }
    Answer remove(const QString &path) const { return send("DELETE", path, {}, Json::object(), {}); }
    Answer upload(const QByteArray &bytes, const QString &name = QStringLiteral("shot.png")) const
    {
        httplib::Client http(_base.toStdString());
        const auto h = headers("POST", QStringLiteral("/api/v2/upload/public"), Json::object(), true);
        httplib::MultipartFormDataItems items { { "file", bytes.toStdString(), name.toStdString(),
            "image/png" } };
        return answer(http.Post("/feedback/api/v2/upload/public", h, items));
    }

private:
    static QString signedText(const Json &params)
    {
        std::vector<std::string> keys;
        for (auto it = params.begin(); it != params.end(); ++it)
            keys.push_back(it.key());
        std::sort(keys.begin(), keys.end());
        Json sorted = Json::object();
        for (const auto &k : keys)
            sorted[k] = params[k];
        return dumpJsonText(sorted);
    }
    httplib::Headers headers(
        const char *method, const QString &path, const Json &params, bool multipart) const
    {
        const QString time = QStringLiteral("1700000000000");
        const QString text = QString::fromLatin1(method) + QLatin1Char('\n') + path + QLatin1Char('\n') + time
            + QLatin1Char('\n') + signedText(params);
        const QByteArray sig
            = QMessageAuthenticationCode::hash(text.toUtf8(), secret.toUtf8(), QCryptographicHash::Sha256)
                  .toBase64();
        httplib::Headers h { { "X-API-Key", apiKey.toStdString() }, { "X-User-Id", _userId.toStdString() },
            { "X-User-Name", "Someone%20Else" }, { "X-Timestamp", time.toStdString() },
            { "X-Signature", sig.toStdString() } };
        if (!_token.isEmpty())
            h.emplace("X-User-Token", _token.toStdString());
        if (!host.isEmpty())
            h.emplace("Host", host.toStdString());
        if (!multipart)
            h.emplace("Content-Type", "application/json");
        return h;
    }
    static Answer answer(const httplib::Result &res)
    {
        Answer a;
        if (!res)
            return a;
        a.status = res->status;
        a.body = parseJsonOrDiscarded(QByteArray::fromStdString(res->body));
        return a;
    }
    Answer send(const char *method, const QString &path, const QList<QPair<QString, QString>> &query,
        const Json &body, const std::string &raw) const
    {
        Json params = Json::object();
        QUrlQuery q;
        for (const auto &[k, v] : query) {
            params[toStd(k)] = toStd(v);
            q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
        }
        const bool isPost = QByteArray(method) == "POST";
        if (isPost)
            params = raw.empty() ? body : Json::object();
        const auto h = headers(method, path, params, false);
        httplib::Client http(_base.toStdString());
        std::string target = "/feedback" + path.toStdString();
        if (!q.isEmpty())
            target += "?" + q.toString(QUrl::FullyEncoded).toStdString();
        if (isPost)
            return answer(
                http.Post(target, h, raw.empty() ? dumpJson(body).toStdString() : raw, "application/json"));
        if (QByteArray(method) == "DELETE")
            return answer(http.Delete(target, h));
        return answer(http.Get(target, h));
    }

    QString _base;
    QString _userId;
    QString _token;
};

Json attachmentOf(const QString &url)
{
    return Json { { "fileName", "shot.png" }, { "fileUrl", toStd(url) }, { "fileType", "IMG" } };
}

Json clientInfo()
{
    return Json { { "appVersionCode", 1577 }, { "appVersionName", "4.5.7" }, { "appPackage", "pkg" },
        { "appType", "LINUX" }, { "appMarket", "vudido" }, { "deviceModel", "desk" },
        { "deviceBrand", nullptr }, { "deviceSysVersion", "12 " }, { "deviceSysVersionInt", "12" } };
}

Json itemBody(const std::string &content, Json attachments = nullptr)
{
    Json b { { "content", content }, { "type", "ADVICE" }, { "clientInfo", clientInfo() },
        { "customInfo", Json::object() } };
    if (!attachments.is_null())
        b["attachments"] = attachments;
    return b;
}

Json commentBody(const std::string &content, const Json &parentId = nullptr)
{
    Json b { { "content", content }, { "clientInfo", clientInfo() } };
    if (!parentId.is_null())
        b["parentId"] = parentId;
    return b;
}

std::vector<std::string> contentsOf(const Json &list)
{
    std::vector<std::string> out;
    for (const Json &i : list)
        out.push_back(i.value("content", std::string()));
    return out;
}

class FeedbackTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        fixture = std::make_unique<ServerFixture>(GetParam());
        fixture->config().feedbackApiKey = kKey;
        fixture->config().feedbackApiSecret = kSecret;
        fixture->config().maxUploadBytes = 64 * 1024;
        ASSERT_TRUE(fixture->start());
        ann = signedIn(QStringLiteral("ann@example.org"));
        bob = signedIn(QStringLiteral("bob@example.org"));
        guest = ForumClient(base());
    }
    QString base() const { return fixture->server().baseUrl(); }
    ForumClient signedIn(const QString &address)
    {
        QString id;
        const QString token = fixture->registerUser(address, QStringLiteral("pw"), &id);
        EXPECT_FALSE(token.isEmpty());
        return ForumClient(base(), id, token);
    }
    // The owner's file in the data folder.
    void writeOwnerFile(const char *name, const QByteArray &text)
    {
        QFile f(QDir(fixture->dataDir()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QString post(const ForumClient &c, const std::string &content, Json attachments = nullptr)
    {
        const auto a = c.post(QStringLiteral("/api/v2/feedbacks"), itemBody(content, std::move(attachments)));
        EXPECT_EQ(a.status, 200) << dumpJsonText(a.body).toStdString();
        return fromStd(a.data().value("id", std::string()));
    }
    QString comment(
        const ForumClient &c, const QString &item, const std::string &content, const Json &parent = nullptr)
    {
        const auto a
            = c.post(QStringLiteral("/api/v2/feedbacks/%1/comments").arg(item), commentBody(content, parent));
        EXPECT_EQ(a.status, 200) << dumpJsonText(a.body).toStdString();
        return fromStd(a.data().value("id", std::string()));
    }
    Json floors(const ForumClient &c, const QString &item, const char *sort = "created_asc", int page = 0)
    {
        return c
            .get(QStringLiteral("/api/v2/feedbacks/%1/comments/floor").arg(item),
                { { "page", QString::number(page) }, { "size", "20" },
                    { "sort", QString::fromLatin1(sort) } })
            .data();
    }
    Json publicList(const ForumClient &c, const QString &keyword = {})
    {
        QList<QPair<QString, QString>> q { { "page", "0" }, { "size", "20" } };
        if (!keyword.isEmpty())
            q.append({ "keyword", keyword });
        return c.get(QStringLiteral("/api/v2/feedbacks"), q).data();
    }
    Json ownList(const ForumClient &c)
    {
        return c.get(QStringLiteral("/api/v2/feedbacks/my"), { { "page", "0" }, { "size", "20" } }).data();
    }
    QByteArray fetch(const std::string &url, int *status = nullptr)
    {
        const QUrl u(QString::fromStdString(url));
        httplib::Client http(base().toStdString());
        const auto res = http.Get(u.path().toStdString());
        if (status)
            *status = res ? res->status : 0;
        return res && res->status == 200 ? QByteArray::fromStdString(res->body) : QByteArray();
    }

    std::unique_ptr<ServerFixture> fixture;
    ForumClient ann { {} };
    ForumClient bob { {} };
    ForumClient guest { {} };
};

TEST_P(FeedbackTest, AnItemWithAnImageIsListedAndItsCommentsFormFloors)
{
    const auto up = ann.upload(kPng);
    ASSERT_EQ(up.status, 200) << dumpJsonText(up.body).toStdString();
    const std::string url = up.data().value("url", std::string());
    EXPECT_EQ(fetch(url), kPng);
    // The thumbnail the cards ask for is the image itself.
    EXPECT_EQ(fetch(url + "-small480.webp"), kPng);

    const QString older = post(bob, "Dark mode for the charts");
    const QString id = post(ann, "The export stops at 99%", Json::array({ attachmentOf(fromStd(url)) }));
    const Json list = publicList(guest);
    EXPECT_EQ(contentsOf(list),
        (std::vector<std::string> { "The export stops at 99%", "Dark mode for the charts" }));
    const Json &item = list[0];
    EXPECT_EQ(item["author"]["id"], toStd(ann.userId()));
    // The name is the server's own record of the user, not what the header claims.
    EXPECT_EQ(item["author"]["username"], "Test");
    EXPECT_EQ(item["attachments"][0]["fileUrl"], url);
    EXPECT_EQ(item["status"], "PENDING");
    // Device facts stay between the author and the admins.
    EXPECT_TRUE(item["clientInfo"].is_null());
    EXPECT_EQ(ownList(ann)[0]["clientInfo"]["deviceModel"], "desk");
    EXPECT_EQ(contentsOf(ownList(bob)), (std::vector<std::string> { "Dark mode for the charts" }));
    EXPECT_EQ(contentsOf(publicList(guest, QStringLiteral("EXPORT"))),
        (std::vector<std::string> { "The export stops at 99%" }));
    EXPECT_TRUE(publicList(guest, QStringLiteral("s%9")).empty()) << "% is a character, not a wildcard";

    // Bob asks, Ann answers him, Bob answers her: one floor under Bob's comment.
    const QString question = comment(bob, id, "Which book?");
    const QString answer = comment(ann, id, "The big one", toStd(question));
    comment(bob, id, "Thanks", toStd(answer));
    const QString later = comment(ann, id, "Also on 4.5.6");

    const Json asc = floors(guest, id);
    ASSERT_EQ(asc["content"].size(), 2u);
    EXPECT_EQ(asc["totalElements"], 2);
    EXPECT_EQ(asc["last"], true);
    const Json &floor = asc["content"][0];
    EXPECT_EQ(floor["id"], toStd(question));
    EXPECT_EQ(
        contentsOf(floor["replies"]["content"]), (std::vector<std::string> { "The big one", "Thanks" }));
    EXPECT_EQ(floor["replies"]["totalElements"], 2);
    const Json &thanks = floor["replies"]["content"][1];
    EXPECT_EQ(thanks["parentId"], toStd(answer));
    EXPECT_EQ(thanks["parentUserId"], toStd(ann.userId()));
    EXPECT_EQ(thanks["feedbackId"], toStd(id));
    EXPECT_EQ(floors(guest, id, "created_desc")["content"][0]["id"], toStd(later));

    const auto detail = guest.get(QStringLiteral("/api/v2/feedbacks/%1").arg(id));
    ASSERT_EQ(detail.status, 200);
    EXPECT_EQ(detail.data()["commentCount"], 4);
    EXPECT_EQ(detail.data()["readCount"], 1);
    EXPECT_TRUE(floors(guest, older)["content"].empty());
    EXPECT_EQ(guest.get(QStringLiteral("/api/v2/feedbacks/999")).status, 404);
}

// Each machine of a household reaches the server at its own address: the
// files and the authors' avatars are answered on the address the asker used.
TEST_P(FeedbackTest, PicturesAreAnsweredOnTheAddressTheAskerReachedTheServerAt)
{
    const QString port = QString::number(QUrl(base()).port());
    const std::string there = "http://192.0.2.2:" + port.toStdString();
    ann.host = "192.0.2.2:" + port.toLatin1();
    const auto up = ann.upload(kPng);
    ASSERT_EQ(up.status, 200) << dumpJsonText(up.body).toStdString();
    const std::string url = up.data().value("url", std::string());
    EXPECT_EQ(url.rfind(there + "/feedback/files/feedback/", 0), 0u) << url;
    post(ann, "The export stops at 99%", Json::array({ attachmentOf(fromStd(url)) }));
    fixture->server().context().store.transaction(Store::Kind::Write, [&](Sql &s) {
        s.exec(QStringLiteral("UPDATE users SET avatar = ? WHERE id = ?"),
            { base() + QStringLiteral("/avatar/randv1_3.png"), ann.userId() });
    });

    const std::string path = url.substr(there.size());
    struct Asker {
        QByteArray host;
        std::string origin;
    };
    for (const Asker &a : { Asker { {}, base().toStdString() }, Asker { ann.host, there } }) {
        SCOPED_TRACE(a.origin);
        ForumClient asker = guest;
        asker.host = a.host;
        const Json item = publicList(asker)[0];
        EXPECT_EQ(item["attachments"][0]["fileUrl"], a.origin + path);
        EXPECT_EQ(item["author"]["avatar"], a.origin + "/avatar/randv1_3.png");
    }
    EXPECT_EQ(fetch(url), kPng);
}

TEST_P(FeedbackTest, OnlyTheAuthorOrAnAdminRemovesAPost)
{
    const QString id = post(ann, "Sync is slow");
    const QString mine = comment(bob, id, "Same here");
    const QString hers = comment(ann, id, "Since Monday");

    EXPECT_EQ(bob.remove(QStringLiteral("/api/v2/feedbacks/%1").arg(id)).status, 403);
    EXPECT_EQ(bob.remove(QStringLiteral("/api/v2/feedbacks/%1/comments/%2").arg(id, hers)).status, 403);
    EXPECT_EQ(guest.remove(QStringLiteral("/api/v2/feedbacks/%1").arg(id)).status, 401);
    EXPECT_EQ(publicList(guest).size(), 1u);
    EXPECT_EQ(floors(guest, id)["content"].size(), 2u);

    // The owner names an admin in the file; an admin removes anybody's post.
    writeOwnerFile("feedback.json", dumpJson(Json { { "admins", Json::array({ toStd(ann.userId()) }) } }));
    EXPECT_EQ(ann.remove(QStringLiteral("/api/v2/feedbacks/%1/comments/%2").arg(id, mine)).status, 200);
    const Json left = floors(guest, id)["content"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["id"], toStd(hers));
    EXPECT_EQ(left[0]["mark"]["isAdminReply"], 1);

    EXPECT_EQ(ann.remove(QStringLiteral("/api/v2/feedbacks/%1").arg(id)).status, 200);
    EXPECT_TRUE(publicList(guest).empty());
    EXPECT_TRUE(ownList(ann).empty());
    EXPECT_EQ(guest.get(QStringLiteral("/api/v2/feedbacks/%1").arg(id)).status, 404);
    EXPECT_EQ(
        bob.post(QStringLiteral("/api/v2/feedbacks/%1/comments").arg(id), commentBody("late")).status, 404);
}

TEST_P(FeedbackTest, TheCallerIsTheSessionNotTheHeader)
{
    post(ann, "mine");
    struct Case {
        const char *name;
        ForumClient client;
        int status;
    };
    ForumClient wrongKey = ann;
    wrongKey.apiKey = QStringLiteral("ffffffffffffffffffffffffffffffff");
    ForumClient wrongSecret = ann;
    wrongSecret.secret = QStringLiteral("not the app's secret");
    const std::vector<Case> cases {
        { "a guest reads but does not post", guest, 401 },
        { "a user id without a session", ForumClient(base(), ann.userId()), 401 },
        { "bob's session claiming to be ann", ForumClient(base(), ann.userId(), bob.token()), 401 },
        { "a session of nobody", ForumClient(base(), ann.userId(), QStringLiteral("nope")), 401 },
        { "another app's key", wrongKey, 401 },
        { "a signature made with another secret", wrongSecret, 403 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.client.post(QStringLiteral("/api/v2/feedbacks"), itemBody("forged")).status, c.status)
            << c.name;
    EXPECT_EQ(contentsOf(publicList(guest)), (std::vector<std::string> { "mine" }));
    EXPECT_TRUE(ownList(guest).empty());
    EXPECT_EQ(guest.upload(kPng).status, 401);
}

TEST_P(FeedbackTest, HostileOrOversizedInputIsRefusedAndStoresNothing)
{
    const QString item = post(ann, "base");
    const QString other = post(bob, "other");
    const QString elsewhere = comment(bob, other, "on the other item");
    const std::string url = ann.upload(kPng).data().value("url", std::string());
    ASSERT_FALSE(url.empty());

    Json deep = Json::array();
    for (int i = 0; i < 40; ++i)
        deep = Json::array({ deep });
    Json badInfo = itemBody("x");
    badInfo["clientInfo"] = Json { { "appVersionCode", "many" } };
    Json script = itemBody("x");
    script["attachments"] = Json::array({ attachmentOf(QStringLiteral("javascript:alert(1)")) });
    Json foreign
        = itemBody("x", Json::array({ attachmentOf(QStringLiteral("https://tracker.example/p.png")) }));
    Json unknownKey = itemBody("x",
        Json::array({ attachmentOf(QString::fromStdString(url).replace(
            QStringLiteral("feedback/"), QStringLiteral("feedback/0"))) }));
    Json tooMany = itemBody("x", Json::array());
    for (int i = 0; i < 11; ++i)
        tooMany["attachments"].push_back(attachmentOf(fromStd(url)));
    Json badType = itemBody("x");
    badType["type"] = "URGENT";
    Json control = itemBody(std::string("bell\x07"));

    struct Case {
        const char *name;
        QString path;
        Json body;
        std::string raw;
        int status;
    };
    const QString items = QStringLiteral("/api/v2/feedbacks");
    const QString comments = QStringLiteral("/api/v2/feedbacks/%1/comments").arg(item);
    const std::vector<Case> cases {
        { "longer than the limit", items, itemBody(std::string(3001, 'a')), {}, 400 },
        { "blank without attachments", items, itemBody("   "), {}, 400 },
        { "content that is not text", items, Json { { "content", 5 } }, {}, 400 },
        { "a control character", items, control, {}, 400 },
        { "an unknown type", items, badType, {}, 400 },
        { "a malformed client description", items, badInfo, {}, 400 },
        { "a script address", items, script, {}, 400 },
        { "an image elsewhere", items, foreign, {}, 400 },
        { "an upload that does not exist", items, unknownKey, {}, 400 },
        { "more attachments than allowed", items, tooMany, {}, 400 },
        { "not JSON", items, {}, "content=hello", 400 },
        { "nested too deep", items, Json { { "content", "x" }, { "customInfo", Json { { "d", deep } } } }, {},
            400 },
        { "a body over the limit", items, itemBody(std::string(300 * 1024, 'a')), {}, 413 },
        { "a comment too long", comments, commentBody(std::string(3001, 'b')), {}, 400 },
        { "a reply to another item's comment", comments, commentBody("x", toStd(elsewhere)), {}, 404 },
        { "a reply to no comment", comments, commentBody("x", "12345"), {}, 404 },
        { "a reply to something that is no id", comments, commentBody("x", "1 OR 1=1"), {}, 404 },
    };
    for (const Case &c : cases) {
        const auto a = c.raw.empty() ? ann.post(c.path, c.body) : ann.postText(c.path, c.raw);
        EXPECT_EQ(a.status, c.status) << c.name << ": " << dumpJsonText(a.body).toStdString();
        EXPECT_FALSE(a.body.value("message", std::string()).empty()) << c.name;
    }
    EXPECT_EQ(contentsOf(publicList(guest)), (std::vector<std::string> { "other", "base" }));
    EXPECT_TRUE(floors(guest, item)["content"].empty());

    // A limit of exactly the maximum is taken.
    EXPECT_FALSE(post(ann, std::string(3000, 'c')).isEmpty());
    EXPECT_EQ(ann.upload(QByteArray("MZ\x90\0 not an image", 18), QStringLiteral("x.exe")).status, 415);
    EXPECT_EQ(ann.upload(QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(65 * 1024, 'p')).status, 413);
}

TEST_P(FeedbackTest, PostingIsHeldToTenItemsAnHour)
{
    for (int i = 0; i < 9; ++i)
        post(ann, "item " + std::to_string(i));
    const auto tenth = ann.post(QStringLiteral("/api/v2/feedbacks"), itemBody("tenth"));
    EXPECT_EQ(tenth.status, 200);
    const auto eleventh = ann.post(QStringLiteral("/api/v2/feedbacks"), itemBody("eleventh"));
    EXPECT_EQ(eleventh.status, 429);
    EXPECT_EQ(ownList(ann).size(), 10u);
    // Somebody else is not held back by it.
    EXPECT_FALSE(post(bob, "mine").isEmpty());
}

TEST_P(FeedbackTest, TheOwnersFilesGiveTheQuestionsTheModeAndTheSettings)
{
    const auto none = guest.get(QStringLiteral("/api/v1/faq"), { { "version", "0" } });
    ASSERT_EQ(none.status, 200);
    EXPECT_TRUE(none.data()["items"].empty());
    EXPECT_EQ(guest.get(QStringLiteral("/api/v2/projects/config")).data()["faqEnabled"], false);
    const TestClient app = fixture->client();
    EXPECT_EQ(app.post(QStringLiteral("client/checkfeedback2")).data().value("v", std::string()), "default");

    writeOwnerFile("faq.json", R"({"version": "7", "items": [
        {"id": "b", "title": "How do I share a book?", "answer": "Invite a member.", "sortOrder": 2,
         "platforms": ["windows"]},
        {"title": "", "answer": "no title: left out"},
        {"id": 3, "title": "Where is my data?", "url": "https://example.org/data", "sortOrder": 1}]})");
    const Json faq = guest.get(QStringLiteral("/api/v1/faq"), { { "version", "0" } }).data();
    EXPECT_EQ(faq["version"], "7");
    ASSERT_EQ(faq["items"].size(), 2u);
    EXPECT_EQ(faq["items"][0]["title"], "Where is my data?");
    EXPECT_EQ(faq["items"][0]["id"], "3");
    EXPECT_EQ(faq["items"][1]["platforms"], Json::array({ "windows" }));
    // A device that has this version keeps its copy.
    EXPECT_TRUE(guest.get(QStringLiteral("/api/v1/faq"), { { "version", "7" } }).data()["items"].empty());
    EXPECT_EQ(guest.get(QStringLiteral("/api/v2/projects/config")).data()["faqEnabled"], true);

    const QString first = post(ann, "first");
    const QString second = post(bob, "second");
    post(ann, "third");
    writeOwnerFile("feedback.json",
        dumpJson(Json { { "mode", "USER" },
            { "config",
                Json { { "commentEnabled", false }, { "maxAttachments", 2 },
                    { "maxUploadFileSize", 1 << 30 } } },
            { "pinned", Json::array({ toStd(first) }) },
            { "hidden_items", Json::array({ toStd(second) }) } }));
    EXPECT_EQ(app.post(QStringLiteral("client/checkfeedback2")).data().value("v", std::string()), "user");
    const Json config = guest.get(QStringLiteral("/api/v2/projects/config")).data();
    EXPECT_EQ(config["commentEnabled"], false);
    EXPECT_EQ(config["maxAttachments"], 2);
    // Never more than the server takes.
    EXPECT_EQ(config["maxUploadFileSize"], 64 * 1024);
    EXPECT_EQ(contentsOf(publicList(guest)), (std::vector<std::string> { "first", "third" }));
    EXPECT_EQ(publicList(guest)[0]["pinned"], true);
    EXPECT_EQ(ownList(bob)[0]["status"], "HIDDEN");
    EXPECT_EQ(guest.get(QStringLiteral("/api/v2/feedbacks/%1").arg(second)).status, 404);
    EXPECT_EQ(
        bob.post(QStringLiteral("/api/v2/feedbacks/%1/comments").arg(first), commentBody("x")).status, 403);

    // A file that is not such a table is not taken: the defaults answer.
    writeOwnerFile("feedback.json", R"({"mode": "sometimes", "config": {"commentEnabled": "yes"}})");
    EXPECT_EQ(app.post(QStringLiteral("client/checkfeedback2")).data().value("v", std::string()), "default");
    EXPECT_EQ(guest.get(QStringLiteral("/api/v2/projects/config")).data()["commentEnabled"], true);
    EXPECT_EQ(publicList(guest).size(), 3u);
}

TEST_P(FeedbackTest, AClosedAccountTakesItsPostsWithIt)
{
    const QString hers = post(ann, "hers");
    comment(bob, hers, "on hers");
    const QString his = post(bob, "his");
    comment(ann, his, "hers on his");
    const QString kept = comment(bob, his, "his on his");
    TestClient app = fixture->client();
    app.setToken(ann.token());
    ASSERT_EQ(app.post(QStringLiteral("account/cancelaccount"),
                     { { "pwd", Security::md5Hex(QStringLiteral("pw")) } })
                  .ec(),
        200);
    EXPECT_EQ(contentsOf(publicList(guest)), (std::vector<std::string> { "his" }));
    const Json left = floors(guest, his)["content"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["id"], toStd(kept));
    EXPECT_EQ(guest.get(QStringLiteral("/api/v2/feedbacks/%1").arg(his)).data()["commentCount"], 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, FeedbackTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

// ---- pictures of our own -------------------------------------------------------

struct PngFacts {
    quint32 width = 0;
    quint32 height = 0;
    bool crcsHold = true;
    QByteArray pixels; // the inflated image data
};

quint32 crcOf(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Reads the chunks of a PNG file, checking each one's CRC.
PngFacts readPng(const QByteArray &png)
{
    PngFacts f;
    QByteArray zlib;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 len = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray typeAndData = png.mid(at + 4, 4 + qsizetype(len));
        if (qFromBigEndian<quint32>(png.constData() + at + 8 + len) != crcOf(typeAndData))
            f.crcsHold = false;
        if (typeAndData.startsWith("IHDR")) {
            f.width = qFromBigEndian<quint32>(typeAndData.constData() + 4);
            f.height = qFromBigEndian<quint32>(typeAndData.constData() + 8);
        } else if (typeAndData.startsWith("IDAT")) {
            zlib += typeAndData.mid(4);
        }
        at += 12 + qsizetype(len);
    }
    char size[4];
    qToBigEndian(quint32((f.width * 3 + 1) * f.height), size);
    f.pixels = qUncompress(QByteArray(size, 4) + zlib);
    return f;
}

TEST(CoverImages, TheChoicesAndTheAvatarsAreWholePngImages)
{
    ServerFixture fixture;
    ASSERT_TRUE(fixture.start());
    const Json list = fixture.client().post(QStringLiteral("settings/headimages")).data()["list"];
    ASSERT_EQ(list.size(), 12u);
    httplib::Client http(fixture.server().baseUrl().toStdString());
    struct Case {
        std::string path;
        quint32 width;
        quint32 height;
    };
    std::vector<Case> cases;
    // Addresses at the host the client asked, which the app draws as they are.
    const std::string base = fixture.server().baseUrl().toStdString() + "/covers/";
    for (const Json &address : list) {
        const std::string a = address.get<std::string>();
        ASSERT_EQ(a.rfind(base, 0), 0u) << a;
        cases.push_back({ a.substr(base.size() - 8) + "!headimages", 360, 480 });
    }
    cases.push_back({ "/headerimages2/book_cover_default.jpg!headerimages2", 360, 480 });
    cases.push_back({ "/avatar/randv1_1.png", 160, 160 });
    cases.push_back({ "/avatar/randv1_748.png", 160, 160 });
    QSet<QByteArray> distinct;
    for (const Case &c : cases) {
        const auto res = http.Get(c.path);
        ASSERT_TRUE(res) << c.path;
        ASSERT_EQ(res->status, 200) << c.path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
        const QByteArray png = QByteArray::fromStdString(res->body);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1A\n")) << c.path;
        const PngFacts f = readPng(png);
        EXPECT_TRUE(f.crcsHold) << c.path;
        EXPECT_EQ(f.width, c.width) << c.path;
        EXPECT_EQ(f.height, c.height) << c.path;
        EXPECT_EQ(f.pixels.size(), qsizetype((c.width * 3 + 1) * c.height)) << c.path;
        distinct.insert(png);
    }
    EXPECT_EQ(distinct.size(), qsizetype(cases.size())) << "every picture is its own";
    for (const char *path :
        { "/avatar/randv1_0.png", "/avatar/randv1_749.png", "/covers/dovane_cover_13.png" }) {
        const auto res = http.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << path;
    }
}

} // namespace
