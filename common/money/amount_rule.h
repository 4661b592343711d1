#pragma once

class Bill;

// The one rule for an amount either program takes: a finite number no larger
// than the largest a money field or keypad can hold in magnitude.
namespace AmountRule {

// Ten integer digits and two decimals.
inline constexpr double kMaxAmount = 9999999999.99;

bool inRange(double amount);
// In range and not below zero, for amounts that have no sign.
bool inRangeNonNegative(double amount);
// Every amount a bill carries (its money, fee or coupon, refunded and
// reimbursed amounts, converted values) is in range.
bool billInRange(const Bill &bill);

} // namespace AmountRule
