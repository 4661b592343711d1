#pragma once

#include "ui/base/dv_tappable.h"

#include <functional>

class QPainter;

// Painting of the floating add button: a round button in the secondary
// colour holding a rounded plus of 32 px.
struct FabStyle {
    QColor background;
    QColor foreground;
    double diameter = 56;
    double iconSize = 32;
};
void paintFab(QPainter &p, const QRectF &box, const FabStyle &style, bool pressed);

// The floating add button. Its tooltip shows the same text it is named by;
// `onTooltipShown` runs each time the tooltip appears.
class FabButton : public DVTappable {
    Q_OBJECT
public:
    FabButton(std::function<void()> onPressed, std::function<void()> onTooltipShown, const QString &tooltip,
        QWidget *parent = nullptr);

    FabStyle style() const;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void()> _onTooltipShown;
};
