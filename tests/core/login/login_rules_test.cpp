/*
 * Checks the rules applied to what the user types when signing in: password lengths, the kind of
 * sign-in an account implies, the code type for a mode, a typed code against its digest, the error
 * texts and the pause between code requests. The rules are called directly, with no server behind
 * them. The password tables give the expected outcome as a number, which messageOf turns into a
 * text of the loaded language. That language is shared by the whole process, so the test that
 * switches it ends by loading English.
 */
#include "common/deploy/security.h"
#include "core/l10n/app_locale.h"
#include "core/login/login_rules.h"
#include "generated/l10n/s.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct PasswordCase {
    const char *name;
    QString password;
    int expect; // 0 accepted, 1 too short, 2 too long
};

// Looks the text up at the time of the call, so expected and actual messages come from the same
// language. No value means that the password is accepted.
std::optional<QString> messageOf(int expect)
{
    if (expect == 1)
        return S::input_password_too_short();
    if (expect == 2)
        return S::input_password_too_long();
    return std::nullopt;
}

// Both limits are inclusive: 6 and 20 characters pass, 5 and 21 do not. Five letters between
// blanks make eleven characters but still count as five.
TEST(LoginRulesTest, SignInPasswordIsCountedAfterTrimming)
{
    const PasswordCase cases[] = {
        { "five", QStringLiteral("abcde"), 1 },
        { "six", QStringLiteral("abcdef"), 0 },
        { "twenty", QString(20, QLatin1Char('a')), 0 },
        { "twenty-one", QString(21, QLatin1Char('a')), 2 },
        { "blanks around five", QStringLiteral("   abcde   "), 1 },
        { "blanks around twenty", QStringLiteral("  ") + QString(20, QLatin1Char('a')) + QStringLiteral("  "),
            0 },
        // Six characters outside the basic plane are six, not twelve UTF-16 units.
        { "astral", QString::fromUtf8("😀😀😀😀😀😀"), 0 },
    };
    for (const PasswordCase &c : cases)
        EXPECT_EQ(LoginRules::signInPasswordError(c.password), messageOf(c.expect)) << c.name;
}

// The two limits count differently. Six blanks and a letter are seven characters but one after
// trimming, so too short; nineteen letters and two blanks are 21 untrimmed, so too long, although
// the sign-in rule would count nineteen and accept them.
TEST(LoginRulesTest, NewPasswordIsShortWhenTrimmedAndLongWhenNot)
{
    const PasswordCase cases[] = {
        { "six blanks and a letter", QStringLiteral("      a"), 1 },
        { "six", QStringLiteral("abcdef"), 0 },
        { "twenty", QString(20, QLatin1Char('b')), 0 },
        // The blanks count toward the upper limit.
        { "nineteen and two blanks", QString(19, QLatin1Char('b')) + QStringLiteral("  "), 2 },
    };
    for (const PasswordCase &c : cases)
        EXPECT_EQ(LoginRules::newPasswordError(c.password), messageOf(c.expect)) << c.name;
}

TEST(LoginRulesTest, KindAndCodeTypeFollowTheAccountAndMode)
{
    EXPECT_EQ(LoginRules::passwordKind(QStringLiteral("amy@example.com")), LoginKind::kEmail);
    EXPECT_EQ(LoginRules::passwordKind(QStringLiteral("13800000000")), LoginKind::kPhone);
    // No other check of the form: anything with "@" is an e-mail sign-in.
    EXPECT_EQ(LoginRules::passwordKind(QStringLiteral("@")), LoginKind::kEmail);
    // The index is the mode: 0 gives type 1, 1 gives type 2, and modes 2 and 3 share type 3.
    const int expected[] = { 1, 2, 3, 3 };
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ(LoginRules::codeTypeForMode(mode), expected[mode]) << mode;
}

TEST(LoginRulesTest, TypedCodeIsCheckedAgainstTheServersDigest)
{
    const QString account = QStringLiteral("amy@example.com");
    // The digest covers the account, the separator and the code in this order. That ties a code to
    // its account, so the same digits fail for another address.
    const QString digest
        = Security::md5Hex(account + LoginRules::verifyCodeSeparator() + QStringLiteral("123456"));
    EXPECT_EQ(LoginRules::verifyCodeSeparator().size(), 3);
    EXPECT_TRUE(LoginRules::checkVerifyCode(account, QStringLiteral("123456"), digest));
    EXPECT_FALSE(LoginRules::checkVerifyCode(account, QStringLiteral("123457"), digest));
    EXPECT_FALSE(
        LoginRules::checkVerifyCode(QStringLiteral("bob@example.com"), QStringLiteral("123456"), digest));
    // Before any code was requested every code fails.
    EXPECT_FALSE(LoginRules::checkVerifyCode(account, QStringLiteral("123456"), std::nullopt));
}

// The sign-in errors speak the interface's language: Chinese only in Chinese.
TEST(LoginRulesTest, InputErrorsAreInTheInterfacesLanguage)
{
    S::load(AppLocale::of(QStringLiteral("en")));
    for (const QString &text :
        { LoginRules::accountEmpty(), LoginRules::codeEmpty(), LoginRules::codeWrong() })
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << text.toStdString();
    S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
    EXPECT_EQ(LoginRules::accountEmpty(), QStringLiteral("账号不能为空"));
    EXPECT_EQ(LoginRules::codeEmpty(), QStringLiteral("验证码不能为空"));
    EXPECT_EQ(LoginRules::codeWrong(), QStringLiteral("验证码错误"));
    S::load(AppLocale::of(QStringLiteral("en")));
}

// The window is 10000 ms from the last allowed request: t0 + 9999 is refused and t0 + 10000 is
// allowed. The refused attempt must not restart the window, or the request one millisecond later
// would fail too.
TEST(VerifyCodeThrottleTest, OneRequestPerAccountInTenSeconds)
{
    VerifyCodeThrottle t;
    const qint64 t0 = 1700000000000;
    EXPECT_TRUE(t.tryStart(QStringLiteral("a"), t0));
    EXPECT_FALSE(t.tryStart(QStringLiteral("a"), t0 + 9999));
    EXPECT_TRUE(t.tryStart(QStringLiteral("b"), t0 + 9999)) << "another account is not limited";
    EXPECT_TRUE(t.tryStart(QStringLiteral("a"), t0 + 10000));
    EXPECT_FALSE(t.tryStart(QStringLiteral("a"), t0 + 10001)) << "the allowed request counts again";
    // The times are kept in the object, so a new throttle allows at once what the old one has just
    // refused.
    VerifyCodeThrottle reopened;
    EXPECT_TRUE(reopened.tryStart(QStringLiteral("a"), t0 + 10001));
}

} // namespace
