#pragma once

#include "ui/base/textformatter/text_edit_value.h"

#include <QRegularExpression>

// Checks a proxy host: a domain name or a dotted IPv4 address (group values
// are not limited to 255). Partial input never matches, so it is used
// through checkValue rather than installed on a field.
class DomainIPTextInputFormatter {
public:
    DomainIPTextInputFormatter();

    bool checkValue(const QString &text) const;
    TextEditValue formatEditUpdate(const TextEditValue &oldValue, const TextEditValue &newValue) const;

private:
    QRegularExpression _domain;
    QRegularExpression _ipv4;
};
