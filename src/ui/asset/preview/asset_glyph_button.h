#pragma once

#include "ui/base/dv_tappable.h"

// A small icon button of the account list drawn from a glyph, since the
// list's icons are simple line shapes: the eye, add, more, refresh and help.
class AssetGlyphButton : public DVTappable {
    Q_OBJECT
public:
    enum class Glyph { EyeOpen, EyeClosed, Add, More, Refresh, Help };

    AssetGlyphButton(
        Glyph glyph, int size, const QString &identifier, const QString &tip, QWidget *parent = nullptr);

    void setGlyph(Glyph glyph);
    Glyph glyph() const { return _glyph; }
    QSize sizeHint() const override { return { _size, _size }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Glyph _glyph;
    int _size;
};

class QPainter;
class QRectF;
class QColor;
void paintAssetGlyph(QPainter &p, AssetGlyphButton::Glyph glyph, const QRectF &box, const QColor &color);
