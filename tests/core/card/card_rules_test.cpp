/*
 * Checks the text rules of the card editor: how a typed number is grouped and stored, which inputs
 * are refused with which message, and what is copied. The rules are called directly, without a
 * presenter or a server, but their messages depend on the language loaded by the fixture.
 */
#include "core/card/card_rules.h"
#include "core/core/l10n/text_state_guard.h"
#include "generated/l10n/s_base.h"

#include <gtest/gtest.h>

namespace {

class CardRulesTest : public ::testing::Test {
protected:
    // The expected messages are English, so the language is fixed here. The guard is a member and
    // therefore exists before this load and until after the test.
    void SetUp() override { S::load(AppLocale::of("en", QStringLiteral("US"))); }
    TextStateGuard texts;
};

// Types 0 to 3 keep digits only, in groups of four: "AB12-34cd5" leaves 12345, shown as "1234 5".
// A full last group gets no trailing space.
TEST_F(CardRulesTest, NumberFieldFollowsTheType)
{
    struct Case {
        QString typed;
        int type;
        QString shown;
    };
    const std::vector<Case> cases = {
        { "6222021234567890", 0, "6222 0212 3456 7890" },
        { "62220", 1, "6222 0" },
        { "  1234 5678 ", 2, "1234 5678" },
        { "AB12-34cd5", 0, "1234 5" }, // letters go when leaving "Others"
        { "AB12 34cd5", 4, "AB1234cd5" }, // "Others" keeps the text, without spaces
        { QString(40, u'9'), 3, "9999 9999 9999 9999 9999 9999 9999 9999" }, // at most 32 digits
        { "", 0, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(CardRules::refreshCardNo(c.typed, c.type), c.shown);
    }
    EXPECT_EQ(CardRules::storedNumber(" 6222 0212 3456 7890 "), QStringLiteral("6222021234567890"));
}

// A check returns the message to show, or nothing when the input is accepted. The limits are
// inclusive: a name of 64 passes and 65 does not.
TEST_F(CardRulesTest, EditorChecks)
{
    EXPECT_EQ(CardRules::checkName("   "), QStringLiteral("Name cannot be empty"));
    EXPECT_FALSE(CardRules::checkName(QString(64, u'a')));
    EXPECT_EQ(CardRules::checkName(QString(65, u'a')), QStringLiteral("Name cannot exceed64characters"));
    EXPECT_EQ(CardRules::checkNumber(" "), QStringLiteral("Card No. cannot be empty"));
    EXPECT_FALSE(CardRules::checkNumber(QString(32, u'x')));
    EXPECT_EQ(
        CardRules::checkNumber(QString(33, u'x')), QStringLiteral("Card No. cannot exceed 32 characters"));
    // Holder and remark may be blank.
    EXPECT_FALSE(CardRules::checkHolder("  "));
    EXPECT_TRUE(CardRules::checkHolder(QString(33, u'a')));
    // 130 characters pass because the two blanks at the end are not counted.
    EXPECT_FALSE(CardRules::checkRemark(QString(128, u'a') + "  "));
    EXPECT_TRUE(CardRules::checkRemark(QString(129, u'a')));
}

TEST_F(CardRulesTest, CopyTexts)
{
    Card card;
    card.cardno = QStringLiteral("6222 0212");
    EXPECT_EQ(CardRules::copyText(card, false), QStringLiteral("62220212"));
    EXPECT_EQ(CardRules::copyText(card, true), QStringLiteral("Card Number: 62220212"));
    card.bank = QStringLiteral("CMB");
    // An owner that is set but blank gets no line, the same as one left unset.
    card.owner = QString();
    card.remark = QStringLiteral("salary");
    EXPECT_EQ(CardRules::copyText(card, true),
        QStringLiteral("Card Number: 62220212\r\nBank: CMB\r\nRemark: salary"));
}

TEST_F(CardRulesTest, GuidePageIsHttps)
{
    EXPECT_TRUE(CardRules::userGuideUrl().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(CardRules::userGuideUrl().endsWith(QStringLiteral("/plugin/card_manage.html")));
}

} // namespace
