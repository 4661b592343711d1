#include "server/server_fixture.h"

#include <gtest/gtest.h>

namespace {

class BudgetsTest : public ::testing::TestWithParam<Backend> {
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
    static Json budget(int flag, Json cateId, Json money, Json id = nullptr)
    {
        return Json { { "budgetid", id }, { "bookid", -1 }, { "type", 1 }, { "typeinfo", "2027,3" },
            { "flag", flag }, { "cateid", cateId }, { "money", money } };
    }
    static TestClient::Answer submit(const TestClient &c, const Json &list, const char *flts = kMarch)
    {
        return c.post(QStringLiteral("budget/submitv2"),
            { { "bookid", "-1" }, { "flts", QString::fromLatin1(flts) },
                { "changelist", dumpJsonText(list) } });
    }
    static Json listOf(const TestClient &c, const char *flts = kMarch)
    {
        return c
            .post(
                QStringLiteral("budget/list"), { { "bookid", "-1" }, { "flts", QString::fromLatin1(flts) } })
            .data()["list"];
    }
    static constexpr const char *kMarch = R"({"month":"2027-03"})";
    static constexpr const char *kApril = R"({"month":"2027-04"})";

    std::unique_ptr<ServerFixture> fixture;
    TestClient ann { QString(), {}, QString() };
    TestClient bob { QString(), {}, QString() };
};

TEST_P(BudgetsTest, ASetIsSavedWholePerPeriodAndKeepsItsIds)
{
    const auto first = submit(ann, Json::array({ budget(1, nullptr, 3000), budget(2, 12, "800.456") }));
    ASSERT_EQ(first.ec(), 200) << dumpJsonText(first.envelope).toStdString();
    const Json saved = first.data()["list"];
    ASSERT_EQ(saved.size(), 2u);
    const qint64 whole = saved[0].value("budgetid", qint64(0));
    EXPECT_GT(whole, 0);
    EXPECT_DOUBLE_EQ(saved[1].value("money", 0.0), 800.46);
    EXPECT_EQ(saved[1].value("cateid", qint64(0)), 12);
    EXPECT_EQ(listOf(ann), saved);
    EXPECT_TRUE(listOf(ann, kApril).empty());

    // Saving again changes the whole-book limit, drops the category one and
    // adds another; the kept one keeps its id and creation time.
    const Json again
        = submit(ann, Json::array({ budget(1, nullptr, 2500, whole), budget(2, 30, 100) })).data()["list"];
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].value("budgetid", qint64(0)), whole);
    EXPECT_EQ(again[0].value("createtime", qint64(0)), saved[0].value("createtime", qint64(0)));
    EXPECT_DOUBLE_EQ(again[0].value("money", 0.0), 2500);
    EXPECT_EQ(again[1].value("cateid", qint64(0)), 30);
    EXPECT_EQ(listOf(ann), again);

    // An empty set clears the period.
    ASSERT_EQ(submit(ann, Json::array()).ec(), 200);
    EXPECT_TRUE(listOf(ann).empty());
}

TEST_P(BudgetsTest, AnotherUserSeesNoneAndCannotTakeOneOver)
{
    const Json saved = submit(ann, Json::array({ budget(1, nullptr, 3000) })).data()["list"];
    const qint64 id = saved[0].value("budgetid", qint64(0));
    EXPECT_TRUE(listOf(bob).empty());
    // Naming Ann's budget saves a new one of Bob's own; Ann's stays.
    const Json bobs = submit(bob, Json::array({ budget(1, nullptr, 1, id) })).data()["list"];
    ASSERT_EQ(bobs.size(), 1u);
    EXPECT_NE(bobs[0].value("budgetid", qint64(0)), id);
    EXPECT_EQ(listOf(ann), saved);
}

TEST_P(BudgetsTest, MalformedSetsAreRefusedAndTheStoredSetStays)
{
    const Json saved = submit(ann, Json::array({ budget(1, nullptr, 3000) })).data()["list"];
    const Json cases[] = {
        Json::array({ budget(1, nullptr, -5) }),
        Json::array({ budget(1, nullptr, "much") }),
        Json::array({ budget(3, nullptr, 5) }),
        Json::array({ budget(2, nullptr, 5) }),
        Json::array({ budget(1, nullptr, 5), budget(1, nullptr, 6) }),
        Json::array({ budget(2, 4, 5), budget(2, 4, 6) }),
        Json::array({ 5 }),
    };
    for (const Json &list : cases)
        EXPECT_EQ(submit(ann, list).ec(), 400) << dumpJsonText(list).toStdString();
    EXPECT_EQ(ann.post(QStringLiteral("budget/submitv2"),
                     { { "bookid", "-1" }, { "flts", kMarch }, { "changelist", "{" } })
                  .ec(),
        400);
    EXPECT_EQ(submit(ann, Json::array(), "[]").ec(), 400);
    EXPECT_EQ(ann.post(QStringLiteral("budget/list"), { { "bookid", "x" }, { "flts", kMarch } }).ec(), 400);
    EXPECT_EQ(listOf(ann), saved);
}

INSTANTIATE_TEST_SUITE_P(Backends, BudgetsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
