#pragma once

#include <QColor>
#include <QString>

#include <vector>

// One level of the debt ratio (liabilities over assets) with its texts in
// the current language.
class DebtRatio {
public:
    QString range;
    QColor color;
    QString title;
    QString hint;

    static DebtRatio levelLow();
    static DebtRatio levelNormal();
    static DebtRatio levelAlert();
    static DebtRatio levelSerious();
    static DebtRatio levelDanger();

    // Each bound belongs to the higher level.
    static DebtRatio getLevel(double ratio);
    // Low, normal, alert, serious, danger.
    static std::vector<DebtRatio> getLevels();
};
