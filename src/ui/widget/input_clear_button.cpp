/*
 * Paints a filled disc with a see-through cross and uses it for a button that empties a text
 * field. A tap sets the controller's text to empty, which may run listeners, and then calls
 * onClear. The glyph is composed in an off-screen image and then copied onto the widget.
 */
#include "ui/widget/input_clear_button.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

#include <QPainter>

void paintClearCircle(QPainter &p, const QRectF &r, const QColor &color)
{
    // On a layer of its own, so the cut-out cross shows what lies behind.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // toSize rounds to the nearest pixel, so one more is added: 16 at ratio 1.15 is 18.4, rounded
    // to 18, and 19 pixels cover it.
    QImage layer((r.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(0, 0), r.size());
        lp.setPen(Qt::NoPen);
        lp.setBrush(color);
        lp.drawEllipse(box.adjusted(1, 1, -1, -1));
        // Clear mode erases whatever the pen covers, so the pen's black never shows.
        lp.setCompositionMode(QPainter::CompositionMode_Clear);
        lp.setPen(QPen(Qt::black, box.width() * 0.09, Qt::SolidLine, Qt::RoundCap));
        // In a box 100 wide the cross runs from 34 to 66 with a pen 9 wide.
        const double a = box.width() * 0.34;
        lp.drawLine(box.topLeft() + QPointF(a, a), box.bottomRight() - QPointF(a, a));
        lp.drawLine(QPointF(box.right() - a, box.top() + a), QPointF(box.left() + a, box.bottom() - a));
    }
    p.drawImage(r.topLeft(), layer);
}

InputClearButton::InputClearButton(TextEditingController *controller, std::function<void()> onClear,
    const QString &semanticsIdentifier, QWidget *parent)
    : DVTappable(parent)
    , _controller(controller)
    , _onClear(std::move(onClear))
{
    setSemantics(semanticsIdentifier, S::common_clear());
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap([this] {
        // Emptying the text may destroy this button through a listener, so self is tested before
        // _onClear is read.
        QPointer<InputClearButton> self = this;
        if (_controller)
            _controller->setText(QString());
        if (self && _onClear) {
            // A copy, so the function stays alive even if it destroys the button while running.
            const auto onClear = _onClear;
            onClear();
        }
    });
}

QSize InputClearButton::sizeHint() const
{
    return { OptionRowStyles::kClearIconSize + 8, OptionRowStyles::kClearIconSize + 8 };
}

void InputClearButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double s = OptionRowStyles::kClearIconSize;
    paintClearCircle(p, QRectF(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s),
        currentTheme().color(ColorRole::Hint));
}
