/*
 * Draws a currency code followed by a small right-pointing arrow and wraps that drawing in a
 * tappable chip. The widget keeps just the code; the enabled state comes from its base class and
 * picks the colour at each paint. paintCurrencyChip needs no widget, so other painting code can
 * draw the same chip into a rectangle of its own.
 */
#include "ui/currency/currency_choose_widget.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
TextStyle chipText(bool enabled)
{
    const AppTheme &t = currentTheme();
    return TextStyle { 15, 500, enabled ? primaryTextColorV2(t) : t.color(ColorRole::Disabled) };
}
constexpr int kArrow = 12;
constexpr int kGap = 2;
} // namespace

void paintCurrencyChip(QPainter &p, const QRect &rect, const QString &code, bool enabled)
{
    const TextStyle style = chipText(enabled);
    p.setFont(style.font());
    p.setPen(style.color);
    const int textWidth = QFontMetrics(style.font()).horizontalAdvance(code);
    // Laid out from the right edge: in a 56 wide rectangle at 0, right() is 55, so a 30 wide code
    // starts at 55 - 12 - 2 - 30 = 11.
    const int left = rect.right() - kArrow - kGap - textWidth;
    p.drawText(QRect(left, rect.top(), textWidth, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, code);
    const QPointF c(rect.right() - kArrow / 2.0, rect.center().y() + 0.5);
    QPainterPath arrow;
    arrow.moveTo(c.x() - 2, c.y() - 4);
    arrow.lineTo(c.x() + 2, c.y());
    arrow.lineTo(c.x() - 2, c.y() + 4);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style.color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
}

CurrencyChooseWidget::CurrencyChooseWidget(QString code, std::function<void()> onTap, bool enabled,
    QWidget *parent, const QString &semanticsIdentifier)
    : DVTappable(parent)
    , _code(std::move(code))
{
    setSemantics(semanticsIdentifier, S::a11_switch_currency());
    setOnTap(std::move(onTap));
    setEnabled(enabled);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

void CurrencyChooseWidget::setCode(const QString &code)
{
    _code = code;
    // The width hint depends on the code, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize CurrencyChooseWidget::sizeHint() const
{
    const int w = QFontMetrics(chipText(true).font()).horizontalAdvance(_code);
    // A 30 wide code needs 48 and gets the minimum of 56; a 40 wide one gets 58.
    return { std::max(w + kGap + kArrow + 4, 56), 32 };
}

void CurrencyChooseWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCurrencyChip(p, rect(), _code, isEnabled());
}
