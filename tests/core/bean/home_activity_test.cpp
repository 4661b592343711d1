/*
 * Checks the activity cards for the home page: reading and writing them as JSON, deciding whether
 * one may be shown, and building the built-in cards for the annual report, the anti-peep guide and
 * the rating prompt. The built-in cards get their facts through a set of callbacks, which the
 * fixture supplies and the tests steer by changing its fields. Time, stored dismissals and random
 * draws are also controlled, so each outcome can be foreseen.
 */
#include "bean/home_activity.h"
#include "support/json_text.h"

#include "record_env.h"

#include "common/time/local_date.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace {

class HomeActivityTest : public RecordEnv {
protected:
    HomeActivitySources sources()
    {
        HomeActivitySources s;
        s.yearToOffer = &offeredYear;
        s.showAntiPeepGuide = &antiPeep;
        // Captures the fixture, so the returned sources must not be used after the test object is
        // gone.
        s.showAppStoreScore = [this] { return scoreDue; };
        s.buildGoto = [](const QString &path, const HomeActivitySources::Params &params) {
            QString link = "dvgoto://" + path;
            for (const auto &[k, v] : params)
                link += ";" + k + "=" + v;
            return link;
        };
        s.helpHost = [] { return QString("https://help.test"); };
        return s;
    }
    static QCoro::Task<std::optional<int>> offeredYear() { co_return year; }
    static QCoro::Task<bool> antiPeep() { co_return peep; }

    // Static because the static coroutines above read them. Their values therefore outlast a
    // single test, and a test that depends on one sets it first, whereas scoreDue starts as true
    // in each fixture.
    static inline std::optional<int> year = 2024;
    static inline bool peep = false;
    bool scoreDue = true;
};

TEST_F(HomeActivityTest, ReadingValidationAndWriting)
{
    // A JSON null is read as an activity with default fields, which then fails validation.
    const HomeActivity none = HomeActivity::fromJson(Json(nullptr));
    EXPECT_FALSE(none.validate());
    EXPECT_EQ(none.start, 0);
    EXPECT_FALSE(none.forceShow);

    const HomeActivity noLink = HomeActivity::fromJson(j(R"({"id":"a","title":"t","goto":""})"));
    EXPECT_FALSE(noLink.validate());
    EXPECT_FALSE(noLink.toJson()) << "nothing to cache";

    const char *full = R"({"id":"a","title":"t","desc":null,"gototitle":"Go","goto":"dvgoto://x",)"
                       R"("start":10,"end":20,"force_show":false})";
    const HomeActivity a = HomeActivity::fromJson(j(full));
    ASSERT_TRUE(a.toJson());
    // The text must come back unchanged, so the null desc is written out and the keys keep their
    // order.
    EXPECT_EQ(a.toJson()->dump(), full);
    EXPECT_EQ(HomeActivity::getRemoveKey("a"), "home_activity_rm_a");
}

TEST_F(HomeActivityTest, CheckWindowForceAndDismissal)
{
    const qint64 now = clock->nowSeconds();
    auto make = [](const char *text) { return HomeActivity::fromJson(Json::parse(text)); };
    EXPECT_TRUE(HomeActivity::check(make(R"({"id":"a","title":"t","goto":"g","force_show":true})")));
    // The number 1 does not count as true here, and without a time window nothing else lets the
    // activity pass.
    EXPECT_FALSE(HomeActivity::check(make(R"({"id":"a","title":"t","goto":"g","force_show":1})")));
    HomeActivity windowed = make(R"({"id":"a","title":"t","goto":"g"})");
    // Both ends of the window are included: start and end equal to now pass, while an end one
    // second earlier fails.
    windowed.start = now;
    windowed.end = now;
    EXPECT_TRUE(HomeActivity::check(windowed));
    windowed.end = now - 1;
    EXPECT_FALSE(HomeActivity::check(windowed));
    EXPECT_FALSE(HomeActivity::check(std::nullopt));

    // A dismissal stored under the activity's own key outweighs force_show, and it leaves activity
    // b untouched.
    userInts["home_activity_rm_a"] = clock->nowMs();
    EXPECT_FALSE(HomeActivity::check(make(R"({"id":"a","title":"t","goto":"g","force_show":true})")));
    EXPECT_TRUE(HomeActivity::check(make(R"({"id":"b","title":"t","goto":"g","force_show":true})")));
}

TEST_F(HomeActivityTest, YearCard)
{
    year = 2024;
    const auto a = awaitTask(HomeActivity::newYearStat(sources()), 5000);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, "year_stat_card5");
    EXPECT_EQ(a->title, "2024 Annual Report");
    EXPECT_EQ(a->gototitle, "See more");
    EXPECT_EQ(a->gotoLink, "dvgoto://open_stat;year=2024");
    EXPECT_FALSE(a->desc);
    EXPECT_EQ(a->end, clock->nowMs() + 86400000);
    EXPECT_TRUE(HomeActivity::check(a));
    // Without a year to offer there is no card at all.
    year.reset();
    EXPECT_FALSE(awaitTask(HomeActivity::newYearStat(sources()), 5000));
}

TEST_F(HomeActivityTest, AntiPeepGuide)
{
    peep = false;
    EXPECT_FALSE(awaitTask(HomeActivity::newHarmonyAntiPeep(sources()), 5000));
    peep = true;
    const auto a = awaitTask(HomeActivity::newHarmonyAntiPeep(sources()), 5000);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, "harmony_anti_peep6");
    EXPECT_EQ(a->desc, "Hide your bills");
    // The path brings its own leading slash, hence three in a row, and the empty title is still
    // written as a parameter.
    EXPECT_EQ(a->gotoLink, "dvgoto:///webview;url=https://help.test/harmony/anti_peep.html;title=");
    EXPECT_TRUE(HomeActivity::check(a));
}

TEST_F(HomeActivityTest, RatingPromptByDayOfMonth)
{
    struct Case {
        int day;
        quint32 draw; // 0 picks 3, 1 picks 4
        // The prompt appears when the day is divisible by the number picked: 9 fits 3 but not 4, 8
        // fits 4 but not 3, 12 fits both and 7 neither.
        bool offered;
    } cases[] = { { 12, 0, true }, { 12, 1, true }, { 9, 0, true }, { 9, 1, false }, { 8, 0, false },
        { 8, 1, true }, { 7, 0, false }, { 7, 1, false } };
    for (const auto &c : cases) {
        clock->setMs(localSeconds(2024, 5, c.day, 12) * 1000);
        // The draw is copied into the lambda, because the shared services keep it after this round
        // of the loop has ended.
        RecordServices::instance().random = [draw = c.draw](quint32) { return draw; };
        const auto a = HomeActivity::newAppStoreScore(sources());
        EXPECT_EQ(a.has_value(), c.offered) << c.day << " " << c.draw;
        if (a) {
            EXPECT_EQ(a->id, "appstore_score");
            EXPECT_EQ(a->gototitle, "Rate");
            EXPECT_EQ(a->gotoLink, "dvgoto://appstore_score");
        }
    }
    scoreDue = false;
    // Day 12 is offered for both draws above, so the refusal here comes from scoreDue and not from
    // the draw left by the last case.
    clock->setMs(localSeconds(2024, 5, 12, 12) * 1000);
    EXPECT_FALSE(HomeActivity::newAppStoreScore(sources()));
}

} // namespace
