/*
 * Draws a budget's ring, either straight onto a painter or as a small fixed-size widget. The
 * drawing function works only from the Ring it is handed; the widget gets its Ring from ringOf and
 * paints it through that same function.
 */
#include "ui/budget/budget_circle_progress_widget.h"

#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPainterPath>

void paintBudgetRing(QPainter &p, const QRectF &box, const BudgetViewRules::Ring &ring, double lineWidth,
    const AppTheme &theme)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the path, so the path is inset by half its width: a 60 box with a line of
    // 4 gives a 56 circle whose stroke just reaches the box.
    const QRectF arcBox = box.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QColor track = theme.color(ColorRole::Hint);
    track.setAlphaF(0.15);
    p.setPen(QPen(track, lineWidth * 0.55, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(arcBox);
    if (ring.drawn > 0) {
        const QColor fill = getBillColor(ring.over ? 0 : 1);
        p.setPen(QPen(fill, lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, from three o'clock and counterclockwise. This
        // starts at twelve and runs clockwise: 0.25 spans -1440, a quarter turn.
        p.drawArc(arcBox, 90 * 16, -int(ring.drawn * 360 * 16));
    }
    QFont font = theme.text(TextRole::BodySmall).font();
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(theme.color(ColorRole::Hint));
    const QRectF inner = box.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    const double lineH = QFontMetricsF(font).height();
    p.drawText(QRectF(inner.left(), inner.center().y() - lineH, inner.width(), lineH), Qt::AlignCenter,
        ring.caption);
    p.drawText(QRectF(inner.left(), inner.center().y(), inner.width(), lineH), Qt::AlignCenter,
        QFontMetricsF(font).elidedText(ring.amount, Qt::ElideRight, inner.width()));
    p.restore();
}

BudgetCircleProgressWidget::BudgetCircleProgressWidget(
    double used, double limit, double size, double lineWidth, QWidget *parent)
    : QWidget(parent)
    , _ring(BudgetViewRules::ringOf(used, limit))
    , _size(size)
    , _lineWidth(lineWidth)
{
    setFixedSize(sizeHint());
}

void BudgetCircleProgressWidget::setValues(double used, double limit)
{
    // The size doesn't depend on the values, so a repaint is enough.
    _ring = BudgetViewRules::ringOf(used, limit);
    update();
}

QSize BudgetCircleProgressWidget::sizeHint() const
{
    return QSize(int(_size), int(_size));
}

void BudgetCircleProgressWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBudgetRing(p, QRectF(0, 0, _size, _size), _ring, _lineWidth, currentTheme());
}
