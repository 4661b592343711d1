#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <QColor>

#include <functional>

class QPainter;

// Paints the card's icon into its 34 × 34 box (already clipped to a circle).
using StatPropIconPainter = std::function<void(QPainter &, const QRectF &)>;

struct StatPropItemV2Options {
    StatPropIconPainter icon;
    QString name;
    QString amountText;
    double ratio = 0;
    QColor color;
    bool showArrow = false;
    std::function<void()> onTap;
    bool showBorder = false;

    bool tappable() const { return showArrow && onTap; }
};

struct StatPropItemLook {
    QColor divider;
    TextStyle nameStyle;
    TextStyle amountStyle;
    TextStyle percentStyle;
    QColor hint;

    static StatPropItemLook fromTheme(const AppTheme &theme, const QColor &color);
};

inline constexpr double kStatPropItemHeight = 12 + 34 + 8 + 1 + 8 + 36 + 8;

// The card: icon, name and amount, a divider and the share bar.
void paintStatPropItem(
    QPainter &p, const StatPropItemLook &look, const QRectF &rect, const StatPropItemV2Options &options);
// The share bar alone: outline, tinted fill of the share and the percentage.
void paintPropBar(QPainter &p, const QRectF &rect, const QColor &color, double ratio,
    const QString &percentText, const TextStyle &textStyle);

// One proportion card of the category list and the member card.
class StatPropItemV2 : public DVTappable {
    Q_OBJECT
public:
    explicit StatPropItemV2(StatPropItemV2Options options, QWidget *parent = nullptr);

    const StatPropItemV2Options &options() const { return _options; }
    QString percentText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    StatPropItemV2Options _options;
};
