/*
 * Decides how a period chart is drawn and captioned: the stored mode with its default per user,
 * the options of the type switch, the titles and the total for the spoken summary. The selected
 * index follows the order of the switch codes, so the two functions must change together.
 */
#include "core/statistics/chart_mode.h"

#include "account/account_manager.h"
#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/time/local_date.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"

const QString ChartMode::kKey = QStringLiteral("stat_chart_mode");

int ChartMode::defaultMode(bool signedIn, std::optional<qint64> registeredAt)
{
    if (!signedIn)
        return 1;
    const qint64 cutoff = localSeconds(2022, 12, 12);
    // The comparison is strict, and a signed-in user without a registration time gets 0.
    return registeredAt && *registeredAt > cutoff ? 1 : 0;
}

int ChartMode::read()
{
    const AccountManager &account = AccountManager::instance();
    std::optional<qint64> registered;
    // The registration time arrives as a number or its text.
    if (const auto &user = account.user())
        registered = optInt(*user, "time", "User", Leniency::Tolerant);
    // Signed in means both a user and a token; a user without a token gets the signed-out default.
    const int def = defaultMode(account.user().has_value() && account.token().has_value(), registered);
    const qint64 stored = KV::getSysInt(kKey, def).value_or(def);
    // A stored number that does not fit an int falls back to the default instead of being cut down
    // to some other mode.
    return stored >= std::numeric_limits<int>::min() && stored <= std::numeric_limits<int>::max()
        ? int(stored)
        : def;
}

void ChartMode::write(int mode)
{
    KV::saveSysInt(kKey, mode);
}

std::vector<int> chartSwitchCodes(PeriodChartKind kind)
{
    if (kind == PeriodChartKind::daily)
        return { charttype::kExpense, charttype::kIncome, charttype::kAll };
    return { charttype::kExpense, charttype::kIncome, charttype::kBalance, charttype::kAll };
}

int chartSwitchSelectedIndex(PeriodChartKind kind, int chartType)
{
    if (chartType == charttype::kExpense)
        return 0;
    if (chartType == charttype::kIncome)
        return 1;
    // The daily switch has no balance option, so a balance type selects its last one, All.
    if (kind == PeriodChartKind::daily)
        return 2;
    return chartType == charttype::kBalance ? 2 : 3;
}

QString chartTypeTitle(int chartType)
{
    switch (chartType) {
    case charttype::kIncome:
        return S::income();
    case charttype::kBalance:
        return S::balance();
    case charttype::kAll:
        return S::all();
    default:
        return S::spend();
    }
}

QString chartCardTitle(PeriodChartKind kind)
{
    switch (kind) {
    case PeriodChartKind::daily:
        return S::stat_title_daily();
    case PeriodChartKind::monthly:
        return S::stat_title_month();
    case PeriodChartKind::yearly:
        return S::stat_title_annual();
    }
    return QString();
}

double chartSemanticsTotal(const PeriodRows &rows, int chartType)
{
    double total = 0;
    if (!rows)
        return total;
    for (const auto &row : *rows) {
        // Empty places in the rows are passed over, and the average row would count the period's
        // amounts a second time.
        if (!row || row->isAverage)
            continue;
        switch (chartType) {
        case charttype::kAll:
            // All adds the two sides and does not net them: expense 30 and income 100 give 130.
            total = Decimal::addM({ total, rowExpense(*row), rowIncome(*row) });
            break;
        case charttype::kBalance:
            total = Decimal::add(total, rowBalance(*row));
            break;
        case charttype::kIncome:
            total = Decimal::add(total, rowIncome(*row));
            break;
        default:
            total = Decimal::add(total, rowExpense(*row));
            break;
        }
    }
    return total;
}
