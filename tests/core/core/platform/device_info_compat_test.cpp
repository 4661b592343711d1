/*
 * Checks the device facts, the fixed web query, the browser identification text and a few locale
 * and time zone questions. The code under test reads shared state: a device id store, the
 * signed-in user, the clock, deployment settings and the TZ variable. The fixture replaces the
 * store with two members and clears the shared hooks after each test, and the time zone test
 * restores TZ itself. Device facts are filled in by init, so a test sets the stored id first, then
 * awaits init and only then reads the instance.
 */
#include "core/platform/deviceinfo/device_info_compat.h"

#include "common/deploy/deploy_settings.h"
#include "common/time/clock.h"
#include "support/await.h"
#include "utils/device_utils.h"
#include "utils/package_util.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
class DeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceInfoCompat::resetForTest();
        // Reads and writes go to the members below, and the counter tells a reused id from one
        // written again with the same value.
        DeviceInfoCompat::setDeviceIdStore([this] { return stored; },
            [this](const QString &id) {
                stored = id;
                ++writes;
            });
    }
    void TearDown() override
    {
        // Both callbacks hold a pointer to this fixture, so they must be removed before it is
        // destroyed. The other hooks are cleared here as well, so a test that ends early leaves no
        // user, clock or settings to the next one.
        DeviceInfoCompat::setDeviceIdStore(nullptr, nullptr);
        DeviceInfoCompat::resetForTest();
        PackageUtils::setSignedInUserSource(nullptr);
        Clock::setInstance(nullptr);
        DeploySettings::resetForTest();
    }
    // No value means that an id was never stored, which is not the same as a stored empty one.
    std::optional<QString> stored;
    int writes = 0;
};
} // namespace

TEST_F(DeviceInfoTest, DeviceIdIsMadeOnceAndReused)
{
    const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    // A missing id and an empty one must both lead to a new id and exactly one write.
    for (const std::optional<QString> &start :
        { std::optional<QString>(), std::optional<QString>(QString()) }) {
        stored = start;
        writes = 0;
        awaitTask(DeviceInfoCompat::init());
        const QString id = DeviceInfoCompat::instance().deviceId;
        EXPECT_TRUE(uuid4.match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(stored, id);
        EXPECT_EQ(writes, 1);

        // Drops the id held in memory, so the second init has to take it from the store. The count
        // staying at 1 shows that it was not written again.
        DeviceInfoCompat::resetForTest();
        awaitTask(DeviceInfoCompat::init());
        EXPECT_EQ(DeviceInfoCompat::instance().deviceId, id) << "the second run reuses it";
        EXPECT_EQ(writes, 1);
    }
}

TEST_F(DeviceInfoTest, FixedFactsAndTextForm)
{
    stored = QStringLiteral("dev-1");
    awaitTask(DeviceInfoCompat::init());
    const DeviceInfoCompat &d = DeviceInfoCompat::instance();
    EXPECT_EQ(d.deviceBrand, QStringLiteral("Windows"));
    EXPECT_EQ(d.osName, QStringLiteral("windows"));
    EXPECT_EQ(d.packageInfo.version, QStringLiteral("4.5.7"));
    EXPECT_EQ(d.packageInfo.buildNumber, QStringLiteral("1577"));
    // The check stops at "OSVersion=" because the version that follows depends on the machine.
    EXPECT_TRUE(d.toString().startsWith(
        QStringLiteral("Brand=Windows;Model=Windows;deviceId=dev-1;OSName=windows;OSVersion=")));
    EXPECT_TRUE(d.toString().contains(QStringLiteral(";OSApiVersionInt=0;PackageInfo=")));
    EXPECT_EQ(d.getDeviceIdOrNull(), QStringLiteral("dev-1"));
    // An instance that never went through init has no id and must say so with no value rather than
    // an empty text.
    DeviceInfoCompat empty;
    EXPECT_FALSE(empty.getDeviceIdOrNull().has_value());
}

TEST_F(DeviceInfoTest, BeautyWebUrlAppendsTheFixedQuery)
{
    // An address without a query gets "?" and then the same "&" text that one with a query gets,
    // hence the "?&".
    EXPECT_EQ(PackageUtils::beautyWebUrl(QStringLiteral("https://h.test/p")),
        QStringLiteral("https://h.test/p?&dvclient=dovane&dvvc=1577&os=7"));
    EXPECT_EQ(beautyWebUrl(QStringLiteral("https://h.test/p?a=1")),
        QStringLiteral("https://h.test/p?a=1&dvclient=dovane&dvvc=1577&os=7"));
}

TEST_F(DeviceInfoTest, UserAgentCarriesTheSignatureOnlyOnTheMakersHttpsPages)
{
    const QString params
        = QStringLiteral(";dvclient=dovane;os=7;dvmk=vudido;dvvc=1577;dvpkg=com.broviktech.dovane.vudido");
    // Without settings and a signed-in user the signature part is left out and two semicolons
    // close the text, even on one of the listed domains.
    EXPECT_EQ(PackageUtils::getWebViewUserAgent(QStringLiteral("https://www.dovane.com/a")),
        params + QStringLiteral(";;"));

    DeploySettings::overrideForTest(QStringLiteral("web_sign_prefix"), QStringLiteral("abcd"));
    DeploySettings::overrideForTest(QStringLiteral("web_sign_suffix"), QStringLiteral("1234"));
    DeploySettings::overrideForTest(
        QStringLiteral("maker_web_domains"), QStringLiteral("dovane.com,dovane.cn"));
    // The clock is in milliseconds and the signature uses whole seconds: 1,700,000,000,500 becomes
    // 1700000000, cut and not rounded.
    Clock::setInstance(std::make_shared<ManualClock>(1'700'000'000'500));
    PackageUtils::setSignedInUserSource([] { return std::optional<QString>(QStringLiteral("77")); });
    // The hashed text joins prefix, user id, suffix and seconds without separators. The order must
    // match, since any other gives a different hash.
    const QString sign = QString::fromLatin1(
        QCryptographicHash::hash("abcd7712341700000000", QCryptographicHash::Md5).toHex());
    const QString signedUa
        = params + QStringLiteral(";uid=dvuu77fk;uenc=") + sign + QStringLiteral(";time=1700000000;");

    // The host decides: it must be a listed domain or a name below it. A name that merely ends in
    // the same letters, one that continues after the domain, and a domain found in the query all
    // fail, and so does plain http on a listed host.
    const std::pair<const char *, bool> pages[] = {
        { "https://www.dovane.com/help", true },
        { "https://dovane.cn/x", true },
        { "http://www.dovane.com/help", false }, // not encrypted
        { "https://evil-dovane.com/", false }, // only a look-alike
        { "https://dovane.com.evil.test/", false },
        { "https://other.test/?dovane.com", false },
        { "", false },
    };
    for (const auto &[page, withSign] : pages)
        EXPECT_EQ(PackageUtils::getWebViewUserAgent(QString::fromLatin1(page)),
            withSign ? signedUa : params + QStringLiteral(";;"))
            << page;
}

TEST_F(DeviceInfoTest, LocaleQuestions)
{
    // The language question ignores the region, so Taiwan counts as Chinese; the location question
    // below looks at the region, and Hong Kong is not counted as mainland.
    EXPECT_TRUE(DeviceUtils::languageIsChinese(QLocale(QStringLiteral("zh_TW"))));
    EXPECT_FALSE(DeviceUtils::languageIsChinese(QLocale(QStringLiteral("en_US"))));
    EXPECT_TRUE(DeviceUtils::locationIsChineseMainland(QLocale(QStringLiteral("zh_CN"))));
    EXPECT_FALSE(DeviceUtils::locationIsChineseMainland(QLocale(QStringLiteral("zh_HK"))));
    EXPECT_TRUE(awaitTask(DeviceUtils::requestSaveImagePermission()));
}

TEST_F(DeviceInfoTest, TimeZoneOffsetFollowsSummerTime)
{
    // TZ belongs to the whole process, so the old value is kept for the tests that run later.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    // Makes the C library read TZ again; changing the variable alone may leave the old zone in
    // use.
    tzset();
    // Eight hours, 8 * 3600. This zone has no summer time now, so the result does not depend on
    // the day the test runs.
    EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(), 28800);
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // July is in summer time, 2 * 3600 = 7200. With no month, or with -1, the answer is the winter
    // offset of 3600.
    EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(2024, 7), 7200);
    EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(2024), 3600);
    EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(2024, -1), 3600);
    // An empty TZ would mean UTC to the C library rather than the system's zone, so the variable
    // is removed when there was no value.
    if (oldTz.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}
