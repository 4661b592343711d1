#include "server/server_fixture.h"

#include "common/deploy/security.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class CardsCurrenciesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        fixture = std::make_unique<ServerFixture>(GetParam());
        ASSERT_TRUE(fixture->start());
        ann = signedIn(QStringLiteral("ann@example.org"));
        bob = signedIn(QStringLiteral("bob@example.org"));
    }
    TestClient signedIn(const QString &address)
    {
        TestClient c = fixture->client();
        c.setToken(fixture->registerUser(address, QStringLiteral("pw")));
        return c;
    }
    static qint64 addCard(const TestClient &c, const char *bank)
    {
        const Json v { { "id", -1 }, { "type", 1 }, { "cardno", "6222 0000 1111" }, { "bank", bank },
            { "owner", "Ann" } };
        const auto a = c.post(QStringLiteral("usercard/submit"), { { "v", dumpJsonText(v) } });
        return a.ec() == 200 ? a.data().value("id", qint64(-1)) : -1;
    }
    static Json cards(const TestClient &c)
    {
        return c.post(QStringLiteral("usercard/mycards")).data()["list"];
    }

    std::unique_ptr<ServerFixture> fixture;
    TestClient ann { QString(), {}, QString() };
    TestClient bob { QString(), {}, QString() };
};

TEST_P(CardsCurrenciesTest, CardsAreKeptOrderedAndOnlyForTheirOwner)
{
    const qint64 first = addCard(ann, "ICBC");
    const qint64 second = addCard(ann, "BOC");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(cards(ann)[0].value("bank", std::string()), "ICBC");
    ASSERT_EQ(ann.post(QStringLiteral("usercard/reorder"),
                     { { "v", QStringLiteral("[%1,%2]").arg(second).arg(first) } })
                  .ec(),
        200);
    Json list = cards(ann);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].value("id", qint64(0)), second);

    // Bob neither sees nor changes them; malformed cards store nothing.
    Json takeover = list[0];
    takeover["bank"] = "Bob's";
    const struct {
        const char *path;
        TestClient::Fields fields;
        int ec;
    } cases[] = {
        { "usercard/submit", { { "v", dumpJsonText(takeover) } }, 404 },
        { "usercard/delete", { { "did", QString::number(first) } }, 404 },
        { "usercard/reorder", { { "v", QStringLiteral("[%1]").arg(first) } }, 404 },
        { "usercard/submit", { { "v", R"({"id":-1,"type":"x"})" } }, 400 },
        { "usercard/submit", { { "v", R"({"id":-1,"type":1,"bank":7})" } }, 400 },
        { "usercard/submit", { { "v", "[]" } }, 400 },
    };
    for (const auto &k : cases)
        EXPECT_EQ(bob.post(QString::fromLatin1(k.path), k.fields).ec(), k.ec) << k.path;
    EXPECT_TRUE(cards(bob).empty());
    EXPECT_EQ(cards(ann), list);

    const auto removed = ann.post(QStringLiteral("usercard/delete"), { { "did", QString::number(first) } });
    ASSERT_EQ(removed.ec(), 200);
    EXPECT_EQ(removed.data().value("bank", std::string()), "ICBC");
    EXPECT_EQ(cards(ann).size(), 1u);
}

TEST_P(CardsCurrenciesTest, CurrencyRatesComeFromTheOwnersTableWhenThereIsOne)
{
    auto priceOf = [this](const char *symbol) {
        const auto answer = ann.post(QStringLiteral("currency/listv2"));
        for (const Json &c : answer.data()["list"])
            if (c.value("symbol", std::string()) == symbol)
                return c.value("baseprice", 0.0);
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(priceOf("CNY"), 1.0);
    EXPECT_GT(priceOf("USD"), 1.0);

    const QString path = QDir(fixture->dataDir()).filePath(QStringLiteral("currencies.json"));
    auto write = [&path](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write(
        R"({"time": 1800000000, "list": [{"symbol": "CNY", "baseprice": 1}, {"symbol": "USD", "baseprice": 6.5}]})");
    EXPECT_DOUBLE_EQ(priceOf("USD"), 6.5);
    EXPECT_DOUBLE_EQ(priceOf("EUR"), -1.0);
    // A broken table is not taken: the bundled rates answer instead.
    QFile::remove(path);
    write(R"({"list": [{"symbol": "USD", "baseprice": -3}]})");
    EXPECT_GT(priceOf("EUR"), 0.0);
    EXPECT_EQ(fixture->client().post(QStringLiteral("currency/listv2")).innerCode(), 40005);
}

TEST_P(CardsCurrenciesTest, MakerOnlyServicesAnswerNotAvailableAndUpgradesAreDone)
{
    for (const char *path : { "autorecord/status", "autorecord/shortcutsv2" }) {
        const auto a = ann.post(QString::fromLatin1(path));
        EXPECT_EQ(a.status, 200) << path;
        EXPECT_EQ(a.innerCode(), 40007) << path;
    }
    // Data kept here is always in the current form: the upgrade is done at once.
    EXPECT_EQ(ann.post(QStringLiteral("baoxiao/upgradev2")).data().value("v", 0), 1);
    EXPECT_EQ(fixture->client().post(QStringLiteral("baoxiao/upgradev2")).innerCode(), 40005);
}

TEST_P(CardsCurrenciesTest, ClosingTheAccountErasesTheUsersOwnRows)
{
    ASSERT_GT(addCard(ann, "ICBC"), 0);
    ASSERT_GT(addCard(bob, "BOC"), 0);
    for (const TestClient *c : { &ann, &bob }) {
        const Json wallet { { "id", -1 }, { "name", "Wallet" }, { "icon", "" }, { "money", 5 },
            { "incount", 1 }, { "type", 1 }, { "stype", 11 } };
        ASSERT_EQ(c->post(QStringLiteral("asset/submit"), { { "v", dumpJsonText(wallet) } }).ec(), 200);
        ASSERT_EQ(c->post(QStringLiteral("asset_group/submit"), { { "name", "G" } }).ec(), 200);
        ASSERT_EQ(c->post(QStringLiteral("assetline/init")).ec(), 200);
        const Json budget { { "type", 1 }, { "flag", 1 }, { "money", 10 } };
        ASSERT_EQ(c->post(QStringLiteral("budget/submitv2"),
                       { { "bookid", "-1" }, { "flts", R"({"m":1})" },
                           { "changelist", dumpJsonText(Json::array({ budget })) } })
                      .ec(),
            200);
        // A bill of the default book, a tag and a tag group.
        const Json bill { { "id", c == &ann ? 11 : 12 }, { "bookid", -1 }, { "userid", "" }, { "type", 0 },
            { "money", 1 }, { "time", 1700000000 }, { "updatetime", 1 }, { "status", 2 } };
        const Json push { { "bills",
            Json { { "changelist", dumpJsonText(Json::array({ bill })).toStdString() } } } };
        ASSERT_EQ(c->post(QStringLiteral("bill/syncall"), { { "v", dumpJsonText(push) } }).ec(), 200);
        ASSERT_EQ(c->post(QStringLiteral("tag/submitgroup"), { { "v", "G" } }).ec(), 200);
        const Json tag { { "name", "trip" }, { "groupid", nullptr }, { "color", nullptr } };
        ASSERT_EQ(c->post(QStringLiteral("tag/submittag"), { { "v", dumpJsonText(tag) } }).ec(), 200);
    }
    EXPECT_NE(ann.post(QStringLiteral("account/cancelaccount"),
                     { { "pwd", Security::md5Hex(QStringLiteral("no")) } })
                  .ec(),
        200);
    ASSERT_EQ(ann.post(QStringLiteral("account/cancelaccount"),
                     { { "pwd", Security::md5Hex(QStringLiteral("pw")) } })
                  .ec(),
        200);

    Sql sql = fixture->server().context().store.plain();
    for (const char *table : { "money_accounts", "money_account_groups", "asset_lines", "asset_line_setup",
             "budgets", "bank_cards", "sync_bill", "tag", "tag_group" }) {
        const auto count = sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)));
        EXPECT_EQ(count->value(QStringLiteral("n")).toInt(), 1) << table << ": only Bob's row is left";
    }
    const auto books = sql.one(QStringLiteral("SELECT COUNT(DISTINCT shelf) AS n FROM category"));
    EXPECT_EQ(books->value(QStringLiteral("n")).toInt(), 1) << "only Bob's default book keeps categories";
    EXPECT_EQ(cards(bob).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, CardsCurrenciesTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
