/*
 * Checks form fields and returns the message to show, or nullopt when the value passes. Both
 * checks trim the text first, so spaces around a value do not count.
 */
#include "utils/form_utils.h"

#include "core/functions.h"
#include "generated/l10n/s/alert.h"
#include "generated/l10n/s/bill.h"
#include "utils/money/dv_money_formatter.h"

#include <limits>

namespace {
constexpr double kMaxMoney = 9999999999.0;
}

std::optional<QString> validateMoneyAmount(const QString &text, bool allowZero)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return S::alert_no_money();
    // Text that is not a number reads as NaN, not as 0, so a zero-allowed
    // field still refuses it; NaN fails both comparisons.
    const double v = DVMoneyFormatter::string2Double(trimmed, std::numeric_limits<double>::quiet_NaN(), 2);
    // The value is already rounded to two decimals, so "0.004" has become 0 and is refused unless
    // zero is allowed.
    const bool enough = allowZero ? v >= 0 : v > 0;
    if (!enough)
        return S::alert_no_money();
    if (v > kMaxMoney)
        return S::bill_money_too_large();
    return std::nullopt;
}

std::optional<QString> validateInput(const QString &value, const std::optional<QString> &emptyMessage,
    const QString &tooLongMessage, int maxLength)
{
    if (emptyMessage && value.isEmpty())
        return emptyMessage;
    const QString trimmed = value.trimmed();
    // Without an empty message this returns nullopt, which is how a blank optional field passes.
    if (trimmed.isEmpty())
        return emptyMessage;
    if (trimmed.size() > maxLength)
        return tooLongMessage;
    return std::nullopt;
}
