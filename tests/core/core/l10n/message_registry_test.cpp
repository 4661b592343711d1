/*
 * Pins down how MessageRegistry turns a locale name into a catalogue: name normalisation first,
 * then the order in which candidate names are tried, then registration and lookup. The name
 * functions are static and get their knowledge of existing catalogues from a predicate, so those
 * tests need no guard. The registration tests share the single registry instance and start from a
 * reset one. There a catalogue has to be registered before the current name can find it.
 */
#include "core/l10n/message_registry.h"

#include "text_state_guard.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char *name;
    const char *canonical;
    const char *shortForm;
};

TEST(MessageRegistryNames, CanonicalAndShortForms)
{
    // The canonical form turns a dash into an underscore and puts a two-letter region in upper
    // case: "zh-tw" becomes zh_TW. It leaves the case of the language alone, while the short form
    // lowers it, so "EN" gives "EN" and "en". A name without a separator, such as "abcdef", stays
    // whole; "C" and "invalid" have results of their own.
    const NameCase cases[] = {
        { "C", "en_ISO", "C" },
        { "en", "en", "en" },
        { "EN", "EN", "en" },
        { "en_US", "en_US", "en" },
        { "zh-tw", "zh_TW", "zh" },
        { "zh_Hant_TW", "zh_Hant_TW", "zh" },
        { "zh_Hans_CN", "zh_Hans_CN", "zh" },
        { "fil_ph", "fil_PH", "fil" },
        { "Eng", "Eng", "eng" },
        { "abcdef", "abcdef", "abcdef" },
        { "invalid", "invalid", "in" },
        { "x", "x", "x" },
    };
    for (const NameCase &c : cases) {
        EXPECT_EQ(MessageRegistry::canonicalizedLocale(c.name), c.canonical) << c.name;
        EXPECT_EQ(MessageRegistry::shortLocale(c.name), c.shortForm) << c.name;
    }
}

TEST(MessageRegistryNames, DeprecatedSwapGoesBothWays)
{
    // Each pair is listed in both directions, since either code may be the one a catalogue uses. A
    // name without a counterpart comes back unchanged.
    const std::pair<const char *, const char *> swaps[] = {
        { "iw", "he" },
        { "he", "iw" },
        { "fil", "tl" },
        { "tl", "fil" },
        { "id", "in" },
        { "in", "id" },
        { "no", "nb" },
        { "nb", "no" },
        { "zh", "zh" },
        { "zh_TW", "zh_TW" },
    };
    for (const auto &[from, to] : swaps)
        EXPECT_EQ(MessageRegistry::deprecatedLocale(from), to) << from;
}

TEST(MessageRegistryNames, VerificationAgainstTheFourCatalogues)
{
    const auto exists = [](const QString &n) { return MessageRegistry::findExact(n).has_value(); };
    // The full name is tried before its language part: "en-GB" has no catalogue, but "en" does.
    // For "zh_SG" neither zh_SG nor zh exists, so there is no result. A script is not dropped to
    // reach a match, which is why zh_Hans_CN does not find zh_CN.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        { "en", QString("en") },
        { "en_US", QString("en") },
        { "en-GB", QString("en") },
        { "zh-cn", QString("zh_CN") },
        { "zh_TW", QString("zh_TW") },
        { "zh-hk", QString("zh_HK") },
        { "zh", std::nullopt },
        { "zh_SG", std::nullopt },
        { "zh_Hans_CN", std::nullopt },
        { "fr", std::nullopt },
        { "zh_Hant_TW", std::nullopt },
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(MessageRegistry::verifiedLocale(name, exists), expected) << name;
}

TEST(MessageRegistryNames, VerificationOrderPrefersEarlierCandidates)
{
    // Both the short form and the swapped name exist: the short form comes first.
    const auto available = [](const QString &n) { return n == "iw" || n == "he"; };
    EXPECT_EQ(MessageRegistry::verifiedLocale("he_IL", available), QString("he"));
    // Only the swapped short form exists.
    const auto onlyNew = [](const QString &n) { return n == "id"; };
    // Both in_ID and "in" fail, then the swapped code matches and is returned without the region.
    EXPECT_EQ(MessageRegistry::verifiedLocale("in_ID", onlyNew), QString("id"));
    // Nothing but the fallback name.
    const auto fallback = [](const QString &n) { return n == "fallback"; };
    EXPECT_EQ(MessageRegistry::verifiedLocale("xx", fallback), QString("fallback"));
}

TEST(MessageRegistryTest, InitializeRegistersVerifiedAndCanonicalNames)
{
    TextStateGuard guard;
    MessageRegistry &r = MessageRegistry::instance();
    EXPECT_TRUE(r.initializeMessages("zh-cn"));
    EXPECT_EQ(r.registeredNames(), QStringList({ "zh_CN" }));
    EXPECT_TRUE(r.initializeMessages("en_US"));
    // The request for en_US is listed as "en", the name of the catalogue that was found. The list
    // is not in order of registration, as zh_CN was added first.
    EXPECT_EQ(r.registeredNames(), QStringList({ "en", "zh_CN" }));
    EXPECT_EQ(r.registrationCount(), 2);
    // Registering again changes nothing.
    EXPECT_TRUE(r.initializeMessages("en"));
    // True means that a catalogue exists for the name, not that this call added one.
    EXPECT_TRUE(r.initializeMessages("zh_CN"));
    EXPECT_EQ(r.registrationCount(), 2);
}

TEST(MessageRegistryTest, NamesWithoutCatalogueRegisterNothing)
{
    TextStateGuard guard;
    MessageRegistry &r = MessageRegistry::instance();
    for (const char *name : { "zh", "zh_SG", "zh_Hans_CN", "fr", "ja_JP" })
        EXPECT_FALSE(r.initializeMessages(name)) << name;
    EXPECT_TRUE(r.registeredNames().isEmpty());
    // Any name can be made current, even one without a catalogue; the lookup then has no result.
    r.setCurrentLocaleName("zh");
    EXPECT_EQ(r.currentCatalogue(), std::nullopt);
}

TEST(MessageRegistryTest, CurrentCatalogueFollowsTheCurrentName)
{
    TextStateGuard guard;
    MessageRegistry &r = MessageRegistry::instance();
    EXPECT_EQ(r.currentLocaleName(), "en_US");
    EXPECT_EQ(r.currentCatalogue(), std::nullopt); // nothing registered yet
    r.initializeMessages("en");
    r.initializeMessages("zh_TW");
    r.setCurrentLocaleName("en_US"); // resolves through its short form
    EXPECT_EQ(r.currentCatalogue(), CatalogueId::En);
    r.setCurrentLocaleName("zh_TW");
    EXPECT_EQ(r.currentCatalogue(), CatalogueId::ZhTW);
    // This lookup has to come before zh_HK is registered, so that there is a stored miss to clear.
    // The registered zh_TW does not stand in for it.
    r.setCurrentLocaleName("zh_HK"); // not registered
    EXPECT_EQ(r.currentCatalogue(), std::nullopt);
    // Registering the cached name clears the cached miss.
    r.initializeMessages("zh_HK");
    EXPECT_EQ(r.currentCatalogue(), CatalogueId::ZhHK);
}

} // namespace
