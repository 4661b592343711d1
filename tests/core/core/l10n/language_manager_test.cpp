/*
 * Checks how LanguageManager picks the app locale from stored settings or the platform, how a
 * choice is written back, and how LanguageProvider hands it to the texts. Settings live in an
 * in-memory map, and the platform locale is a fixture member that a test may change at any point.
 * The objects under test are process-wide, so the fixture's guard resets them before and after
 * each test. A test sets up the store or platform first, then loads or chooses a locale, and
 * finally compares the store, the registry and the provider.
 */
#include "core/l10n/language_manager.h"

#include "core/l10n/language_provider.h"
#include "core/l10n/message_registry.h"
#include "generated/l10n/s/a11y.h"
#include "generated/l10n/s/date.h"
#include "text_state_guard.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// The settings store stand-in: a map plus the order of writes.
struct FakeSettings {
    QHash<QString, QString> values;
    QStringList writes;

    // The callbacks hold a pointer to this object, so it must stay at the same address while the
    // store is in use.
    void install()
    {
        LanguageManager::setSettingsStore({
            [this](const QString &key) -> std::optional<QString> {
                // A missing key and a key stored as an empty string are different answers; the
                // case with an empty stored language depends on this.
                if (!values.contains(key))
                    return std::nullopt;
                return values.value(key);
            },
            [this](const QString &key, const std::optional<QString> &value) {
                // The log entry is made even when the key was not there, so removing an absent key
                // still shows up as "key removed".
                writes << key + (value ? "=" + *value : QString(" removed"));
                if (value)
                    values.insert(key, *value);
                else
                    values.remove(key);
            },
        });
    }
};

class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.install();
        // The source reads the member when it is called, so assigning platform inside a test takes
        // effect without installing it again.
        LanguageManager::setPlatformLocaleSource([this] { return platform; });
    }

    // Members are built before SetUp runs, so this reset happens before the store and the platform
    // source are installed.
    TextStateGuard guard;
    FakeSettings settings;
    AppLocale platform = AppLocale::of("en", QString("US"));
};

TEST_F(LanguageManagerTest, AppLocaleFromSettingsPlatformOrSimplifiedChinese)
{
    struct Case {
        const char *what;
        QHash<QString, QString> stored;
        const char *platform;
        const char *expected;
    };
    // A source is judged by its language and then used whole, without mixing parts of the two.
    // Stored "fr" is passed over for en_GB, but with de_DE on the platform as well the result is
    // zh_CN. Stored "en" does not borrow CN from the platform, and a stored TW without a language
    // does not alter zh_HK.
    const Case cases[] = {
        { "fresh install, English system", {}, "en_US", "en_US" },
        { "fresh install, Japanese system", {}, "ja_JP", "zh_CN" },
        { "platform used whole", {}, "zh_Hant_TW", "zh_Hant_TW" },
        { "stored choice wins", { { "app_language", "zh" }, { "app_intl_country_code", "TW" } }, "en_US",
            "zh_TW" },
        { "stored script kept",
            { { "app_language", "zh" }, { "app_intl_script_code", "Hant" },
                { "app_intl_country_code", "HK" } },
            "ja_JP", "zh_Hant_HK" },
        { "stored English", { { "app_language", "en" } }, "zh_CN", "en" },
        { "unsupported stored language ignored", { { "app_language", "fr" } }, "en_GB", "en_GB" },
        { "unsupported everywhere", { { "app_language", "fr" } }, "de_DE", "zh_CN" },
        { "empty stored language is no choice", { { "app_language", "" }, { "app_intl_country_code", "TW" } },
            "zh_HK", "zh_HK" },
    };
    for (const Case &c : cases) {
        settings.values = c.stored;
        platform = AppLocale::fromTag(c.platform);
        // loadAppLocale works the answer out anew on each call, which is why one test can run
        // through all the rows.
        EXPECT_EQ(LanguageManager::loadAppLocale().toString(), c.expected) << c.what;
    }
}

TEST_F(LanguageManagerTest, CurrentLocaleIsCachedUntilAssigned)
{
    settings.values = { { "app_language", "zh" }, { "app_intl_country_code", "HK" } };
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().toString(), "zh_HK");
    settings.values.clear(); // the cache is not recomputed
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().toString(), "zh_HK");
}

TEST_F(LanguageManagerTest, ChoosingEnglishAfterHongKong)
{
    QStringList titles;
    LanguageManager::setWindowTitleSink([&](const QString &t) { titles << t; });

    LanguageManager::setCurrentLocale(AppLocale::of("zh", QString("HK")));
    EXPECT_EQ(settings.values.value("app_language"), "zh");
    EXPECT_EQ(settings.values.value("app_intl_country_code"), "HK");
    EXPECT_FALSE(settings.values.contains("app_intl_script_code"));
    EXPECT_EQ(S::a11y_stat_summary_collapse(), QStringLiteral("收起匯總"));

    // Drops the writes of the first choice, so the next comparison covers the second one alone.
    settings.writes.clear();
    LanguageManager::setCurrentLocale(AppLocale::of("en"));
    // Plain "en" has no country, so HK has to be removed; left behind, it would be paired with
    // "en" on the next load.
    EXPECT_EQ(settings.writes,
        QStringList({ "app_language=en", "app_intl_country_code removed", "app_intl_script_code removed" }));
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().toString(), "en");
    EXPECT_EQ(MessageRegistry::instance().currentLocaleName(), "en");
    EXPECT_EQ(titles, QStringList({ "Dovane", "Dovane" }));
    EXPECT_EQ(LanguageManager::loadAppLocale().toString(), "en");
}

TEST_F(LanguageManagerTest, DeprecatedCodesAreStoredInTheirCurrentForm)
{
    LanguageManager::setCurrentLocale(AppLocale::of("iw", QString("IL")));
    EXPECT_EQ(settings.values.value("app_language"), "he");
    EXPECT_EQ(settings.values.value("app_intl_country_code"), "IL");
}

TEST_F(LanguageManagerTest, ChooseLanguagePublishesOrRefuses)
{
    LanguageProvider &provider = LanguageProvider::instance();
    int changed = 0;
    QObject scope; // disconnects when the test ends
    QObject::connect(&provider, &LanguageProvider::changed, &scope, [&] { ++changed; });

    const std::optional<QString> refusal
        = LanguageManager::chooseLanguage(AppLocale::of("ja", QString("JP")));
    // Stops the test here if there is no refusal, because the next line dereferences it.
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal, "Not Supported:ja_JP");
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(settings.writes.isEmpty());

    // No value means the choice was accepted; then the signal, the provider, the loaded texts and
    // the store must all show it.
    EXPECT_EQ(LanguageManager::chooseLanguage(AppLocale::of("zh", QString("TW"))), std::nullopt);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(provider.value(), AppLocale::of("zh", QString("TW")));
    EXPECT_EQ(S::date_yesterday(), QStringLiteral("昨天"));
    EXPECT_EQ(settings.values.value("app_intl_country_code"), "TW");
}

TEST_F(LanguageManagerTest, OfferedChoicesAreAllSupported)
{
    const QList<AppLocale> offered = LanguageManager::offeredLocales();
    ASSERT_EQ(offered.size(), 4);
    for (const AppLocale &l : offered)
        EXPECT_EQ(LanguageManager::chooseLanguage(l), std::nullopt) << l.toString().toStdString();
}

TEST_F(LanguageManagerTest, ProviderStartsFromTheAppLocaleAndLoadsItsBestMatch)
{
    platform = AppLocale::fromTag("zh_Hant_HK");
    LanguageProvider &provider = LanguageProvider::instance();
    EXPECT_EQ(provider.value(), AppLocale::fromTag("zh_Hant_HK"));
    provider.applyToInterface();
    EXPECT_EQ(MessageRegistry::instance().currentLocaleName(), "zh_HK");

    // setValue switches the texts itself, without a call to applyToInterface. The value zh_SG has
    // no catalogue of its own and ends up at zh_CN.
    provider.setValue(AppLocale::fromTag("zh_SG"));
    EXPECT_EQ(MessageRegistry::instance().currentLocaleName(), "zh_CN");
}

} // namespace
