#pragma once

#include "common/json/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The deposit rule of a saving plan as both programs read it: the server
// stores only rules the app's list can read back, with the same limits.
namespace SavingRule {

// The most deposits a fixed plan may have: the form refuses more, and a
// stored rule with more has no schedule.
inline constexpr int kMaxPeriods = 1024;

// The values of a rule; what a mode does not use stays at its default.
struct DepositFields {
    double amount = 0;
    double initialAmount = 0;
    double increment = 0;
    double min = 0;
    double max = 0;
    double total = 0;
    qint64 start = 0;
    std::optional<qint64> end; // custom plans; none below 1
    int period = 0; // number of deposits
    QString frequency; // "day", "week", "month", "quarter" or "year" for fixed plans
};

// The rule of a plan of `mode` ("fixedAmount", "weekly52", ...). None for an
// unknown mode or a rule that is no object; throws JsonFormatError for a
// required key that is missing or unreadable. Required numbers may come as
// their text; the increasing and custom modes read loosely.
std::optional<DepositFields> read(const QString &mode, const Json &rule);

// Deposits a schedule may hold: 0 for a count the form could never make.
int scheduledPeriods(int period);

} // namespace SavingRule
