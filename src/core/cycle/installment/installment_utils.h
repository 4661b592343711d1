#pragma once

#include "common/records/bill.h"
#include "common/records/installment.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// How an instalment plan's principal and fee fall on its periods, as the
// client previews and lists them; the server makes the real bills from the
// same split in cents (common/rules/instalment_rule.h).

// (first value, second value) of an amount over `count` (at least 1)
// periods by the remainder type; which period gets which is in
// generatePlanBills. An amount that divides into whole cents gives equal
// shares for every type.
std::pair<double, double> getInstallmentLeftValue(int count, const QString &leftType, double amount);

// One display bill per period, at most 120, in period order.
QList<Bill> generatePlanBills(const Installment &plan);

// The next date a running plan executes on, from its start (Unix seconds).
QDateTime getInstallmentNextRepeatDate(qint64 startInSec, const QDateTime &now);

// Periods already due between the start date and today, walked back month
// by month from today. Never more than `periods` when that is known (at
// least 1); below 1 the periods are not entered yet and nothing caps it.
int getInstallmentExecutedCount(const std::optional<QDate> &start, const QDate &today, int periods);

// The display bill of one period.
Bill _generatePlanBill(qint64 time, const std::optional<Category> &category,
    const std::optional<QString> &remark, const std::optional<QList<Tag>> &tags, double principal,
    double fee);
