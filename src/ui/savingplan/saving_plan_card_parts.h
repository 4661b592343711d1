#pragma once

#include "bean/saving_plan.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class AppTheme;
class QPainter;

// Texts and painted parts shared by the second-generation saving-plan cards.
namespace SavingPlanCardParts {
// The plan's colour, else the theme's secondary colour.
QColor planColor(const SavingPlan &plan, const AppTheme &theme);
QString money(const SavingPlan &plan, double amount);
// "To Deposit: 2,000.00" while something is left, else "Completed".
QString statusText(const SavingPlan &plan);
QString savedText(const SavingPlan &plan);
QString totalText(const SavingPlan &plan);
QString modeText(SavingsMode mode);
// What the icon box shows: a picture path, or a text (an emoji).
struct Icon {
    QString picture;
    QString text;
};
Icon iconOf(const SavingPlan &plan);

void paintIcon(QPainter &p, const QRectF &box, double content, const SavingPlan &plan, const AppTheme &theme);
// Name on one line, then the date range and the remark when present; the
// height it takes.
double paintNameBlock(QPainter &p, const QRectF &box, const SavingPlan &plan, const AppTheme &theme);
double nameBlockHeight(const SavingPlan &plan);

struct BadgeStyle {
    std::optional<QColor> background;
    std::optional<QColor> text;
    double fontSize = 12;
    double radius = 6;
    QSizeF padding { 10, 4 };
};
QSizeF badgeSize(SavingsMode mode, const BadgeStyle &style);
void paintBadge(
    QPainter &p, const QRectF &box, SavingsMode mode, const BadgeStyle &style, const AppTheme &theme);
// The track and the saved share in the plan colour.
void paintProgress(QPainter &p, const QRectF &box, const SavingPlan &plan, const AppTheme &theme);
} // namespace SavingPlanCardParts
