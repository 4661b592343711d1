#pragma once

#include "common/records/installment.h"

#include <QList>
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

// What a plan still owes after its first `billed` periods, in cents. A
// billed period is an expense on the card, so the card's own balance
// carries it and the plan no longer does.
struct Owed {
    qint64 principal = 0;
    qint64 fee = 0;
};
Owed owedAfter(int count, qint64 startSeconds, const QString &leftType, const QString &feeType,
    qint64 moneyCents, qint64 feeCents, qint64 billed);

// What a plan adds to its card's debt on top of the card's balance: the
// principal still owed, with the fee when it counts; nothing for a plan that
// does not count or is completed.
double owedOnCard(const Installment &plan);

// A card's balance with its plans' debt: the card's stored balance never
// holds what the plans still owe. Magnitudes below 0.01 are 0; without plans
// the balance is unchanged.
double balanceWithPlans(double balance, const QList<const Installment *> &plans);

// Two-decimal text of cents ("1234.50").
QString centsText(qint64 cents);

// "本金 33.34 + 利息 2.50" under a period, each amount written by `money`;
// empty when both are 0.
QString periodAmountsText(
    qint64 principal, qint64 fee, const std::function<QString(qint64 cents)> &money = centsText);

// A finite amount to whole cents, halves away from zero.
qint64 toCents(double amount);

} // namespace InstalmentRule
