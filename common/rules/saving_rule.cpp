/*
 * Turns a deposit rule's JSON into DepositFields, with the plan's mode deciding which keys are
 * read. The strict helpers throw for a key they cannot read, while the lenient ones fall back to
 * 0. The period is stored as it was read; scheduledPeriods applies the limit as a separate step.
 */
#include "common/rules/saving_rule.h"

#include "common/json/json_field.h"

#include <limits>

namespace SavingRule {

namespace {
constexpr const char *kRule = "DepositRule";

double reqNumber(const Json &map, const char *key)
{
    return reqDouble(map, key, kRule, Leniency::NumberText);
}

qint64 reqSeconds(const Json &map, const char *key)
{
    return reqInt(map, key, kRule, Leniency::NumberText);
}

// A number, its text or nothing; unreadable is 0.
double lenientNumber(const Json &map, const char *key)
{
    return JsonField::number(fieldOf(map, key), Leniency::Tolerant, key, kRule).value_or(0);
}

qint64 lenientSeconds(const Json &map, const char *key)
{
    return JsonField::integer(fieldOf(map, key), std::numeric_limits<qint64>::min(),
        std::numeric_limits<qint64>::max(), Leniency::Tolerant, key, kRule)
        .value_or(0);
}
} // namespace

std::optional<DepositFields> read(const QString &mode, const Json &rule)
{
    if (!rule.is_object())
        return std::nullopt;
    DepositFields f;
    // With a month count given, the rule's own period and frequency are not looked at; without
    // one, the rule must carry both.
    const auto fixed = [&](std::optional<int> months) {
        f.amount = reqNumber(rule, "amount");
        f.start = reqSeconds(rule, "start");
        if (months) {
            f.period = *months;
            f.frequency = QStringLiteral("month");
        } else {
            f.period = reqInt<int>(rule, "period", kRule, Leniency::NumberText);
            f.frequency = reqText(rule, "frequency", kRule);
        }
    };
    if (mode == QLatin1String("fixedAmount"))
        fixed(std::nullopt);
    else if (mode == QLatin1String("fixedAmount12"))
        fixed(12);
    else if (mode == QLatin1String("fixedAmount36"))
        fixed(36);
    else if (mode == QLatin1String("daily365")) {
        // A missing value counts as 0 here, while the weekly modes below throw for it.
        f.initialAmount = lenientNumber(rule, "initialAmount");
        f.increment = lenientNumber(rule, "increment");
        f.start = lenientSeconds(rule, "start");
        f.period = 365;
    } else if (mode == QLatin1String("weekly52") || mode == QLatin1String("reverseWeekly52")) {
        f.initialAmount = reqNumber(rule, "initialAmount");
        f.increment = reqNumber(rule, "increment");
        f.start = reqSeconds(rule, "start");
        f.period = 52;
    } else if (mode == QLatin1String("random")) {
        f.min = reqNumber(rule, "min");
        f.max = reqNumber(rule, "max");
    } else if (mode == QLatin1String("custom")) {
        f.total = lenientNumber(rule, "total");
        f.start = lenientSeconds(rule, "start");
        // A missing or unreadable end reads as 0 and so stays unset.
        if (const qint64 end = lenientSeconds(rule, "end"); end >= 1)
            f.end = end;
    } else {
        return std::nullopt;
    }
    return f;
}

int scheduledPeriods(int period)
{
    // Too large a count is dropped, not cut down: 1024 stays 1024, 1025 gives 0.
    return period < 0 || period > kMaxPeriods ? 0 : period;
}

} // namespace SavingRule
