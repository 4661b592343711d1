#include "core/image/image_load_log.h"

#include "common/deploy/deploy_settings.h"
#include "common/time/clock.h"

#include <gtest/gtest.h>

class ImageLoadLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<ManualClock>(1'700'000'000'000);
        Clock::setInstance(clock);
        DeploySettings::overrideForTest(
            QStringLiteral("bill_image_host"), QStringLiteral("https://img.test/"));
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        DeploySettings::resetForTest();
    }
    std::shared_ptr<ManualClock> clock;
};

TEST_F(ImageLoadLogTest, StopsAtTheStepThatCompletesTheDownload)
{
    ImageLoadLog log(QStringLiteral("https://img.test/a.jpg"));
    EXPECT_EQ(log.hostLine(), QStringLiteral("Host: https://img.test/"));
    EXPECT_EQ(log.startTime, 1'700'000'000'000);
    EXPECT_FALSE(log.progress.has_value());

    log.addProgress(1000, 250);
    clock->advanceMs(420);
    log.addProgress(1000, 1000);
    clock->advanceMs(10);
    log.addProgress(1000, 1000);

    ASSERT_TRUE(log.progress.has_value());
    ASSERT_EQ(log.progress->size(), 2);
    EXPECT_TRUE(log.done);
    EXPECT_EQ(*log.endTime - log.startTime, 420);
    EXPECT_EQ(log.progress->at(0).toString(), QStringLiteral("percent=25.00%; download: 250; total: 1000"));
    EXPECT_EQ(log.progress->at(1).toString(), QStringLiteral("percent=100.00%; download: 1000; total: 1000"));
}

TEST_F(ImageLoadLogTest, UnknownOrZeroTotalNeverCompletes)
{
    ImageLoadLog log(QStringLiteral("u"));
    log.addProgress(std::nullopt, 512);
    log.addProgress(0, 512);
    EXPECT_FALSE(log.done);
    EXPECT_FALSE(log.endTime.has_value());
    ASSERT_EQ(log.progress->size(), 2);
    EXPECT_EQ(log.progress->at(0).toString(), QStringLiteral("percent=0.00%; download: 512; total: --"));
    EXPECT_EQ(log.progress->at(1).toString(), QStringLiteral("percent=0.00%; download: 512; total: 0"));
}

TEST_F(ImageLoadLogTest, AStepPastTheTotalAlsoCompletes)
{
    ImageLoadLog log(QStringLiteral("u"));
    log.addProgress(3, 2);
    EXPECT_EQ(log.progress->at(0).toString(), QStringLiteral("percent=66.67%; download: 2; total: 3"));
    log.addProgress(100, 150);
    EXPECT_TRUE(log.done);
}
