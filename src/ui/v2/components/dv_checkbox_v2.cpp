#include "ui/v2/components/dv_checkbox_v2.h"

#include "ui/theme/theme_state.h"

#include <QMouseEvent>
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

DVCheckBoxV2::DVCheckBoxV2(Options options, QWidget *parent) : QWidget(parent), _o(std::move(options))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (_o.onChanged)
        setCursor(Qt::PointingHandCursor);
}

void DVCheckBoxV2::setValue(bool value)
{
    _o.value = value;
    update();
}

QRect DVCheckBoxV2::tapRect() const
{
    const QMargins tap = _o.tapPadding.value_or(QMargins());
    const int s = qCeil(_o.size);
    return {_o.padding.left(), _o.padding.top(), s + tap.left() + tap.right(), s + tap.top() + tap.bottom()};
}

QRect DVCheckBoxV2::imageRect() const
{
    const QMargins tap = _o.tapPadding.value_or(QMargins());
    const int s = qCeil(_o.size);
    return {_o.padding.left() + tap.left(), _o.padding.top() + tap.top(), s, s};
}

QSize DVCheckBoxV2::sizeHint() const
{
    return tapRect().size() + QSize(_o.padding.left() + _o.padding.right(), _o.padding.top() + _o.padding.bottom());
}

void DVCheckBoxV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer svg(checkBoxV2ImagePath(_o.value, currentTheme().isDark()));
    svg.render(&p, QRectF(imageRect()));
}

void DVCheckBoxV2::mousePressEvent(QMouseEvent *e)
{
    if (_o.onChanged && tapRect().contains(e->position().toPoint()))
        e->accept();
    else
        e->ignore();
}

void DVCheckBoxV2::mouseReleaseEvent(QMouseEvent *e)
{
    if (!_o.onChanged || !tapRect().contains(e->position().toPoint())) {
        e->ignore();
        return;
    }
    e->accept();
    if (_o.canChange && !_o.canChange())
        return;
    _o.onChanged(!_o.value);
}
