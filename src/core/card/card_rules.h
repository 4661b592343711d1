#pragma once

#include "bean/card.h"

#include <QList>
#include <QString>
#include <optional>

// The card wallet's rules that need no window: number grouping, the
// editor's checks and the texts the list copies.
namespace CardRules {
constexpr int kNameLimit = 64;
constexpr int kNumberLimit = 32; // digits or characters, spaces not counted
constexpr int kNumberFieldLimit = 39; // 32 digits and their 7 spaces
constexpr int kHolderLimit = 32;
constexpr int kRemarkLimit = 128;

// Types 0 to 3 keep only digits, in groups of four; type 4 keeps the text.
bool groupsNumber(int type);
// Digits only, "1234 5678 9": at most 32 digits.
QString groupDigits(const QString &text);
// The number field's text for the type after a type change or a load.
QString refreshCardNo(const QString &fieldText, int type);
// The stored number: trimmed, no spaces.
QString storedNumber(const QString &fieldText);

// The editor's checks, each the message under its field or none.
std::optional<QString> checkName(const QString &text);
std::optional<QString> checkNumber(const QString &fieldText);
std::optional<QString> checkHolder(const QString &text);
std::optional<QString> checkRemark(const QString &text);

// "Copy Card Number" and "Copy All".
QString copyText(const Card &card, bool full);

// The guide page of the wallet on the help-docs host, over https.
QString userGuideUrl();
} // namespace CardRules
