/*
 * Checks the level from 1 to 5 that a saved amount reaches, the messages that go with a level, and
 * the progress figure. A level comes from the whole percent and selects a list of texts, each of
 * which splits at ";;" into a title and a body. Progress is tested with the same kind of awkward
 * amounts: negative, above the total, or with a total of zero.
 */
#include "core/savingplan/saving_plan_level.h"

#include "core/savingplan/saving_plan_figures.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

namespace {

TEST(SavingPlanLevel, ThresholdsCutThePercentTowardZero)
{
    struct Case {
        double saved;
        double total;
        int level;
    };
    // Levels change at 25, 50, 75 and 100 percent, and the fraction is dropped, not rounded: 99.99
    // counts as 99 and stays at level 4. Negative amounts and NaN fall back to level 1.
    const Case cases[] = {
        { 24.9, 100, 1 },
        { 25, 100, 2 },
        { 49.999, 100, 2 },
        { 50, 100, 3 },
        { 74.99, 100, 3 },
        { 75, 100, 4 },
        { 99.99, 100, 4 },
        { 100, 100, 5 },
        { 130, 100, 5 },
        { -20, 100, 1 },
        { 0, 100, 1 },
        // Divided first, then times 100: 1.17 / 1.56 × 100 is 74.99999999999999.
        { 1.17, 1.56, 3 },
        { 100, 300, 2 },
        { std::numeric_limits<double>::quiet_NaN(), 100, 1 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SavingPlanLevel::levelOf(c.saved, c.total), c.level) << c.saved << "/" << c.total;
        const auto [level, message] = SavingPlanLevel::getLevel(c.saved, c.total);
        EXPECT_EQ(level, c.level);
        // Only membership in the level's list is checked, since a list offers several texts and
        // which one comes back is left open.
        EXPECT_TRUE(SavingPlanLevel::messagesOf(level).contains(message)) << message.toStdString();
    }
}

TEST(SavingPlanLevel, ListsAndMessages)
{
    // Levels 1 to 3 share the first list; every list holds five distinct texts.
    EXPECT_EQ(&SavingPlanLevel::messagesOf(2), &SavingPlanLevel::level1());
    // Comparing addresses shows that it is the very same list, not an equal copy.
    EXPECT_EQ(&SavingPlanLevel::messagesOf(3), &SavingPlanLevel::level1());
    for (const QStringList *list :
        { &SavingPlanLevel::level1(), &SavingPlanLevel::level4(), &SavingPlanLevel::level5() }) {
        EXPECT_EQ(list->size(), 5);
        // A set drops duplicates, so a size of 5 means that no text occurs twice.
        EXPECT_EQ(QSet<QString>(list->begin(), list->end()).size(), 5);
        for (const QString &m : *list)
            EXPECT_FALSE(SavingPlanLevel::splitMessage(m).second.isEmpty()) << m.toStdString();
    }

    struct Split {
        const char *message;
        const char *title;
        const char *body;
    };
    // Without a separator the whole text is the title and the body is empty. With a leading one
    // the title is empty.
    const Split splits[] = {
        { "Goal!;;Well done", "Goal!", "Well done" },
        { "No separator", "No separator", "" },
        { ";;Only a body", "", "Only a body" },
    };
    for (const Split &s : splits) {
        const auto [title, body] = SavingPlanLevel::splitMessage(QString::fromUtf8(s.message));
        EXPECT_EQ(title, QString::fromUtf8(s.title));
        EXPECT_EQ(body, QString::fromUtf8(s.body));
    }
    // The level follows the plan id directly, so p42 at level 3 ends in p423.
    EXPECT_EQ(
        SavingPlanLevel::alertKey(QStringLiteral("p42"), 3), QStringLiteral("SavingPlanDepositAlert2_p423"));
}

TEST(SavingPlanProgress, StaysWithinItsBoundsAndIsNeverNaN)
{
    struct Case {
        double saved;
        double total;
        double percent;
    };
    // A total of 0 would divide to NaN for 0 / 0 and to infinity for 10 / 0; both must give 0.
    // Above the total the percent stops at 100.
    const Case cases[] = {
        { 150, 100, 100 },
        { 50, 200, 25 },
        { -30, 100, 0 }, // a cancelled deposit can leave less than nothing
        { 0, 0, 0 },
        { 10, 0, 0 },
        { -10, 0, 0 },
    };
    for (const Case &c : cases) {
        SavingPlan p;
        p.mode = SavingsMode::custom;
        p.rule = Json { { "total", c.total }, { "start", 0 }, { "end", nullptr } };
        p.savedAmount = c.saved;
        // By default progress is a percent from 0 to 100; passing false gives the same value as a
        // share from 0 to 1.
        const double percent = SavingPlanFigures::progress(p);
        const double share = SavingPlanFigures::progress(p, false);
        EXPECT_FALSE(std::isnan(percent));
        EXPECT_DOUBLE_EQ(percent, c.percent) << c.saved << "/" << c.total;
        EXPECT_DOUBLE_EQ(share, c.percent / 100) << c.saved << "/" << c.total;
    }
}

} // namespace
