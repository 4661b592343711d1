#pragma once

#include "common/records/category.h"
#include "common/records/i_bean.h"
#include "common/records/tag.h"

#include <QString>
#include <QStringList>
#include <optional>

// The repeat rule: a kind ("day", "week", "month", "year", "bystep",
// "workday") and its chosen values, always held as texts.
class RepeatConfig : public IBean {
public:
    QString type;
    QStringList value;

    // "type" must be a text.
    static RepeatConfig fromJson(const Json &map);
    Json toJson() const override;
};

// When a task stops: after a number of runs, on a date, or never.
class RepeatEnd : public IBean {
public:
    std::optional<QString> date; // "yyyy-MM-dd"
    int count = 0; // -1 for a task that ends by date

    // None for an absent object.
    static std::optional<RepeatEnd> fromJson(const Json &map);
    Json toJson() const override;

    bool byDate() const { return date && !date->isEmpty(); }
    bool byCount() const { return count > 0; }
};

// What the generated bills look like, and the schedule.
class RepeatTaskData : public IBean {
public:
    std::optional<QString> start; // "yyyy-MM-dd"
    std::optional<RepeatEnd> end; // none: never ends
    std::optional<RepeatConfig> repeat;
    std::optional<qint64> cateid;
    std::optional<qint64> fromid;
    std::optional<qint64> targetid;
    std::optional<QString> remark;
    std::optional<QStringList> images;
    std::optional<qint64> bookid;
    double money = 0;
    double fee = 0;
    std::optional<QString> time; // "HH:mm"
    std::optional<Category> category;
    int billflag = 0;
    std::optional<QStringList> tags;
    std::optional<QString> currency;
    // Never stored: the tags found locally for `tags`.
    std::optional<QList<Tag>> tagList;

    // "repeat" is required; other values must have their kinds or be absent.
    static RepeatTaskData fromJson(const Json &map);
    Json toJson() const override;
};

// A rule that makes the server create the same bill again and again.
class RepeatTask : public IBean {
public:
    std::optional<qint64> taskId;
    std::optional<QString> userId;
    std::optional<qint64> createInSec;
    std::optional<qint64> updateInSec;
    int type = 0; // bill type of the generated bills
    std::optional<int> count;
    std::optional<int> status; // 1 running, 0 suspended, -1 completed, -3 in error
    std::optional<qint64> packId;
    std::optional<RepeatTaskData> data;

    // Server maps and rows alike; "type" is required.
    static RepeatTask fromJson(const Json &map);
    Json toJson() const override;
    Json toDbJson() const override;

private:
    Json toMap(bool dataAsText) const;
};
