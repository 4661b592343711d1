/*
 * Sorts a debt ratio into one of five fixed levels, each made on request with its range label,
 * colour and texts.
 */
#include "assetrecord/data/debt_ratio.h"

#include "generated/l10n/s.h"

DebtRatio DebtRatio::levelLow()
{
    return { QStringLiteral("< 30%"), QColor::fromRgba(0xFF8CECEA), S::debt_ratio_low(),
        S::debt_ratio_low_hint() };
}

DebtRatio DebtRatio::levelNormal()
{
    return { QStringLiteral("30% ~ 50%"), QColor::fromRgba(0xFFABF3AE), S::debt_ratio_normal(),
        S::debt_ratio_normal_hint() };
}

DebtRatio DebtRatio::levelAlert()
{
    return { QStringLiteral("50% ~ 70%"), QColor::fromRgba(0xFFF7E87D), S::debt_ratio_alert(),
        S::debt_ratio_alert_hint() };
}

DebtRatio DebtRatio::levelSerious()
{
    return { QStringLiteral("70% ~ 100%"), QColor::fromRgba(0xFFFFC160), S::debt_ratio_serious(),
        S::debt_ratio_serious_hint() };
}

DebtRatio DebtRatio::levelDanger()
{
    return { QStringLiteral(">= 100%"), QColor::fromRgba(0xFFF59A62), S::debt_ratio_danger(),
        S::debt_ratio_danger_hint() };
}

// The bounds are tested in rising order, so each test needs only its upper limit: 0.5 fails the
// second test and gives alert. The limits are repeated in the range labels above, so both must
// change together.
DebtRatio DebtRatio::getLevel(double ratio)
{
    if (ratio < 0.3)
        return levelLow();
    if (ratio < 0.5)
        return levelNormal();
    if (ratio < 0.7)
        return levelAlert();
    if (ratio < 1.0)
        return levelSerious();
    return levelDanger();
}

std::vector<DebtRatio> DebtRatio::getLevels()
{
    return { levelLow(), levelNormal(), levelAlert(), levelSerious(), levelDanger() };
}
