/*
 * Draws one centred label and reports the size it needs. Measuring and painting share labelFont()
 * and sidePadding(), so both must keep using them to agree.
 */
#include "ui/widget/cupertino_seg_item.h"

#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

CupertinoSegItem::CupertinoSegItem(
    const QString &text, bool compact, const QString &semanticsLabel, QWidget *parent)
    : QWidget(parent)
    , _text(text)
    , _compact(compact)
{
    setAccessibleName(semanticsLabel.isEmpty() ? text : semanticsLabel);
    // Mouse events pass through the label to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont CupertinoSegItem::labelFont() const
{
    QFont f = font();
    if (_compact)
        f.setPixelSize(12);
    return f;
}

QSize CupertinoSegItem::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    // Rounding up avoids clipping: a compact text 30.2 wide gives 31 + 16 = 47.
    return { int(std::ceil(fm.horizontalAdvance(_text))) + 2 * sidePadding(), int(std::ceil(fm.height())) };
}

void CupertinoSegItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(labelFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect().adjusted(sidePadding(), 0, -sidePadding(), 0), Qt::AlignCenter, _text);
}
