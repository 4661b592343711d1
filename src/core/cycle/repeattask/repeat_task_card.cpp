/*
 * Turns a repeat task into the finished texts of its list card. The single-task builder fills the
 * fields in one pass, replacing missing task data with defaults, and the list overload applies it
 * to each task with the same date. The status is worked out before the last line, since it decides
 * whether a next run, a closing note or nothing is shown.
 */
#include "core/cycle/repeattask/repeat_task_card.h"

#include "common/money/decimal.h"
#include "common/records/bill.h"
#include "core/cycle/repeattask/repeat_task_form.h"
#include "core/cycle/repeattask/repeat_task_utils.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <cmath>

RepeatTaskCard::Status RepeatTaskCard::statusOf(const std::optional<int> &status)
{
    // A missing status is mapped to -99, which has no case of its own and so lands in Other with
    // the unknown codes.
    switch (status.value_or(-99)) {
    case 0:
        return Status::Suspended;
    case 1:
        return Status::Running;
    case -1:
        return Status::Completed;
    case -3:
        return Status::Error;
    default:
        return Status::Other;
    }
}

QString RepeatTaskCard::statusLabel(Status status)
{
    switch (status) {
    case Status::Suspended:
        return S::status_suspend();
    case Status::Running:
        return S::status_ing();
    case Status::Completed:
        return S::status_done();
    case Status::Error:
        return S::status_error();
    case Status::Other:
        break;
    }
    return S::status_none();
}

RepeatTaskCard RepeatTaskCard::of(const RepeatTask &task, const QDate &today)
{
    RepeatTaskCard c;
    c.billType = task.type;
    const RepeatTaskData data = task.data.value_or(RepeatTaskData());
    if (task.type == 2)
        c.icon = Icon::Transfer;
    else if (task.type == 3)
        c.icon = Icon::Repayment;
    else if (data.category)
        c.iconPath = data.category->icon.value_or(QString());
    c.title = RepeatTaskFormRules::typeAndCategory(task.type, data.category);
    c.remark = data.remark.value_or(QString());
    c.status = statusOf(task.status);
    c.statusText = statusLabel(c.status);
    if (data.fee == 0) {
        c.moneyText = formatMoney(data.money, task.type);
    } else {
        // The extra is added back to the stored net amount. A transfer of 100 with a fee of 2 is
        // stored as money 98, so the card shows 100 with the 2 beside it; the sign of the extra
        // only selects the fee or coupon label.
        c.moneyText = formatMoney(Decimal::add(data.money, std::abs(data.fee)), task.type);
        c.extraIsFee = data.fee > 0;
        c.extraText = QStringLiteral("(") + (c.extraIsFee ? S::fee() : S::coupon_short())
            + formatMoney(std::abs(data.fee)) + QStringLiteral(")");
    }
    c.countText = QString::number(task.count.value_or(0));
    c.ruleLine = getRepeatDescription(data.repeat.value_or(RepeatConfig())) + QLatin1Char(' ')
        + getRepeatEnd(data.end);
    // Only a running task gets a date, and it needs both a rule and a start; without them, or when
    // no next run is found, the line says unsupported. Completed, Error and Other get the closing
    // note, and Suspended leaves the line empty.
    if (c.status == Status::Running) {
        const auto next
            = data.repeat && data.start ? getNextRepeatTime(*data.repeat, *data.start, today) : std::nullopt;
        if (!next)
            c.nextLine = S::not_support();
        else
            c.nextLine = S::repeattast_next_time_prefix() + S::common_money_space()
                + next->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("(")
                + getWeeks().value(next->dayOfWeek() - 1) + QStringLiteral(")")
                + S::repeattast_next_time_suffix();
    } else if (c.status != Status::Suspended) {
        c.nextLine = S::repeattask_not_run_anymore();
    }
    return c;
}

// Cards keep the order and number of the tasks, so an index in one list fits the other.
std::vector<RepeatTaskCard> RepeatTaskCard::of(const std::vector<RepeatTask> &tasks, const QDate &today)
{
    std::vector<RepeatTaskCard> cards;
    cards.reserve(tasks.size());
    for (const RepeatTask &t : tasks)
        cards.push_back(of(t, today));
    return cards;
}
