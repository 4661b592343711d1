/*
 * Accepts a text when either of two patterns matches it from start to end, and turns down an edit
 * that matches neither.
 */
#include "ui/base/textformatter/domain_ip_textinput_formatter.h"

// ASCII digits only, and \z because $ would also accept a final line feed.
DomainIPTextInputFormatter::DomainIPTextInputFormatter()
    : _domain(QStringLiteral("^([a-zA-Z0-9-]+\\.)+[a-zA-Z]{2,}\\z"))
    , _ipv4(QStringLiteral("^([0-9]{1,3}\\.){3}[0-9]{1,3}\\z"))
{
}

bool DomainIPTextInputFormatter::checkValue(const QString &text) const
{
    if (text.isEmpty())
        return false;
    return _domain.match(text).hasMatch() || _ipv4.match(text).hasMatch();
}

TextEditValue DomainIPTextInputFormatter::formatEditUpdate(
    const TextEditValue &oldValue, const TextEditValue &newValue) const
{
    // Empty text passes here although `checkValue` refuses it, so a field can be cleared.
    if (newValue.text.isEmpty() || checkValue(newValue.text))
        return newValue;
    return oldValue;
}
