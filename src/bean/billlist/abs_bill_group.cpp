#include "bean/billlist/abs_bill_group.h"

#include "currency/currency_helper.h"
#include "generated/l10n/s/income.h"
#include "generated/l10n/s/misc.h"
#include "generated/l10n/s/spend.h"
#include "utils/date_utils.h"

QString AbsBillGroup::baseCurrencySign()
{
    return CurrencyHelper::getBaseCurrencySign();
}

const QString &AbsBillGroup::getCollapseKey()
{
    if (!collapseKey)
        collapseKey = buildCollapseKey();
    return *collapseKey;
}

QString AbsBillGroup::getTotal()
{
    const QString sign = baseCurrencySign();
    const QString colon = QStringLiteral(":");
    QString text;
    const double income = getTotalIncome();
    if (income > 0)
        text += S::income_short() + colon + formatMoney(income, -1, sign);
    const double spend = getTotalSpend();
    if (spend > 0)
        text += QLatin1Char(' ') + S::spend_short() + colon + formatMoney(spend, -1, sign);
    if (statSet.totalBaoXiao > 0)
        text += QLatin1Char(' ') + S::baoxiao() + colon + formatMoney(statSet.totalBaoXiao, -1, sign);
    return text;
}
