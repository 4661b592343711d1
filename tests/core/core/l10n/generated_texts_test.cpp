// Round trip through the generator: tests/fixtures/l10n is generated into
// FixtureTexts at build time with the same tool as S, so these tests see
// exactly what the generator wrote for awkward texts.
#include "core/l10n/message_registry.h"
#include "core/l10n/message_tables.h"
#include "fixture/fixture_texts.h"
#include "generated/l10n/s.h"
#include "text_state_guard.h"

#include <gtest/gtest.h>

namespace {

void useLocale(const char *name)
{
    MessageRegistry &r = MessageRegistry::instance();
    r.initializeMessages(name);
    r.setCurrentLocaleName(name);
}

TEST(GeneratedTextsTest, AwkwardTextsSurviveByteForByte)
{
    TextStateGuard guard;
    useLocale("en");
    EXPECT_EQ(FixtureTexts::percent(), QStringLiteral("100% sure, %1 and %L2 stay"));
    EXPECT_EQ(FixtureTexts::quotes(), QStringLiteral("Say \"hi\" and 'bye'"));
    EXPECT_EQ(FixtureTexts::backslash(), QStringLiteral("C:\\temp\\new"));
    EXPECT_EQ(FixtureTexts::lines(), QStringLiteral("first\nsecond\r\n\nlast"));
    EXPECT_EQ(FixtureTexts::blanks(), QStringLiteral("  padded  "));
    EXPECT_EQ(FixtureTexts::braces(), QStringLiteral("{0} stays literal without arguments"));
    EXPECT_TRUE(FixtureTexts::empty().isEmpty());

    const QString wide = FixtureTexts::wide();
    EXPECT_EQ(wide, QString::fromUtf8("emoji \xF0\x9F\x98\x80 and \xF0\xA0\x80\x80 end"));
    EXPECT_EQ(wide.toUcs4().size(), 17); // two characters outside the BMP, each one code point
}

TEST(GeneratedTextsTest, KeyWithoutEnglishShowsItsName)
{
    TextStateGuard guard;
    EXPECT_EQ(FixtureTexts::missing_english(), "missing_english");
    useLocale("zh_CN");
    EXPECT_EQ(FixtureTexts::missing_english(), "missing_english");
}

TEST(GeneratedTextsTest, TablesCarryKeysAndArgumentCounts)
{
    const MessageTables &t = FixtureTexts::tables();
    EXPECT_EQ(t.keyCount, FixtureTexts::keyCount);
    EXPECT_EQ(messageKeyId(t, QStringLiteral("plain")), 0);
    EXPECT_EQ(messageKeyId(t, QStringLiteral("nope")), -1);
    EXPECT_EQ(t.argCounts[messageKeyId(t, QStringLiteral("six"))], 6);
    EXPECT_EQ(t.argCounts[messageKeyId(t, QStringLiteral("pair"))], 2);
    EXPECT_EQ(t.argCounts[messageKeyId(t, QStringLiteral("plain"))], 0);
}

TEST(GeneratedTextsTest, KeyIdsAreThoseOfTheTablesAskedAbout)
{
    const char *names[] = { "zeta", "alpha", "alpha" };
    const MessageTables t { 3, names, nullptr, nullptr, nullptr };
    EXPECT_EQ(messageKeyId(t, u"alpha"), 1) << "the first of equal names";
    EXPECT_EQ(messageKeyId(t, u"zeta"), 0);
    EXPECT_EQ(messageKeyId(t, u"alph"), -1);
    EXPECT_EQ(messageKeyId(t, u"omega"), -1);
    // Other names in the same place give their own ids.
    names[0] = "omega";
    names[1] = "zeta";
    EXPECT_EQ(messageKeyId(t, u"zeta"), 1);
    EXPECT_EQ(messageKeyId(t, u"omega"), 0);
    EXPECT_EQ(messageKeyId(FixtureTexts::tables(), u"plain"), 0);
    EXPECT_EQ(messageKeyId(t, u"alpha"), 2);
}

TEST(GeneratedTextsTest, ArgumentsAreFilledInOnePassUnchanged)
{
    TextStateGuard guard;
    struct Case {
        QString actual;
        QString expected;
    };
    const Case cases[] = {
        { FixtureTexts::repeat("x"), "x and x again" },
        { FixtureTexts::repeat("%1"), "%1 and %1 again" }, // no second substitution
        { FixtureTexts::repeat("{0}"), "{0} and {0} again" }, // an argument is never re-read
        { FixtureTexts::repeat(""), " and  again" },
        { FixtureTexts::pair(1234567, "{1}%2"), "1234567 of {1}%2" }, // no grouping
        { FixtureTexts::pair(-3, "y"), "-3 of y" },
        { FixtureTexts::odd_braces("a"), "{x} {} {a} a" }, // no escape syntax: only "{n}" is special
        { FixtureTexts::unused_second("a", "b"), "only a" },
        { FixtureTexts::six("a", "b", "c", "d", "e", "f"), "fedcba" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(GeneratedTextsTest, CatalogueTemplatesMayReorderAndUseEveryArgument)
{
    TextStateGuard guard;
    useLocale("zh_CN");
    EXPECT_EQ(FixtureTexts::pair(3, "12"), QStringLiteral("第 3 个，共 12"));
    EXPECT_EQ(FixtureTexts::unused_second("a", "b"), QStringLiteral("b 在前 a"));
    EXPECT_EQ(FixtureTexts::wide(), QString::fromUtf8("\xF0\x9F\x98\x80\xF0\xA0\x80\x80"));
    EXPECT_EQ(FixtureTexts::lines(), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(FixtureTexts::empty(), QStringLiteral("非空"));
}

TEST(GeneratedTextsTest, MissingArgumentStaysVisible)
{
    const MessageTables &t = FixtureTexts::tables();
    const Message &pair = t.defaults[messageKeyId(t, QStringLiteral("pair"))];
    const QString one[] = { "7" };
    EXPECT_EQ(fillMessage(pair, one, 1), "7 of {1}");
    EXPECT_EQ(fillMessage(pair, nullptr, 0), "{0} of {1}");
}

TEST(GeneratedTextsTest, FallbackOrderPerLocale)
{
    TextStateGuard guard;
    struct Case {
        const char *locale;
        QString plain, blanks, quotes, onlyEn;
    };
    const Case cases[] = {
        // The English catalogue may differ from the built-in default.
        { "en", "Plain", "  padded  ", "Say \"hi\" and 'bye'", "English catalogue text" },
        // Missing in zh_CN: the built-in English default, not the English catalogue.
        { "zh_CN", QStringLiteral("简体"), "  padded  ", "Say \"hi\" and 'bye'", "Only English" },
        { "zh_TW", QStringLiteral("繁體"), QStringLiteral(" 台灣 "), "Say \"hi\" and 'bye'", "Only English" },
        // Hong Kong: its own override, then the Taiwan text, then the English default.
        { "zh_HK", QStringLiteral("繁體"), QStringLiteral(" 香港 "), "Say \"hi\" and 'bye'", "Only English" },
        // No catalogue at all.
        { "fr", "Plain", "  padded  ", "Say \"hi\" and 'bye'", "Only English" },
    };
    for (const Case &c : cases) {
        useLocale(c.locale);
        EXPECT_EQ(FixtureTexts::plain(), c.plain) << c.locale;
        EXPECT_EQ(FixtureTexts::blanks(), c.blanks) << c.locale;
        EXPECT_EQ(FixtureTexts::quotes(), c.quotes) << c.locale;
        EXPECT_EQ(FixtureTexts::only_en(), c.onlyEn) << c.locale;
    }
    useLocale("zh_HK");
    EXPECT_EQ(FixtureTexts::pair(2, "5"), QStringLiteral("第 2 個，共 5"));
}

TEST(GeneratedTextsTest, WrittenTextsFillOnlyTheGapsOfTheGivenOnes)
{
    TextStateGuard guard;
    struct Case {
        const char *locale;
        QString gap, writtenEnglish, hkOnly, repeat;
    };
    const Case cases[] = {
        // A written English text is also the default of a key that had none.
        { "en", "Gap", "Written English", "HK", "x and x again" },
        { "zh_CN", QStringLiteral("空缺"), "Written English", "HK", QStringLiteral("x，再一次") },
        { "zh_TW", QStringLiteral("空缺（台）"), "Written English", QStringLiteral("台"), "x and x again" },
        // Hong Kong: its written text beats the Taiwan one; else the Taiwan written text.
        { "zh_HK", QStringLiteral("空缺（台）"), "Written English", QStringLiteral("港"), "x and x again" },
        { "fr", "Gap", "Written English", "HK", "x and x again" },
    };
    for (const Case &c : cases) {
        useLocale(c.locale);
        EXPECT_EQ(FixtureTexts::gap(), c.gap) << c.locale;
        EXPECT_EQ(FixtureTexts::written_english(), c.writtenEnglish) << c.locale;
        EXPECT_EQ(FixtureTexts::hk_only(), c.hkOnly) << c.locale;
        EXPECT_EQ(FixtureTexts::repeat("x"), c.repeat) << c.locale;
    }
}

} // namespace
