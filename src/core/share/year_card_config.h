#pragma once

#include "common/records/category.h"
#include "common/records/installment.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class TimeRangeStatistics;

// One cell of the card's grid.
struct CardDataItem {
    QString image;
    QString value;
    QString label;
};

// The type of the year: its picture, title and hint.
struct YearCardType {
    QString image;
    QString title;
    QString hint;
};

// The figures of one year on the share card.
class YearCardConfig {
public:
    int year = 0;
    double totalIncome = -1;
    double totalSpend = -1;
    int billCount = 0;
    std::optional<Category> maxCategory;
    std::optional<Category> minCategory;
    std::optional<qint64> regStartTime;
    int regDayCount = 1;
    int dataMode = 1; // 1: totals shown, 2: hidden
    double maxSpend = 0;
    double minSpend = 0;
    int recordDayCount = 0;
    std::optional<QString> avatarUrl; // the signed-in user's picture

    // From the year's statistics and the signed-in user; none without one.
    static std::optional<YearCardConfig> fromTimeRangeStat(int year, const TimeRangeStatistics &stat);
    // The same figures for a given registration time (the user's part).
    static YearCardConfig fromStat(
        int year, const TimeRangeStatistics &stat, std::optional<qint64> regTime, int regDayCount);

    QList<CardDataItem> getItems() const;
    YearCardType getType() const;
    // Large amounts in millions, the rest as money with two decimals.
    static QString beautyValue(double value);
    // The registration sentence under the title.
    QString regSentence() const;

    // A plan starting in the year, in one of `bookIds`, whose amount and fee
    // pass the largest expense becomes it.
    void raiseByInstallments(const std::vector<Installment> &plans, const QSet<qint64> &bookIds);
};

// A colour theme of the card.
struct YearCardTheme {
    QString name;
    QColor color;
    QColor bgColor;
    std::optional<QColor> textColor;
    QColor subTextColor;
    std::optional<QColor> footerBgColor;
    std::optional<QColor> dataItemBgColor;

    QColor valueColor() const { return textColor.value_or(color); }
    QColor footerColor() const { return footerBgColor.value_or(color); }
    QColor itemBoxColor() const;

    static YearCardTheme newTheme(const QString &name, QColor color,
        std::optional<QColor> bgColor = std::nullopt, std::optional<QColor> dataItemBgColor = std::nullopt,
        std::optional<QColor> footerBgColor = std::nullopt, std::optional<QColor> textColor = std::nullopt);
    static QList<YearCardTheme> themes();
    // The theme after `presses` presses, wrapping both ways.
    static YearCardTheme getTheme(int presses);
};
