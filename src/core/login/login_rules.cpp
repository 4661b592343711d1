/*
 * Checks what is typed on the account pages, picks the codes sent with requests, and limits how
 * often a code may be asked for. The input checks answer a message, or none when the text passes.
 * LoginRules keeps no state, while VerifyCodeThrottle remembers the last admitted request of each
 * account.
 */
#include "core/login/login_rules.h"

#include "common/deploy/deploy_settings.h"
#include "common/deploy/security.h"
#include "generated/l10n/s.h"

QString LoginRules::accountEmpty()
{
    return S::login_account_empty();
}

QString LoginRules::codeEmpty()
{
    return S::login_verify_code_empty();
}

QString LoginRules::codeWrong()
{
    return S::login_verify_code_wrong();
}

int LoginRules::charCount(const QString &text)
{
    // Two letters and one emoji outside the basic plane count as 3 here, where QString::size()
    // gives 4.
    return int(text.toUcs4().size());
}

std::optional<QString> LoginRules::signInPasswordError(const QString &password)
{
    const int n = charCount(password.trimmed());
    if (n < kPasswordMin)
        return S::input_password_too_short();
    if (n > kPasswordMax)
        return S::input_password_too_long();
    return std::nullopt;
}

std::optional<QString> LoginRules::newPasswordError(const QString &password)
{
    if (charCount(password.trimmed()) < kPasswordMin)
        return S::input_password_too_short();
    // Counts the untrimmed text: 18 letters with two spaces on each side make 22 and are refused,
    // though signInPasswordError() would accept them as 18.
    if (charCount(password) > kPasswordMax)
        return S::input_password_too_long();
    return std::nullopt;
}

int LoginRules::passwordKind(const QString &account)
{
    return account.contains(QLatin1Char('@')) ? LoginKind::kEmail : LoginKind::kPhone;
}

int LoginRules::codeTypeForMode(int mode)
{
    switch (mode) {
    case 0:
        return 1;
    case 1:
        return 2;
    default:
        return 3;
    }
}

bool LoginRules::checkVerifyCode(
    const QString &account, const QString &code, const std::optional<QString> &digest)
{
    if (!digest || digest->isEmpty())
        return false;
    return Security::md5Hex(account + verifyCodeSeparator() + code) == *digest;
}

QString LoginRules::verifyCodeSeparator()
{
    return DeploySettings::value(QStringLiteral("verify_code_separator"));
}

bool VerifyCodeThrottle::tryStart(const QString &account, qint64 nowMs)
{
    const qint64 last = _last.value(account, 0);
    // A request admitted at 50,000 blocks the account through 59,999. A refused try leaves the
    // stored time alone, so repeated tries do not lengthen the wait.
    if (nowMs < last + LoginRules::kCodeRequestGapMs)
        return false;
    _last[account] = nowMs;
    return true;
}
