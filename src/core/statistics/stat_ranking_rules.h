#pragma once

#include "bean/billlist/base_stat.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// The figures of the category ranking rows, the period rows and the pies.
// Shares come from the engine's sums; money texts through the formatter.
class StatRankingRules {
public:
    // value / total when total is above 0, else 0 (never NaN).
    static double share(double value, double total);
    // " 25.00%" from 2 %, else " <2%".
    static QString shareText(double share);
    // The bar: the share, but 1 % below 0.5 %.
    static double barFraction(double share);
    // Entry `index` of the side's palette (income for 1, expense otherwise).
    static QColor rowColor(int type, int index);

    // The change against the previous period; none when not shown or below 0.01.
    static std::optional<double> momDelta(double value, std::optional<double> lastValue, bool showMoM);
    // Whether a rise or a fall on a side is good news, by the money-colour
    // switch (shown green, else red).
    static bool isFavourable(int type, bool up, bool moneyColorFlag);

    // A period row's money text: millions get "M".
    static QString periodValueText(double amount, const QString &sign);
    // The balance with "+" above 0.
    static QString balanceText(double balance, const QString &sign);
};

// One slice of a category or member pie.
struct StatPieSlice {
    double value = 0;
    QColor color; // none for the placeholder: the screen gives it its colour
    bool placeholder = false; // the ring of an empty pie
    QString name;
    QString shareText;
    std::optional<QString> userId;
};

class StatPieRules {
public:
    // One slice per category in list order; a placeholder for an empty list.
    static std::vector<StatPieSlice> categorySlices(
        const std::vector<CategoryStat> &stats, int type, double total, int colorIndex = 0);
    // "12.34%"; "0%" when the total is not above 0.
    static QString categoryShareText(double value, double total);
    // The members with an amount above 0 on the side, coloured by their place among them.
    static std::vector<StatPieSlice> memberSlices(
        const std::vector<MemberStat> &members, int type, double total);
};
