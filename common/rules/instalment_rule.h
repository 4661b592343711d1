#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// How an instalment plan's principal and fee fall on its periods, in whole
// cents: the server bills these shares and the app previews the same ones.
namespace InstalmentRule {

// The (first, second) share in cents of `cents` over `count` periods by the
// remainder type; which period takes which is in planPeriods. Amounts that
// divide into whole cents give equal shares for every type. Both 0 for an
// unknown type or a count below 1.
struct Shares {
    qint64 first = 0;
    qint64 second = 0;
};
Shares splitCents(int count, const QString &leftType, qint64 cents);

bool knownLeftType(const QString &leftType);
bool knownFeeType(const QString &feeType);

struct Period {
    qint64 time = 0; // Unix seconds: the start's time, later periods at local midnight
    qint64 principal = 0; // cents
    qint64 fee = 0; // cents
};
// The first `limit` periods of a plan (all when below 0), in order: one a
// month from the start, on the start's day or the month's last day when it
// is shorter. An unknown remainder type bills nothing in any period.
std::vector<Period> planPeriods(int count, qint64 startSeconds, const QString &leftType,
    const QString &feeType, qint64 moneyCents, qint64 feeCents, int limit = -1);

// Two-decimal text of cents ("1234.50").
QString centsText(qint64 cents);

// "本金 33.34 + 利息 2.50" under a period, each amount written by `money`;
// empty when both are 0.
QString periodAmountsText(
    qint64 principal, qint64 fee, const std::function<QString(qint64 cents)> &money = centsText);

// A finite amount to whole cents, halves away from zero.
qint64 toCents(double amount);

} // namespace InstalmentRule
