// Each user's default book -1 on the real server: a record of its own user
// that she renames and re-covers like any book, answered the same by every
// read, and nobody else's to change.
#include "common/deploy/security.h"
#include "server/shelf_test_support.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

constexpr const char *kCover = "https://res.example.org/covers/dovane_cover_03.png!headimages";

class DefaultBookTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        fixture = std::make_unique<ServerFixture>(GetParam());
        ASSERT_TRUE(fixture->start());
        registeredFrom = QDateTime::currentSecsSinceEpoch();
        ann = registered(QStringLiteral("ann@example.org"));
        bob = registered(QStringLiteral("bob@example.org"));
        registeredTo = QDateTime::currentSecsSinceEpoch();
    }
    ShelfUser registered(const QString &address)
    {
        QString id;
        const QString token = fixture->registerUser(address, QStringLiteral("pw"), &id);
        EXPECT_FALSE(token.isEmpty());
        TestClient c = fixture->client();
        c.setToken(token);
        return ShelfUser { id, c };
    }
    static Json defaultOf(const Json &books)
    {
        for (const Json &b : books)
            if (b["bookid"] == -1)
                return b;
        return Json();
    }
    static Json listedDefault(const ShelfUser &u)
    {
        return defaultOf(u.data(QStringLiteral("book/list"), { { "t", "-1" } })["list"]);
    }
    static TestClient::Answer submit(const ShelfUser &u, const Json &v)
    {
        return u.post(QStringLiteral("book/submit"), { { QStringLiteral("v"), dumpJsonText(v) } });
    }
    Json signInBooks(const QString &address) const
    {
        const TestClient::Answer a = fixture->client().post(QStringLiteral("account/login"),
            { { "v", address }, { "pwd", Security::md5Hex(QStringLiteral("pw")) } });
        EXPECT_EQ(a.ec(), 200);
        return a.ec() == 200 ? a.data()["books"] : Json();
    }

    std::unique_ptr<ServerFixture> fixture;
    qint64 registeredFrom = 0;
    qint64 registeredTo = 0;
    std::optional<ShelfUser> ann, bob;
};

TEST_P(DefaultBookTest, HerRenamedBookIsAnsweredAlikeEverywhereAndBobsStaysAsItWas)
{
    const Json fresh = listedDefault(*ann);
    ASSERT_TRUE(fresh.is_object()) << "the default book is listed";
    EXPECT_GE(fresh["createtime"].get<qint64>(), registeredFrom);
    EXPECT_LE(fresh["createtime"].get<qint64>(), registeredTo);
    EXPECT_TRUE(fresh["name"].is_null()) << "unnamed: the app shows its own name in its language";
    EXPECT_EQ(fresh["userid"], toStd(ann->id));
    EXPECT_EQ(fresh["visible"], 1);
    EXPECT_EQ(fresh["membercount"], 1);

    const TestClient::Answer saved = submit(
        *ann, Json { { "name", "Household" }, { "cover", kCover }, { "bookid", -1 }, { "range", "m15" } });
    ASSERT_EQ(saved.ec(), 200) << saved.envelope.dump();
    const Json reply = saved.data()["v"];
    EXPECT_EQ(reply["bookid"], -1);
    EXPECT_EQ(reply["name"], "Household");
    EXPECT_EQ(reply["cover"], kCover);
    EXPECT_EQ(reply["createtime"], fresh["createtime"]) << "renaming keeps its creation";
    EXPECT_EQ(reply["config"], dumpJsonText(Json { { "range", "m15" } }).toStdString());

    EXPECT_EQ(listedDefault(*ann), reply);
    EXPECT_EQ(defaultOf(signInBooks(QStringLiteral("ann@example.org"))), reply);
    const Json bobs = listedDefault(*bob);
    EXPECT_TRUE(bobs["name"].is_null());
    EXPECT_TRUE(bobs["cover"].is_null());
    EXPECT_EQ(bobs["userid"], toStd(bob->id));

    // A page that saves the default name it showed leaves the book unnamed,
    // whichever language it showed it in.
    for (const char *shown : { "初始账本", "Initial Book", " 初始帳本 " }) {
        SCOPED_TRACE(shown);
        ASSERT_EQ(submit(*ann, Json { { "name", shown }, { "cover", kCover }, { "bookid", -1 } }).ec(), 200);
        const Json now = listedDefault(*ann);
        EXPECT_TRUE(now["name"].is_null());
        EXPECT_EQ(now["cover"], kCover);
    }

    // Its period setting and its place in her list are hers too.
    const qint64 trip = ann->createBook(QStringLiteral("trip"));
    ASSERT_EQ(ann->post(QStringLiteral("book/config"),
                     { { QStringLiteral("did"), QStringLiteral("-1") },
                         { QStringLiteral("v"), QStringLiteral("{\"range\":\"y\"}") } })
                  .ec(),
        200);
    EXPECT_EQ(listedDefault(*ann)["config"], dumpJsonText(Json { { "range", "y" } }).toStdString());
    ASSERT_EQ(ann->post(QStringLiteral("book/reorder"),
                     { { QStringLiteral("v"), QStringLiteral("[%1,-1]").arg(trip) } })
                  .ec(),
        200);
    const Json order = ann->data(QStringLiteral("book/list"), { { "t", "-1" } })["list"];
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0]["bookid"], trip);
    EXPECT_EQ(order[1]["bookid"], -1);
    EXPECT_EQ(defaultOf(ann->data(QStringLiteral("book/list"), { { "t", "0" } })["list"]), Json())
        << "never among the hidden books";
}

// Requests the app never makes: each is refused and her book stays as it was.
TEST_P(DefaultBookTest, BadEditsOfTheDefaultBookChangeNothing)
{
    ASSERT_EQ(
        submit(*ann, Json { { "name", "Household" }, { "cover", kCover }, { "bookid", -1 } }).ec(), 200);
    const Json before = listedDefault(*ann);
    const Json bobsBefore = listedDefault(*bob);
    const std::string longName(1000, 'n');
    struct Case {
        const char *why;
        Json v;
    };
    const Case cases[] = {
        { "a 1000-character name", Json { { "name", longName }, { "bookid", -1 } } },
        { "an empty name", Json { { "name", "" }, { "bookid", -1 } } },
        { "a name that is no text", Json { { "name", 7 }, { "bookid", -1 } } },
        { "a cover that is no text", Json { { "name", "x" }, { "cover", 12 }, { "bookid", -1 } } },
        { "a script for a cover",
            Json { { "name", "x" }, { "cover", "javascript:alert(1)" }, { "bookid", -1 } } },
        { "a local file for a cover",
            Json { { "name", "x" }, { "cover", "file:///etc/passwd" }, { "bookid", -1 } } },
        { "a cover with a line break",
            Json { { "name", "x" }, { "cover", "https://a.example/c.png\nX: y" }, { "bookid", -1 } } },
        { "a cover of 2000 characters",
            Json { { "name", "x" }, { "cover", "https://a.example/" + std::string(2000, 'c') },
                { "bookid", -1 } } },
        { "a range that is an object",
            Json { { "name", "x" }, { "range", Json { { "t", 1 } } }, { "bookid", -1 } } },
        { "a range that is a number", Json { { "name", "x" }, { "range", 3 }, { "bookid", -1 } } },
        { "the book id as text", Json { { "name", "x" }, { "bookid", "-1" } } },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        EXPECT_NE(submit(*ann, k.v).ec(), 200);
    }
    EXPECT_NE(ann->post(QStringLiteral("book/config"),
                     { { QStringLiteral("did"), QStringLiteral("-1") },
                         { QStringLiteral("v"), QStringLiteral("{\"range\":[1,2]}") } })
                  .ec(),
        200);
    EXPECT_NE(
        ann->post(QStringLiteral("book/visible"), { { QStringLiteral("bookid"), QStringLiteral("-1") } })
            .ec(),
        200)
        << "the default book cannot be hidden";

    // Her token naming Bob as the caller changes neither book.
    const TestClient::Answer asBob = ann->client.post(QStringLiteral("book/submit"),
        { { QStringLiteral("uid"), bob->id },
            { QStringLiteral("v"),
                dumpJsonText(Json { { "name", "taken" }, { "cover", kCover }, { "bookid", -1 } }) } });
    EXPECT_NE(asBob.ec(), 200);
    EXPECT_EQ(listedDefault(*ann), before);
    EXPECT_EQ(listedDefault(*bob), bobsBefore);
}

// Users who registered before the server kept the record get it, dated
// from their registration.
TEST_P(DefaultBookTest, TheSchemaStepDatesExistingUsersBooksFromTheirRegistration)
{
    constexpr qint64 kRegistered = 1600000000;
    fixture->server().context().store.transaction(Store::Kind::Write, [&](Sql &s) {
        s.exec(QStringLiteral("DROP TABLE default_book"));
        s.exec(QStringLiteral("DELETE FROM schema_migrations WHERE number = 107"));
        s.exec(QStringLiteral("UPDATE users SET created_at = ? WHERE id = ?"), { kRegistered, ann->id });
    });
    fixture->stop();
    ASSERT_TRUE(fixture->start());
    for (ShelfUser *u : { &*ann, &*bob }) { // the server listens on a new port
        const QString token = u->client.token();
        u->client = fixture->client();
        u->client.setToken(token);
    }
    const Json book = listedDefault(*ann);
    EXPECT_EQ(book["createtime"], kRegistered);
    EXPECT_TRUE(book["name"].is_null());
    const qint64 bobs = listedDefault(*bob)["createtime"].get<qint64>();
    EXPECT_GE(bobs, registeredFrom);
    EXPECT_LE(bobs, registeredTo);
}

INSTANTIATE_TEST_SUITE_P(Backends, DefaultBookTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<Backend> &info) { return std::string(backendName(info.param)); });

} // namespace
