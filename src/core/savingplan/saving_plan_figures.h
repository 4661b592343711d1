#pragma once

#include "common/rules/saving_rule.h"

#include "bean/saving_plan.h"

#include <QColor>
#include <QString>

#include <optional>

// What the saving-plan cards show of a plan, computed from the plan and its
// deposit rule each time.
namespace SavingPlanFigures {
// The most periods a fixed plan can have (the form refuses more); a stored
// rule with more, or with none, has no schedule.
constexpr int kMaxPeriods = SavingRule::kMaxPeriods;
// The plan's colour: 6 hexadecimal digits are opaque; none when empty or unreadable.
std::optional<QColor> planColor(const SavingPlan &plan);
// The rule's target total; 0 when the rule gives none.
double totalAmount(const SavingPlan &plan);
// Saved share of the target: 0..100 with `to100`, else 0..1, clamped at both
// ends; 0 over a target of 0.
double progress(const SavingPlan &plan, bool to100 = true);
// "2024-01-01~2024-12-30", one date, or none.
std::optional<QString> dateRange(const SavingPlan &plan);
// Planned deposits are shown by day (true) or by month.
bool isDailyList(const SavingPlan &plan);

// "33.33%", "50%"; "0%" for a plan without a target.
QString percentText(const SavingPlan &plan);
// The target total minus the saved amount.
double remaining(const SavingPlan &plan);
} // namespace SavingPlanFigures
