/*
 * Paints one checkable segment, with a thumb behind it while checked. The widget passes its text,
 * state and look to a static paint routine that needs no widget.
 */
#include "ui/widget/segment_pill.h"

#include "ui/theme/theme_state.h"

#include <QFontMetrics>
#include <QPainter>

SegmentPill::SegmentPill(QString text, SegmentPillLook look, std::function<void()> onTap, QWidget *parent)
    : DVTappable(parent)
    , _text(std::move(text))
    , _look(look)
{
    setCheckable(true);
    setOnTap(std::move(onTap));
    setSemanticsLabel(_text);
    setCursor(Qt::PointingHandCursor);
}

QSize SegmentPill::sizeHint() const
{
    // Measured in the theme's own weight, so checking a segment does not change its hint: a 50
    // wide text with the default extra width gives 74.
    return { QFontMetrics(currentTheme().font(TextRole::BodyMedium)).horizontalAdvance(_text)
            + _look.extraWidth,
        _look.height };
}

void SegmentPill::paint(QPainter &p, const QRect &rect, const QString &text, bool checked,
    const SegmentPillLook &look, const AppTheme &theme)
{
    // The painter's hint, pen, brush and font are left changed for the caller.
    p.setRenderHint(QPainter::Antialiasing);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.thumb(theme));
        // The inset of 2 keeps the thumb clear of the segment's edges.
        p.drawRoundedRect(QRectF(rect).adjusted(2, 2, -2, -2), 8, 8);
    }
    QFont f = theme.font(TextRole::BodyMedium);
    f.setWeight(checked ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(theme.color(checked ? ColorRole::MainText : ColorRole::SubtitleText));
    p.drawText(rect, Qt::AlignCenter, text);
}

void SegmentPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), _text, isChecked(), _look, currentTheme());
}
