#pragma once

#include "common/records/repeat_task.h"

#include <QDate>
#include <QString>

#include <vector>

// The texts of one card of the repeat task list, made once per delivered
// list so painting never formats.
struct RepeatTaskCard {
    enum class Status { Suspended, Running, Completed, Error, Other };
    enum class Icon { Transfer, Repayment, Category };

    Icon icon = Icon::Category;
    QString iconPath; // the category's icon, empty for the default one
    QString title; // "Expense-Food"
    QString remark;
    Status status = Status::Other;
    QString statusText;
    int billType = 0;
    QString moneyText; // the total as typed
    QString extraText; // "(Fee2.00)", empty without a fee or coupon
    bool extraIsFee = false;
    QString countText;
    QString ruleLine; // rule and end
    QString nextLine; // empty when no status line shows

    static Status statusOf(const std::optional<int> &status);
    static QString statusLabel(Status status);
    // `today`: the local date the next runs are counted from.
    static RepeatTaskCard of(const RepeatTask &task, const QDate &today);
    static std::vector<RepeatTaskCard> of(const std::vector<RepeatTask> &tasks, const QDate &today);
};
