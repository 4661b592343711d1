#pragma once

#include "ui/v2/components/dv_header_action_v2.h"

#include <QColor>
#include <QRectF>

#include <functional>

class QPainter;

struct SwitchV2Style {
    QColor trackOn;
    QColor trackOff;
    QColor thumb;
    QSizeF naturalSize { 51, 31 };
    // Drawn at this fraction of its natural size, anchored at the right centre.
    double scale = 0.8;
};
SwitchV2Style switchV2Style(bool enabled);
// Where the scaled switch sits inside `rect`.
QRectF switchV2DrawnRect(const QRectF &rect, const SwitchV2Style &style);
void paintSwitchV2(QPainter &p, bool value, const SwitchV2Style &style, const QRectF &rect);

// On/off switch that keeps no value of its own: the caller passes the value
// in and hears of a flip through onChanged. Without onChanged it is disabled.
class DVSwitchV2 : public DVHeaderActionV2 {
public:
    explicit DVSwitchV2(bool value, std::function<void(bool)> onChanged = {}, QWidget *parent = nullptr,
        const QString &semanticsIdentifier = {});

    bool value() const { return isChecked(); }
    void setValue(bool value);
    void setOnChanged(std::function<void(bool)> onChanged);
    QSize sizeHint() const override { return { 51, 31 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void(bool)> _onChanged;
};
