#include "account/account_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/time/clock.h"
#include "core/config/local_configs.h"
#include "core/configs.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "support/await.h"
#include "support/error_reports.h"
#include "support/session_reset.h"
#include "utils/logger/logger.h"
#include "utils/package_util.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::init();
        clock = std::make_shared<ManualClock>(1'700'000'000'000);
        Clock::setInstance(clock);
        setToastSink([this](const ToastRequest &r) { toasts.push_back(r); });
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        setUrlLauncher(nullptr);
        AccountManager::resetForTest();
        DeploySettings::resetForTest();
        Clock::setInstance(nullptr);
        KV::resetForTest();
        KV::clearHooksForTest();
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock;
    std::vector<ToastRequest> toasts;
};

TEST_F(FunctionsTest, ExpiryIsStrictlyAfterTheInterval)
{
    EXPECT_TRUE(isExpired(QStringLiteral("book_type_refresh"), 7200000)) << "no mark yet";
    recordExpire(QStringLiteral("book_type_refresh"));
    clock->advanceMs(7200000);
    EXPECT_FALSE(isExpired(QStringLiteral("book_type_refresh"), 7200000));
    clock->advanceMs(1);
    EXPECT_TRUE(isExpired(QStringLiteral("book_type_refresh"), 7200000));
}

TEST_F(FunctionsTest, MarksFollowTheirScope)
{
    recordExpire(QStringLiteral("tags_refresh_time7"));
    recordExpire(QStringLiteral("configkit_upgrade_time"), false);
    EXPECT_FALSE(isExpired(QStringLiteral("tags_refresh_time7"), 3600000));

    useSessionUser(QStringLiteral("u7")); // signing in: the bare mark is not this user's
    EXPECT_TRUE(isExpired(QStringLiteral("tags_refresh_time7"), 3600000));
    EXPECT_FALSE(isExpired(QStringLiteral("configkit_upgrade_time"), 3600000, false));
    recordExpire(QStringLiteral("tags_refresh_time7"));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("u7_tags_refresh_time7")), clock->nowMs());
}

TEST_F(FunctionsTest, ToastsReachTheSinkWithAnnouncementAndDebugGate)
{
    toast(QStringLiteral("  保存成功 "));
    toast(QStringLiteral("quiet"), false, 3000);
    toast(QStringLiteral("debug only"), true, 2000, std::nullopt, true);
    toastError(QStringLiteral(" 网络错误 "));
    ASSERT_EQ(toasts.size(), 3u) << "a debug toast needs the developer switch";
    EXPECT_EQ(toasts[0].announceText, QStringLiteral("保存成功"));
    EXPECT_EQ(toasts[0].durationMs, 2000);
    EXPECT_EQ(toasts[1].announceText, QString());
    EXPECT_EQ(toasts[1].durationMs, 3000);
    EXPECT_TRUE(toasts[2].error);
    EXPECT_EQ(toasts[2].announceText, QStringLiteral("网络错误"));

    // Only the build's developer accounts see debug toasts.
    DeploySettings::overrideForTest(
        QStringLiteral("developer_user_ids"), QStringLiteral("u1234567890abc,dev2"));
    struct Case {
        const char *user;
        bool shown;
    } cases[] = { { nullptr, false }, { "10086", false }, { "u1234567890abc", true }, { "dev2", true },
        { "dev", false } };
    for (const Case &c : cases) {
        AccountManager::resetForTest();
        if (c.user)
            AccountManager::instance().onPreLogin(Json { { "id", c.user } }, QStringLiteral("token"));
        toasts.clear();
        toast(QStringLiteral("debug only"), true, 2000, std::nullopt, true);
        EXPECT_EQ(showDebugInfo(), c.shown) << (c.user ? c.user : "signed out");
        EXPECT_EQ(toasts.size(), c.shown ? 1u : 0u) << (c.user ? c.user : "signed out");
    }
}

TEST_F(FunctionsTest, ToastColoursByThemeAndBrightness)
{
    struct Case {
        const char *theme;
        bool platformDark;
        quint32 background;
    };
    const Case cases[] = {
        { "dblack", false, 0xFFCAD3DB },
        { "white", true, 0xFF282C35 },
        { "system", true, 0xFFCAD3DB },
        { "system", false, 0xFF282C35 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.theme);
        const ToastColors colors = toastColorsFor(QString::fromLatin1(c.theme), c.platformDark);
        EXPECT_EQ(colors.background, c.background);
        EXPECT_EQ(colors.text, c.background == 0xFFCAD3DB ? 0xFF000000u : 0xFFFFFFFFu);
    }
}

TEST_F(FunctionsTest, CopyOfEmptyTextDoesNothing)
{
    copyToClipboard(QString());
    EXPECT_TRUE(toasts.empty());
    copyToClipboard(QStringLiteral("abc"));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, S::common_copied());
    copyToClipboard(QStringLiteral("abc"), QStringLiteral("邀请码已复制"));
    EXPECT_EQ(toasts.back().text, QStringLiteral("邀请码已复制"));
}

TEST_F(FunctionsTest, OpenUrlBeautifiesLaunchesAndTurnsErrorsIntoFalse)
{
    QList<QUrl> launched;
    setUrlLauncher([&launched](const QUrl &u) {
        launched << u;
        return true;
    });
    ErrorReports reports;
    // The web parameters come from the package information's own beautifier.
    EXPECT_TRUE(awaitTask(openUrl(QStringLiteral("https://example.com/help"))));
    EXPECT_TRUE(awaitTask(openUrl(QStringLiteral("https://example.com/help?lang=en"))));
    EXPECT_TRUE(awaitTask(openUrl(QStringLiteral("https://example.com/raw"), false)));
    ASSERT_EQ(launched.size(), 3);
    EXPECT_EQ(launched[0].toString(), PackageUtils::beautyWebUrl(QStringLiteral("https://example.com/help")));
    EXPECT_EQ(launched[0].query(), QStringLiteral("&dvclient=dovane&dvvc=1577&os=7"));
    EXPECT_EQ(launched[1].toString(),
        QStringLiteral("https://example.com/help?lang=en&dvclient=dovane&dvvc=1577&os=7"));
    EXPECT_EQ(launched[2].toString(), QStringLiteral("https://example.com/raw"));

    // Failures reach the crash reporter as analytics error events.
    EXPECT_FALSE(awaitTask(openUrl(QStringLiteral("not a url"), false)));
    setUrlLauncher([](const QUrl &) -> bool { throw std::runtime_error("no browser"); });
    EXPECT_FALSE(awaitTask(openUrl(QStringLiteral("https://example.com/x"), false)));
    QStringList sent = reports.waitFor(2);
    ASSERT_EQ(sent.size(), 2);
    sent.sort(); // the two uploads may land in either order
    EXPECT_EQ(sent[0], QStringLiteral("openUrl failed: url=https://example.com/x ex=no browser"));
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("openUrl failed: url=not a url ex=")))
        << sent[1].toStdString();
    EXPECT_EQ(launched.size(), 3);
}

TEST_F(FunctionsTest, GeneratedIdsAreTimeThenSixRandomDigits)
{
    const QString text = QString::number(generateId());
    EXPECT_EQ(text.size(), 19);
    EXPECT_TRUE(text.startsWith(QStringLiteral("1700000000000")));
    const int random = text.mid(13).toInt();
    EXPECT_GE(random, 100000);
    EXPECT_LE(random, 199999);
}

TEST_F(FunctionsTest, DigestsAndKeys)
{
    EXPECT_EQ(md5_encode(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(md5_encode(QStringLiteral("中文")), QStringLiteral("a7bac2239fcdcb3a067903d8077c4a07"));
    const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    EXPECT_TRUE(hex32.match(*getUploadFileKey(UploadFileType::billImage)).hasMatch());
    EXPECT_TRUE(hex32.match(*getUploadFileKey(UploadFileType::userAvatar)).hasMatch());
    const QString import = *getUploadFileKey(UploadFileType::importFile);
    EXPECT_TRUE(import.startsWith(QStringLiteral("importfile/")));
    EXPECT_TRUE(hex32.match(import.mid(11)).hasMatch());
    EXPECT_NE(*getUploadFileKey(UploadFileType::billImage), *getUploadFileKey(UploadFileType::billImage));
}

TEST_F(FunctionsTest, TextHelpers)
{
    EXPECT_FALSE(strEquals(std::nullopt, std::nullopt));
    EXPECT_FALSE(strEquals(QStringLiteral("a"), std::nullopt));
    EXPECT_TRUE(strEquals(QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_TRUE(textIsEmpty(std::nullopt));
    EXPECT_TRUE(textIsEmpty(QStringLiteral("   ")));
    EXPECT_FALSE(textIsEmpty(QStringLiteral(" x ")));

    struct Case {
        std::optional<QString> name;
        QString first;
    };
    const Case cases[] = {
        { std::nullopt, QStringLiteral("-") },
        { QString(), QStringLiteral("-") },
        { QStringLiteral("餐饮"), QStringLiteral("餐") },
        { QString::fromUtf8("\xF0\x9F\x8D\x94汉堡"), QString::fromUtf8("\xF0\x9F\x8D\x94") },
        { QString(QChar(0xD83C)), QStringLiteral("-") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(getCategoryFirstChar(c.name), c.first);

    EXPECT_EQ(getFileName(QStringLiteral("/tmp/a/b/report.xlsx")), QStringLiteral("report.xlsx"));
    EXPECT_EQ(string2Double(QString()), 0);
}

TEST_F(FunctionsTest, ConfigsAndLocalConfigs)
{
    Configs::resetForTest();
    Configs::init();
    clock->advanceMs(5000);
    Configs::init();
    EXPECT_EQ(Configs::startTimeMs(), 1'700'000'000'000) << "the first start time is kept";
    EXPECT_TRUE(Configs::isHugeImageKey(QStringLiteral("abc_hg")));
    EXPECT_FALSE(Configs::isHugeImageKey(QStringLiteral("abc_hg.jpg")));
    EXPECT_EQ(Configs::minChooseDate(), QDateTime(QDate(1990, 1, 1), QTime(0, 0)));

    LocalConfigs::resetForTest();
    EXPECT_FALSE(LocalConfigs::isVibrateOn());
    KV::saveUserBool(QStringLiteral("isVibrateOpen"), true);
    EXPECT_FALSE(LocalConfigs::isVibrateOn()) << "read once";
    LocalConfigs::resetForTest();
    EXPECT_TRUE(LocalConfigs::isVibrateOn());
    LocalConfigs::resetForTest();
}

} // namespace
