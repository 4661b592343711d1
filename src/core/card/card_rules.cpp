/*
 * Cleans and checks the text of the card editor's fields and builds the text a copy gives. A
 * number has a stored form without spaces and, for types 0 to 3, a field form in groups;
 * refreshCardNo goes through the stored form first, so running it again on its own result changes
 * nothing. The checks return a message, or no value when the text is accepted.
 */
#include "core/card/card_rules.h"

#include "common/deploy/deploy_settings.h"
#include "generated/l10n/s.h"
#include "utils/form_utils.h"

namespace CardRules {

bool groupsNumber(int type)
{
    return type >= 0 && type <= 3;
}

QString groupDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts, so the second test keeps ASCII ones only.
        // Digits beyond the limit are dropped silently.
        if (c.isDigit() && c.unicode() < 128 && digits.size() < kNumberLimit)
            digits.append(c);
    }
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // The space goes before a new group, never after one: "12345678" becomes "1234 5678" with
        // nothing trailing.
        if (i > 0 && i % 4 == 0)
            out.append(u' ');
        out.append(digits.at(i));
    }
    return out;
}

QString storedNumber(const QString &fieldText)
{
    QString t = fieldText.trimmed();
    // Removes ordinary spaces only; a tab inside the text stays, while trimmed takes one at either
    // end.
    t.remove(u' ');
    return t;
}

QString refreshCardNo(const QString &fieldText, int type)
{
    const QString plain = storedNumber(fieldText);
    return groupsNumber(type) ? groupDigits(plain) : plain;
}

std::optional<QString> checkName(const QString &text)
{
    return validateInput(text, S::alert_no_name(),
        S::alert_name_to_large_x_prefix() + QString::number(kNameLimit) + S::alert_name_to_large_x_suffix(),
        kNameLimit);
}

std::optional<QString> checkNumber(const QString &fieldText)
{
    // Measured without spaces, so a full grouped field of 39 characters counts as 32 and passes.
    const QString plain = storedNumber(fieldText);
    if (plain.isEmpty())
        return S::card_no_empty();
    if (plain.size() > kNumberLimit)
        return S::card_no_too_long();
    return std::nullopt;
}

std::optional<QString> checkHolder(const QString &text)
{
    return validateInput(text, std::nullopt,
        S::card_owner_too_long_prefix() + QString::number(kHolderLimit) + S::card_owner_too_long_suffix(),
        kHolderLimit);
}

std::optional<QString> checkRemark(const QString &text)
{
    return validateInput(text, std::nullopt,
        S::card_remark_too_long_prefix() + QString::number(kRemarkLimit) + S::card_remark_too_long_suffix(),
        kRemarkLimit);
}

QString copyText(const Card &card, bool full)
{
    QString number = card.cardno.value_or(QString());
    number.remove(u' ');
    if (!full)
        return number;
    QString out = S::card_no() + QStringLiteral(": ") + number;
    const auto line = [&out](const QString &label, const std::optional<QString> &value) {
        // Missing and empty values are skipped, so no label stands alone. The break comes before
        // each line, so the text does not end with one.
        if (value && !value->isEmpty())
            out += QStringLiteral("\r\n") + label + QStringLiteral(": ") + *value;
    };
    line(S::common_bank(), card.bank);
    line(S::card_holder(), card.owner);
    line(S::remark(), card.remark);
    return out;
}

QString userGuideUrl()
{
    // Always https: the page is opened in the user's browser.
    return QStringLiteral("https://") + DeploySettings::value(QStringLiteral("help_docs_host"))
        + QStringLiteral("/plugin/card_manage.html");
}

} // namespace CardRules
