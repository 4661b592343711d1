#pragma once

#include "common/records/repeat_task.h"

#include <QStringList>

#include <vector>

// The repeat rules of a task list as a user keeps it: every rule type, and
// a third of them on working days. Task i takes rule i % 10.
inline const std::vector<RepeatConfig> &userRepeatRules()
{
    static const std::vector<RepeatConfig> rules = [] {
        auto rule = [](const char *type, QStringList values = {}) {
            RepeatConfig r;
            r.type = QString::fromLatin1(type);
            r.value = std::move(values);
            return r;
        };
        return std::vector<RepeatConfig> {
            rule("day"),
            rule("week", { "1", "3", "5" }),
            rule("month", { "31" }),
            rule("month", { "1", "15", "32" }),
            rule("month", { "291" }),
            rule("year", { "3-15", "12-1" }),
            rule("bystep", { "3" }),
            rule("workday"),
            rule("workday"),
            rule("workday"),
        };
    }();
    return rules;
}
