#pragma once

#include "bean/billlist/stat_set.h"
#include "common/records/category.h"
#include "common/records/tag.h"

#include <QString>
#include <optional>
#include <vector>

// Named statistics: one StatSet for some slice of bills.
class BaseStat {
public:
    virtual ~BaseStat() = default;

    StatSet statSet;

    // 0 spending, 1 income; otherwise spending when there is any, else income.
    double getValue(int billType = -2) const;
};

class CategoryStat : public BaseStat {
public:
    CategoryStat() = default;
    explicit CategoryStat(std::optional<Category> category)
        : category(std::move(category))
    {
    }

    std::optional<Category> category;
    std::optional<std::vector<CategoryStat>> subStats;
    double selfValue = 0; // booked on the category itself, not on a child

    QString title() const;
    bool hasSubList() const { return subStats && !subStats->empty(); }
    void addSelfValue(double amount) { selfValue += amount; }
    QString toString() const;
};

class TagStat : public BaseStat {
public:
    explicit TagStat(Tag tag)
        : tag(std::move(tag))
    {
    }

    Tag tag;

    QString title() const { return tag.name; }
    QString toString() const;
};

class MemberStat : public BaseStat {
public:
    std::optional<QString> userid;
    std::optional<QString> userName;
};

// One period of a statistics page, or the average over several.
class TimeGroupStat : public BaseStat {
public:
    enum class Kind { year, month, day };

    bool isAverage = false;
    qint64 averageCount = 0;

    virtual Kind kind() const = 0;
    // The caption of an average entry.
    QString getTitleStr() const;
};

class YearStat : public TimeGroupStat {
public:
    QString label;
    int year = -1; // -1 on the average entry

    Kind kind() const override { return Kind::year; }
    QString toString() const;
};

class MonthStat : public TimeGroupStat {
public:
    QString label;
    int year = -1; // both -1 on the average entry
    int month = -1;

    Kind kind() const override { return Kind::month; }
    QString toString() const;
};

class DayStat : public TimeGroupStat {
public:
    QString label;
    qint64 time = -1; // the time of the day's first bill; -1 on the average entry

    Kind kind() const override { return Kind::day; }
};
