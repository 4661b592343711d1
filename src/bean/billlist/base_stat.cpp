#include "bean/billlist/base_stat.h"

#include "common/json/json.h"
#include "generated/l10n/s/stat.h"

double BaseStat::getValue(int billType) const
{
    if (billType == 0)
        return statSet.totalSpend();
    if (billType == 1)
        return statSet.totalIncome();
    const double spend = statSet.totalSpend();
    return spend > 0 ? spend : statSet.totalIncome();
}

QString CategoryStat::title() const
{
    return category && category->name ? *category->name : QString();
}

QString CategoryStat::toString() const
{
    const QString id = category && category->id ? QString::number(*category->id) : QStringLiteral("null");
    return QStringLiteral("cateName=") + (category ? category->toString() : QStringLiteral("null"))
        + QStringLiteral(" cateId=") + id + QStringLiteral(" value=") + doubleToText(statSet.totalSpend());
}

QString TagStat::toString() const
{
    return QStringLiteral("TagStat:tagId=") + tag.id + QStringLiteral(" name=") + tag.name;
}

QString TimeGroupStat::getTitleStr() const
{
    switch (kind()) {
    case Kind::year:
        return S::stat_year_average_spend();
    case Kind::month:
        return S::stat_month_average_spend();
    case Kind::day:
        return S::stat_daily_average_spend();
    }
    return {};
}

QString YearStat::toString() const
{
    return QStringLiteral("year=") + QString::number(year) + QLatin1Char(' ') + statSet.toString();
}

QString MonthStat::toString() const
{
    return QStringLiteral("year=") + QString::number(year) + QStringLiteral(";month=")
        + QString::number(month) + QLatin1Char(' ') + statSet.toString();
}
