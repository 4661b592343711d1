#pragma once

#include <QString>

#include <optional>

// Form checks: the message to show under a field, or none when valid.

// An amount above 0 (or 0 and above with allowZero) and at most 9,999,999,999.
std::optional<QString> validateMoneyAmount(const QString &text, bool allowZero = false);
// Empty or blank values and values longer than maxLength (UTF-16 units of
// the trimmed text). A blank value passes when no empty message is given.
std::optional<QString> validateInput(const QString &value, const std::optional<QString> &emptyMessage,
    const QString &tooLongMessage, int maxLength);
