#pragma once

#include "ui/base/dv_tappable.h"

#include <QPointer>

class QVariantAnimation;

// The dim layer behind open drop-down filter panels: it fades in while a
// panel is open and a tap on it closes the panels. Closed, it is fully
// transparent, lets taps through and is hidden from screen readers.
class FilterDimLayer : public DVTappable {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 250;

    explicit FilterDimLayer(QWidget *parent = nullptr);

    bool isShown() const { return _shown; }
    void setShown(bool shown);
    // 0 gone, 1 fully dimmed.
    double opacity() const { return _opacity; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void setOpacity(double opacity);

    bool _shown = false;
    double _opacity = 0;
    QPointer<QVariantAnimation> _anim;
};
