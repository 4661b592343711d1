#include "ui/v2/components/switch_v2.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SwitchV2Style switchV2Style(bool enabled)
{
    const AppTheme &theme = currentTheme();
    SwitchV2Style s;
    s.trackOn = theme.color(ColorRole::Secondary);
    s.trackOff = colorWithOpacity(theme.color(ColorRole::Hint), theme.isDark() ? 0.32 : 0.16);
    s.thumb = Qt::white;
    if (!enabled) {
        s.trackOn = colorWithOpacity(s.trackOn, 0.5);
        s.trackOff = colorWithOpacity(s.trackOff, s.trackOff.alphaF() * 0.5);
    }
    return s;
}

QRectF switchV2DrawnRect(const QRectF &rect, const SwitchV2Style &style)
{
    const QSizeF size = style.naturalSize * style.scale;
    return {rect.right() - size.width(), rect.center().y() - size.height() / 2, size.width(), size.height()};
}

void paintSwitchV2(QPainter &p, bool value, const SwitchV2Style &style, const QRectF &rect)
{
    const QRectF r = switchV2DrawnRect(rect, style);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(value ? style.trackOn : style.trackOff);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const double inset = 2 * style.scale;
    const double d = r.height() - 2 * inset;
    const double x = value ? r.right() - inset - d : r.left() + inset;
    p.setBrush(style.thumb);
    p.drawEllipse(QRectF(x, r.top() + inset, d, d));
    p.restore();
}

DVSwitchV2::DVSwitchV2(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : DVHeaderActionV2(parent), _value(value), _onChanged(std::move(onChanged))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleDescription(value ? S::a11y_switch_on() : S::a11y_switch_off());
}

void DVSwitchV2::setValue(bool value)
{
    _value = value;
    setAccessibleDescription(value ? S::a11y_switch_on() : S::a11y_switch_off());
    update();
}

void DVSwitchV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintSwitchV2(p, _value, switchV2Style(static_cast<bool>(_onChanged)), QRectF(rect()));
}

void DVSwitchV2::flip()
{
    if (_onChanged)
        _onChanged(!_value);
}

void DVSwitchV2::mousePressEvent(QMouseEvent *e)
{
    e->accept();
}

void DVSwitchV2::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        flip();
}

void DVSwitchV2::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space) {
        flip();
        e->accept();
        return;
    }
    DVHeaderActionV2::keyPressEvent(e);
}
