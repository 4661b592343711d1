/*
 * Builds the captions of the option chips from the page's current input. Fee and coupon share
 * withAmount(), which evaluates the typed text first, so an entry of 0 or less gives the same bare
 * title as an open chip.
 */
#include "core/bill/entry_option_chips.h"

#include "core/bill/calculate_panel_state.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

namespace {
QString withAmount(const QString &title, bool open, const QString &text)
{
    const double value = CalculatePanelState::calculateValue(text);
    if (open || value <= 0)
        return title;
    return title + QLatin1Char('(') + formatMoney(value, -1, QString(), 2, false, false) + QLatin1Char(')');
}
} // namespace

namespace EntryOptionChips {
QString feeLabel(bool open, const QString &feeText)
{
    return withAmount(S::fee(), open, feeText);
}

QString couponLabel(bool open, const QString &couponText)
{
    return withAmount(S::coupon(), open, couponText);
}

QString tagsLabel(int tagCount)
{
    return tagCount <= 0 ? QStringLiteral("#") : QStringLiteral("#(%1)").arg(tagCount);
}
} // namespace EntryOptionChips
