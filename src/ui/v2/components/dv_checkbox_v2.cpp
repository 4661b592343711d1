/*
 * Draws a two-state box from one of three SVG images and hands taps to a callback without storing
 * the new state itself. A tap passes the optional veto, then onChanged gets the inverse of the
 * checked state, and the owner answers through setValue or by rebuilding. Painting, hit testing
 * and sizeHint share the same padding arithmetic, so they must change together.
 */
#include "ui/v2/components/dv_checkbox_v2.h"

#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

QString checkBoxV2ImagePath(bool value, bool dark)
{
    if (value)
        return QStringLiteral(":/icons/checkbox_v2_checked.svg");
    return dark ? QStringLiteral(":/icons/checkbox_v2_unchecked_dark.svg")
                : QStringLiteral(":/icons/checkbox_v2_unchecked.svg");
}

DVCheckBoxV2::DVCheckBoxV2(Options options, QWidget *parent)
    : DVTappable(parent)
    , _o(std::move(options))
{
    setCheckable(true);
    setChecked(_o.value);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSemantics(_o.semanticsIdentifier, _o.semanticsLabel);
    setEnabled(static_cast<bool>(_o.onChanged));
    // Taps outside the image and its padding belong to the row around it.
    setAttribute(Qt::WA_NoMousePropagation, false);
    setOnTap([this] {
        if (!_o.onChanged || (_o.canChange && !_o.canChange()))
            return;
        // Copied first because the handler may rebuild the row and destroy this widget along with
        // _o while the callable still runs.
        const auto onChanged = _o.onChanged;
        onChanged(!isChecked());
    });
}

void DVCheckBoxV2::setValue(bool value)
{
    _o.value = value;
    setChecked(value);
    update();
}

QRect DVCheckBoxV2::tapRect() const
{
    const QMargins tap = _o.tapPadding.value_or(QMargins());
    // Rounded up to whole pixels: size 16.5 becomes 17, and tap margins of 4 on both sides make
    // the area 25 wide.
    const int s = qCeil(_o.size);
    return { _o.padding.left(), _o.padding.top(), s + tap.left() + tap.right(),
        s + tap.top() + tap.bottom() };
}

QRect DVCheckBoxV2::imageRect() const
{
    const QMargins tap = _o.tapPadding.value_or(QMargins());
    const int s = qCeil(_o.size);
    return { _o.padding.left() + tap.left(), _o.padding.top() + tap.top(), s, s };
}

QSize DVCheckBoxV2::sizeHint() const
{
    return tapRect().size()
        + QSize(_o.padding.left() + _o.padding.right(), _o.padding.top() + _o.padding.bottom());
}

void DVCheckBoxV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer svg(checkBoxV2ImagePath(isChecked(), currentTheme().isDark()));
    svg.render(&p, QRectF(imageRect()));
}
