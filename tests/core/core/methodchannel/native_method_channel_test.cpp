/*
 * Runs the static channel functions against a fake installed as the shared NativeRunner, which
 * returns a value or throws as each test sets it. That instance is global to the process, so it is
 * set before and cleared after every test.
 */
#include "core/methodchannel/native_method_channel.h"

#include "fake_native_runner.h"
#include "harmony/harmony_anti_peep_helper.h"
#include "support/await.h"

#include <gtest/gtest.h>

class NativeMethodChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner = std::make_shared<FakeNativeRunner>();
        NativeRunner::setInstance(runner);
    }
    void TearDown() override { NativeRunner::setInstance(nullptr); }
    std::shared_ptr<FakeNativeRunner> runner;
};

TEST_F(NativeMethodChannelTest, PlatformErrorsBecomeNoneOtherFailuresReachTheCaller)
{
    runner->value = true;
    EXPECT_EQ(awaitTask(NativeMethodChannel::invokeMethod(QStringLiteral("autoIsReady"))), QVariant(true));

    runner->answer = FakeNativeRunner::Answer::PlatformError;
    // A platform error turns into an empty result, yet the arguments must have reached the runner
    // unchanged.
    const QVariantMap args { { QStringLiteral("logId"), QStringLiteral("7") } };
    EXPECT_FALSE(awaitTask(
        NativeMethodChannel::invokeMethod(QStringLiteral("updateVeskAutoBillLogFinalSnapshot"), args))
                     .isValid());
    EXPECT_EQ(runner->calls.last().arguments, QVariant(args));

    // A missing plugin is not swallowed like a platform error: the caller has to handle it.
    runner->answer = FakeNativeRunner::Answer::NotImplemented;
    EXPECT_THROW(
        awaitTask(NativeMethodChannel::invokeMethod(QStringLiteral("playVideo"))), MissingPluginException);
}

TEST_F(NativeMethodChannelTest, AFailedHandlerInstallIsIgnored)
{
    // The fake now throws on install; init has to absorb that and leaves no handler behind.
    runner->refuseHandler = true;
    EXPECT_NO_THROW(
        NativeMethodChannel::init([](MethodCall) -> QCoro::Task<QVariant> { co_return QVariant(); }));
    EXPECT_FALSE(runner->handler);
}

TEST_F(NativeMethodChannelTest, AntiPeepGuideIsNeverAskedOfTheRunnerHere)
{
    // The helper answers false by itself, so the runner sees no call at all.
    EXPECT_FALSE(awaitTask(HarmonyAntiPeepHelper::showAntiPeepGuide()));
    EXPECT_TRUE(runner->calls.isEmpty());
}
