/*
 * Paints an on/off switch and reports taps on it to a callback. The style functions turn theme
 * colours and the enabled state into a SwitchV2Style, and paintSwitchV2 draws from that alone. A
 * tap passes the opposite of the current state to the callback, and the owner is expected to
 * answer with setValue.
 */
#include "ui/v2/components/switch_v2.h"

#include "generated/l10n/s/a11y.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QPainter>

SwitchV2Style switchV2Style(bool enabled)
{
    const AppTheme &theme = currentTheme();
    SwitchV2Style s;
    s.trackOn = theme.color(ColorRole::Secondary);
    s.trackOff = colorWithOpacity(theme.color(ColorRole::Hint), theme.isDark() ? 0.32 : 0.16);
    s.thumb = theme.color(ColorRole::SwitchThumb);
    if (!enabled) {
        // colorWithOpacity replaces the alpha instead of scaling it. The off track is already
        // translucent, so its own alpha is halved, for example from 0.16 to 0.08; a plain 0.5
        // would make it stronger when disabled.
        s.trackOn = colorWithOpacity(s.trackOn, 0.5);
        s.trackOff = colorWithOpacity(s.trackOff, s.trackOff.alphaF() * 0.5);
    }
    return s;
}

QRectF switchV2DrawnRect(const QRectF &rect, const SwitchV2Style &style)
{
    // At scale 0.8 the switch measures 40.8 by 24.8, so in a 51 by 31 rect it starts at x 10.2 and
    // y 3.1.
    const QSizeF size = style.naturalSize * style.scale;
    return { rect.right() - size.width(), rect.center().y() - size.height() / 2, size.width(),
        size.height() };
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
    // With an inset of 1.6 the thumb is 24.8 - 3.2 = 21.6 across.
    const double d = r.height() - 2 * inset;
    const double x = value ? r.right() - inset - d : r.left() + inset;
    p.setBrush(style.thumb);
    p.drawEllipse(QRectF(x, r.top() + inset, d, d));
    p.restore();
}

DVSwitchV2::DVSwitchV2(
    bool value, std::function<void(bool)> onChanged, QWidget *parent, const QString &semanticsIdentifier)
    : DVHeaderActionV2(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSemantics(semanticsIdentifier);
    setValue(value);
    setOnChanged(std::move(onChanged));
    setOnTap([this] {
        if (_onChanged) {
            // The copy keeps the running function alive if the callback replaces it through
            // setOnChanged.
            const auto onChanged = _onChanged;
            onChanged(!isChecked());
        }
    });
}

void DVSwitchV2::setValue(bool value)
{
    setChecked(value);
    setAccessibleDescription(value ? S::a11y_switch_on() : S::a11y_switch_off());
    update();
}

void DVSwitchV2::setOnChanged(std::function<void(bool)> onChanged)
{
    _onChanged = std::move(onChanged);
    // An empty callback disables the switch, which also selects the faded style in paintEvent.
    setEnabled(static_cast<bool>(_onChanged));
    update();
}

void DVSwitchV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintSwitchV2(p, isChecked(), switchV2Style(isEnabled()), QRectF(rect()));
}
