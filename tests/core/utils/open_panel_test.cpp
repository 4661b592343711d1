#include "utils/open_panel.h"

#include "support/await.h"
#include "utils/crash/crashkit/app_error_whitelist.h"
#include "utils/crash/crashkit/crash_kit_handler.h"

#include <gtest/gtest.h>

namespace {
struct Sent {
    QString kind; // "track" or "identify"
    QString name;
    Json data;
};

class RecordingClient : public AnalyticsClient {
public:
    explicit RecordingClient(std::vector<Sent> *log)
        : _log(log)
    {
    }
    void track(const QString &name, const Json &properties) override
    {
        _log->push_back({ "track", name, properties });
    }
    void identify(const Json &profile) override { _log->push_back({ "identify", QString(), profile }); }

private:
    std::vector<Sent> *_log;
};

class AnalyticsFacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenPanel::resetForTest();
        CrashKitHandler::resetForTest();
        OpenPanel::setClientFactory(
            [this](const AnalyticsClientConfig &c) -> std::unique_ptr<AnalyticsClient> {
                ++created;
                lastConfig = c;
                return std::make_unique<RecordingClient>(&sent);
            });
    }
    void TearDown() override
    {
        OpenPanel::resetForTest();
        CrashKitHandler::resetForTest();
        OpenPanel::setClientFactory(nullptr);
    }
    std::vector<Sent> sent;
    int created = 0;
    AnalyticsClientConfig lastConfig;
    OpenPanel &panel = OpenPanel::instance();
};
} // namespace

TEST_F(AnalyticsFacadeTest, DisabledFacadeSendsNothingAndCreatesNoClient)
{
    panel.setEnable(false);
    panel.trackEvent(QStringLiteral("x"));
    panel.trackError(QStringLiteral("boom"), std::nullopt);
    panel.trackAppStart(QStringLiteral("default"));
    panel.identifyUser(QStringLiteral("42"));
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(AnalyticsFacadeTest, FirstUseCreatesTheClientWithDefaultsAndFirstInitWins)
{
    panel.trackAppStart(QStringLiteral("quick_open"));
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(lastConfig.verbose);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, QStringLiteral("app_start"));
    EXPECT_EQ(sent[0].data, (Json { { "start_type", "quick_open" } }));

    panel.init(false, false);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(panel.enabled()) << "a second init changes nothing";
}

TEST_F(AnalyticsFacadeTest, EventsCarryTheirDocumentedProperties)
{
    panel.init(true, false);
    panel.trackEvent(QStringLiteral("vorazura_entry_disable"));
    panel.trackEvent(QStringLiteral("share_year_card"), Json { { "type", "save" }, { "theme", 2 } });
    panel.trackError(QStringLiteral("m"), QStringLiteral("s"));
    panel.trackError(QStringLiteral("m2"), std::nullopt);
    panel.identifyUser(QStringLiteral("u1"));
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].data, Json::object());
    EXPECT_EQ(sent[1].data, (Json { { "type", "save" }, { "theme", 2 } }));
    EXPECT_EQ(sent[2].data, (Json { { "error_message", "m" }, { "stack_trace", "s" } }));
    EXPECT_EQ(sent[3].data, (Json { { "error_message", "m2" } }));
    EXPECT_EQ(sent[4].kind, QStringLiteral("identify"));
    EXPECT_EQ(sent[4].data, (Json { { "profileId", "u1" } }));
    EXPECT_FALSE(lastConfig.verbose);
}

TEST_F(AnalyticsFacadeTest, FilterAndPlatformVersion)
{
    EXPECT_TRUE(
        OpenPanel::eventFilter(Json { { "type", "track" }, { "payload", { { "name", "app_start" } } } }));
    EXPECT_FALSE(
        OpenPanel::eventFilter(Json { { "type", "track" }, { "payload", { { "name", "debug_x" } } } }));
    EXPECT_FALSE(
        OpenPanel::eventFilter(Json { { "type", "identify" }, { "payload", { { "profileId", "1" } } } }));
    EXPECT_EQ(OpenPanel::cleanPlatformVersion(QStringLiteral("Windows 11 专业版（22H2）")),
        QStringLiteral("Windows 11 (22H2)"));
}

TEST_F(AnalyticsFacadeTest, CrashReportsAreFilteredAndUseCrLfLineEnds)
{
    panel.init();
    awaitTask(CrashKitHandler::handle(
        { AppErrorWhiteList::ignoreList()[0] + QStringLiteral(" 12 pixels"), QStringLiteral("a") }));
    awaitTask(CrashKitHandler::handle(
        { AppErrorWhiteList::ignoreList()[1] + QStringLiteral(": line 5"), QStringLiteral("a") }));
    EXPECT_TRUE(sent.empty());

    EXPECT_TRUE(awaitTask(
        CrashKitHandler::handle({ QStringLiteral("Null check"), QStringLiteral("#0 main\n#1 run") })));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, QStringLiteral("error"));
    EXPECT_EQ(sent[0].data,
        (Json { { "error_message", "Null check" }, { "stack_trace", "#0 main\r\n#1 run\r\n" } }));
}

TEST_F(AnalyticsFacadeTest, CrashSwitchOffStopsReportsButNotDirectUploads)
{
    panel.init();
    int reads = 0;
    CrashKitHandler::setEnabledSource([&reads] {
        ++reads;
        return false;
    });
    EXPECT_TRUE(awaitTask(CrashKitHandler::handle({ QStringLiteral("e1"), QStringLiteral("s") })));
    EXPECT_TRUE(awaitTask(CrashKitHandler::handle({ QStringLiteral("e2"), QStringLiteral("s") })));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(reads, 1) << "the switch is read once and kept";

    CrashKitHandler::uploadLog(QStringLiteral("openUrl failed"));
    CrashKitHandler::uploadCrash(QStringLiteral("cleanAppTemporaryFiles error:x"));
    EXPECT_EQ(sent.size(), 2u);
}
