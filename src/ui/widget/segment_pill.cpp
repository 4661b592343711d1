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
    return { QFontMetrics(currentTheme().font(TextRole::BodyMedium)).horizontalAdvance(_text)
            + _look.extraWidth,
        _look.height };
}

void SegmentPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(_look.thumb(currentTheme()));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
    QFont f = currentTheme().font(TextRole::BodyMedium);
    f.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(themeColor(isChecked() ? ColorRole::MainText : ColorRole::SubtitleText));
    p.drawText(rect(), Qt::AlignCenter, _text);
}
