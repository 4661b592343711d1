#include "core/cycle/installment/installment_utils.h"

#include "common/money/decimal.h"
#include "common/time/local_date.h"
#include "utils/date_utils.h"

#include <algorithm>
#include <cmath>

namespace {
bool remainderFirstGroup(const QString &t)
{
    return t == QLatin1String("first") || t == QLatin1String("rndf") || t == QLatin1String("intf");
}

bool remainderLastGroup(const QString &t)
{
    return t == QLatin1String("last") || t == QLatin1String("rnd") || t == QLatin1String("intl");
}

// Day `day` of the month, cut to the month's length.
QDate planDayInMonth(int year, int month, int day)
{
    const QDate first = normalizedDate(year, month, 1);
    return QDate(first.year(), first.month(), std::min(day, first.daysInMonth()));
}
} // namespace

std::pair<double, double> getInstallmentLeftValue(int count, const QString &leftType, double amount)
{
    const double q = Decimal::div(amount, count, 8);
    // In whole cents: 2.03 × 100 is 202.99999999999997, whose floating
    // remainder by 7 is almost 7 although 203 cents divide exactly.
    const double cents = amount * 100;
    const double wholeCents = std::round(cents);
    if (std::fabs(cents - wholeCents) < 0.000001 && std::fmod(std::fabs(wholeCents), double(count)) == 0)
        return { q, q };
    const double r = std::fmod(cents, double(count));
    if (std::fabs(r) < 0.000001)
        return { q, q };

    const double t = std::trunc(q * 100) / 100;
    const double g = amount - (count - 1) * t;
    if (leftType == QLatin1String("first"))
        return { g, t };
    if (leftType == QLatin1String("last"))
        return { t, g };
    if (leftType == QLatin1String("rndf") || leftType == QLatin1String("rnd")) {
        const double s = std::round(q * 100) / 100; // halves away from zero
        const double rest = amount - s * (count - 1);
        if (leftType == QLatin1String("rndf"))
            return rest >= 0 ? std::pair { rest, s } : std::pair { g, t };
        return rest >= 0 ? std::pair { s, rest } : std::pair { t, g };
    }
    if (leftType == QLatin1String("intf") || leftType == QLatin1String("intl")) {
        const double f = std::floor(q);
        const double rest = amount - (count - 1) * f;
        return leftType == QLatin1String("intf") ? std::pair { rest, f } : std::pair { f, rest };
    }
    return { 0, 0 };
}

Bill _generatePlanBill(qint64 time, const std::optional<Category> &category,
    const std::optional<QString> &remark, const std::optional<QList<Tag>> &tags, double principal, double fee)
{
    QString amounts;
    if (principal > 0 && fee > 0)
        amounts = QStringLiteral("本金 ") + formatMoney(principal) + QStringLiteral(" + 利息 ")
            + formatMoney(fee);
    else if (principal > 0)
        amounts = QStringLiteral("本金 ") + formatMoney(principal);
    else if (fee > 0)
        amounts = QStringLiteral("利息 ") + formatMoney(fee);

    Bill bill;
    bill.type = Bill::Spend;
    bill.status = Bill::StatusSynced;
    bill.time = time;
    bill.money = principal + fee;
    if (category) {
        bill.category = *category;
        bill.cateid = category->id.value_or(-1);
    } else {
        bill.cateid = -1;
    }
    if (amounts.isEmpty())
        bill.remark = remark;
    else if (remark && !remark->isEmpty())
        bill.remark = *remark + QStringLiteral("；") + amounts;
    else
        bill.remark = amounts;
    if (tags)
        bill.tagList = *tags;
    return bill;
}

QList<Bill> generatePlanBills(const Installment &plan)
{
    const int n = plan.totalCount;
    QList<Bill> bills;
    if (n < 1)
        return bills;
    const QString leftType = plan.data && plan.data->lefttype ? *plan.data->lefttype : QString();
    const QString feeType = plan.data && plan.data->feetype ? *plan.data->feetype : QString();
    const auto p = getInstallmentLeftValue(n, leftType, plan.totalMoney);
    const auto f = getInstallmentLeftValue(n, leftType, plan.totalFee);
    const bool first = remainderFirstGroup(leftType);
    const bool last = remainderLastGroup(leftType);

    const QDateTime start = fromSeconds(plan.startInSec);
    const int day = start.date().day();
    const int shown = std::min(n, 120);
    bills.reserve(shown);
    QDate date = start.date();
    for (int i = 0; i < shown; ++i) {
        qint64 time = plan.startInSec;
        if (i > 0) {
            date = planDayInMonth(date.year(), date.month() + 1, day);
            time = toSeconds(QDateTime(date, QTime(0, 0), Qt::LocalTime));
        }
        double principal = 0;
        double fee = 0;
        if (first || last) {
            const bool firstValue = first ? i == 0 : i < n - 1;
            principal = firstValue ? p.first : p.second;
            if (feeType == QLatin1String("ave"))
                fee = firstValue ? f.first : f.second;
            else if (feeType == QLatin1String("first"))
                fee = i == 0 ? plan.totalFee : 0;
            else if (feeType == QLatin1String("last"))
                fee = i == n - 1 ? plan.totalFee : 0;
        }
        const InstallmentData *data = plan.data ? &*plan.data : nullptr;
        bills.append(_generatePlanBill(time, data ? data->category : std::nullopt,
            data ? data->remark : std::nullopt, data ? data->tagList : std::nullopt, principal, fee));
    }
    return bills;
}

QDateTime getInstallmentNextRepeatDate(qint64 startInSec, const QDateTime &now)
{
    const QDateTime start = fromSeconds(startInSec);
    const int day = start.date().day();
    const QDate base = (now < start ? start : now.toLocalTime()).date();
    const int month = base.day() < day ? base.month() : base.month() + 1;
    return QDateTime(planDayInMonth(base.year(), month, day), QTime(0, 0), Qt::LocalTime);
}

int getInstallmentExecutedCount(const std::optional<QDate> &start, const QDate &today, int periods)
{
    if (!start || today < *start)
        return 0;
    int count = 0;
    QDate d = today;
    // Each step keeps the day number; a day the earlier month lacks rolls
    // forward (31 March, 2 March, 2 February ...).
    while (*start < d && (periods < 1 || count < periods)) {
        ++count;
        d = normalizedDate(d.year(), d.month() - 1, d.day());
    }
    return count;
}
