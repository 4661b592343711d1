/*
 * Turns the texts of the amounts step into numbers, hints and plan fields. readPeriods and
 * readAmount map unusable input to 0, and the hints and preCheck build on that by treating 0 as
 * not entered. The hints take their amounts from getInstallmentLeftValue and their wording from
 * the split type, whose values are plain strings shared by the picker lists and the two group
 * tests. preCheck fills the plan's amounts and dates, while applySubmission sets the user and the
 * debt flags.
 */
#include "core/cycle/installment/installment_amounts_rules.h"

#include "core/cycle/installment/installment_utils.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <cmath>

namespace installment_amounts_detail {
// Together with lastGroup this covers the six values of leftTypes. A value added there but to
// neither group gets "--" as its hint whenever the two amounts differ.
bool firstGroup(const QString &t)
{
    return t == QLatin1String("first") || t == QLatin1String("rndf") || t == QLatin1String("intf");
}

bool lastGroup(const QString &t)
{
    return t == QLatin1String("last") || t == QLatin1String("rnd") || t == QLatin1String("intl");
}

QString nameIn(const QList<InstallmentAmountsRules::TypeName> &types, const std::optional<QString> &value)
{
    // No value at all matches nothing and ends at "--", like an unknown one.
    for (const auto &t : types)
        if (value && t.value == *value)
            return t.name;
    return QStringLiteral("--");
}

QString money(double v)
{
    return formatMoney(v);
}

// "a" alone, or "first a second b" with the blanks of the step's texts.
QString splitHint(const QString &leftType, std::pair<double, double> split, const QString &average,
    const QString &first1, const QString &first2, const QString &last1, const QString &last2)
{
    const QString a = money(split.first);
    const QString b = money(split.second);
    const QChar sp = QLatin1Char(' ');
    // Compares the formatted texts, not the doubles, so amounts that differ only beyond what
    // formatMoney shows read as an even split. This comes before the group tests, so an even split
    // gets its hint even with an unknown type.
    if (a == b)
        return average + sp + a;
    if (firstGroup(leftType))
        return first1 + sp + a + sp + first2 + sp + b;
    if (lastGroup(leftType))
        return last1 + sp + a + sp + last2 + sp + b;
    return QStringLiteral("--");
}
} // namespace installment_amounts_detail

namespace InstallmentAmountsRules {

QList<TypeName> leftTypes()
{
    return {
        { QStringLiteral("first"), S::installment_left_ave_first(), S::installment_left_ave_first_tips() },
        { QStringLiteral("last"), S::installment_left_ave_last(), S::installment_left_ave_last_tips() },
        { QStringLiteral("rndf"), S::installment_left_round_first(), S::installment_left_round_first_tips() },
        { QStringLiteral("rnd"), S::installment_left_round_last(), S::installment_left_round_last_tips() },
        { QStringLiteral("intf"), S::installment_int_first(), S::installment_int_first_tips() },
        { QStringLiteral("intl"), S::installment_int_last(), S::installment_int_last_tips() },
    };
}

QList<TypeName> feeTypes()
{
    return {
        { QStringLiteral("ave"), S::installment_fee_type_average(), QString() },
        { QStringLiteral("first"), S::installment_fee_type_first(), QString() },
        { QStringLiteral("last"), S::installment_fee_type_last(), QString() },
    };
}

QString leftTypeName(const std::optional<QString> &value)
{
    return installment_amounts_detail::nameIn(leftTypes(), value);
}

QString feeTypeName(const std::optional<QString> &value)
{
    return installment_amounts_detail::nameIn(feeTypes(), value);
}

// The whole text must be a number that fits an int: " 12 " gives 12, while "12.5" and "12a" give
// 0. A minus sign is accepted, so callers test for 0 or below.
int readPeriods(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

double readAmount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    const double v = string2Double(t);
    // Infinity and NaN become 0. A NaN would otherwise slip through checks such as principal <= 0,
    // since every ordered comparison with it is false.
    return std::isfinite(v) ? v : 0;
}

QString moneyHint(int periods, const std::optional<QString> &leftType, double principal)
{
    if (periods <= 0 || principal <= 0)
        return {};
    // With no type chosen the empty text belongs to neither group, so the hint is the average or
    // "--".
    const QString type = leftType.value_or(QString());
    return installment_amounts_detail::splitHint(type, getInstallmentLeftValue(periods, type, principal),
        S::installment_ave_money_tips_average(), S::installment_ave_money_tips_first_1(),
        S::installment_ave_money_tips_first_2(), S::installment_ave_money_tips_last_1(),
        S::installment_ave_money_tips_last_2());
}

QString feeHint(
    int periods, const std::optional<QString> &leftType, const std::optional<QString> &feeType, double fee)
{
    if (periods <= 0 || fee <= 0)
        return {};
    const QString feeText = installment_amounts_detail::money(fee);
    const QString kind = feeType.value_or(QString());
    const QChar sp = QLatin1Char(' ');
    // For "first" and "last" the fee is shown whole and the split type plays no part; only "ave"
    // divides it over the periods.
    if (kind == QLatin1String("first"))
        return S::installment_ave_fee_tips_first_1() + sp + feeText + sp
            + S::installment_ave_fee_tips_first_2();
    if (kind == QLatin1String("last"))
        return S::installment_ave_fee_tips_last_1() + S::installment_ave_fee_tips_first_2() + sp + feeText;
    if (kind == QLatin1String("ave")) {
        const QString type = leftType.value_or(QString());
        return installment_amounts_detail::splitHint(type, getInstallmentLeftValue(periods, type, fee),
            S::installment_ave_fee_tips_average(), S::installment_ave_fee_tips_average_first_1(),
            S::installment_ave_fee_tips_average_first_2(), S::installment_ave_fee_tips_average_last_1(),
            S::installment_ave_fee_tips_average_last_2());
    }
    return QStringLiteral("--");
}

QString executedExplanation(const QDate &start, int count)
{
    return S::installment_has_count_hint_prefix() + QLatin1Char(' ')
        + start.toString(QStringLiteral("yyyy-MM-dd")) + S::common_comma()
        + S::installment_has_count_hint_suffix() + QLatin1Char(' ') + QString::number(count);
}

// The order of the checks matters: the executed count needs both a valid start and a positive
// number of periods. With a good principal and empty periods, totalMoney is already changed when
// the message comes back.
std::optional<QString> preCheck(Installment &plan, const AmountsInput &input, const QDate &today)
{
    if (!input.start || !input.start->isValid())
        return S::common_select_start_date();
    const double principal = readAmount(input.principal);
    if (principal <= 0)
        return QStringLiteral("请输入分期总金额");
    plan.totalMoney = principal;
    const int periods = readPeriods(input.periods);
    if (periods <= 0)
        return QStringLiteral("请输入总期数");
    plan.totalCount = periods;
    plan.startInSec = input.start->toSecsSinceEpoch();
    // Derived from the start date, the given day and the periods, replacing any count the plan
    // held.
    plan.count = getInstallmentExecutedCount(input.start->date(), today, periods);
    const double fee = readAmount(input.fee);
    // The fee is optional: an empty or unreadable field stores 0 and raises no message. A negative
    // fee leaves the plan's totalFee as it was.
    if (fee >= 0)
        plan.totalFee = fee;
    return std::nullopt;
}

void applySubmission(Installment &plan, const QString &userId, bool inDebt, bool interestInDebt)
{
    plan.userid = userId;
    plan.inCount = inDebt ? 1 : 0;
    // The flag below needs a data object to live in; an existing one is kept, along with its other
    // settings.
    if (!plan.data)
        plan.data = InstallmentData();
    // The interest follows the plan: inDebt false with interestInDebt true stores false.
    plan.data->setIsFeeInCount(inDebt && interestInDebt);
}
} // namespace InstallmentAmountsRules
