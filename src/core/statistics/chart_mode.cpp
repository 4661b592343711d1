#include "core/statistics/chart_mode.h"

#include "account/account_manager.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "utils/decimal.h"
#include "utils/local_date.h"

const QString ChartMode::kKey = QStringLiteral("stat_chart_mode");

int ChartMode::defaultMode(bool signedIn, std::optional<qint64> registeredAt)
{
    if (!signedIn)
        return 1;
    const qint64 cutoff = localSeconds(2022, 12, 12);
    return registeredAt && *registeredAt > cutoff ? 1 : 0;
}

int ChartMode::read()
{
    const AccountManager &account = AccountManager::instance();
    std::optional<qint64> registered;
    if (const auto &user = account.user(); user && user->contains("time")) {
        const Json &t = (*user)["time"];
        if (t.is_number_integer())
            registered = t.get<qint64>();
        else if (t.is_number())
            registered = static_cast<qint64>(t.get<double>());
        else if (t.is_string()) {
            bool ok = false;
            const qint64 v = QString::fromStdString(t.get<std::string>()).toLongLong(&ok);
            if (ok)
                registered = v;
        }
    }
    const int def = defaultMode(account.user().has_value() && account.token().has_value(), registered);
    return static_cast<int>(KV::getSysInt(kKey, def).value_or(def));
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
        if (!row || row->isAverage)
            continue;
        switch (chartType) {
        case charttype::kAll:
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
