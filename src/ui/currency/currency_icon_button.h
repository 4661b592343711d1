#pragma once

#include "ui/base/dv_tappable.h"

#include <QTimer>

class QPainter;

// The glyphs of the currency screens' icon buttons.
enum class CurrencyGlyph { Refresh, Help };
void paintCurrencyGlyph(QPainter &p, const QRectF &box, CurrencyGlyph glyph, const QColor &color);

// A 40 × 40 icon button of an app bar or a field row; while spinning it shows
// the activity spinner instead of its glyph and refuses taps.
class CurrencyIconButton : public DVTappable {
public:
    CurrencyIconButton(CurrencyGlyph glyph, const QString &semanticsIdentifier, const QString &label,
        std::function<void()> onTap, QWidget *parent = nullptr);

    void setSpinning(bool spinning);
    bool spinning() const { return _spinning; }
    QSize sizeHint() const override { return { 40, 40 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CurrencyGlyph _glyph;
    bool _spinning = false;
    int _phase = 0;
    QTimer _timer;
};
