#pragma once

#include "common/records/installment.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The rules of the instalment editor's amounts step: names and hints of the
// split and fee types, the checks before the preview and the save, and the
// fields the submission sets. No widgets: the step shows what these give.
namespace InstallmentAmountsRules {
struct TypeName {
    QString value;
    QString name;
    QString tip; // empty for the fee types
};
// In picker order.
QList<TypeName> leftTypes();
QList<TypeName> feeTypes();
// "--" for a value outside the list.
QString leftTypeName(const std::optional<QString> &value);
QString feeTypeName(const std::optional<QString> &value);

// The periods field: the trimmed text as a whole number, 0 when it is not one.
int readPeriods(const QString &text);
// A money field: 0 when empty or unreadable.
double readAmount(const QString &text);

// The hint under the principal, empty when there is none (no periods or no
// principal).
QString moneyHint(int periods, const std::optional<QString> &leftType, double principal);
// The hint under the fee, empty when there is none.
QString feeHint(
    int periods, const std::optional<QString> &leftType, const std::optional<QString> &feeType, double fee);

// The text of the executed-periods explanation.
QString executedExplanation(const QDate &start, int count);

struct AmountsInput {
    std::optional<QDateTime> start;
    QString principal;
    QString periods;
    QString fee;
};
// The checks of the preview and the save, in order. Each passing check
// stores its value in the plan, so a later failure can leave earlier ones
// stored. None when all pass; otherwise the message to show.
std::optional<QString> preCheck(Installment &plan, const AmountsInput &input, const QDate &today);

// What the submission adds: the user, and whether the plan and its interest
// count into the card's debt (the interest only while the plan does).
void applySubmission(Installment &plan, const QString &userId, bool inDebt, bool interestInDebt);
} // namespace InstallmentAmountsRules
