/*
 * Draws a round close button that scales with its widget: the disc fits the shorter side and the
 * cross is derived from the disc. Taps and semantics are handed to the base class, and colours are
 * read at paint time, so a theme change needs just a repaint.
 */
#include "ui/widget/button/bottom_sheet_close_button.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"

#include <QPainter>

BottomSheetCloseButton::BottomSheetCloseButton(
    std::function<void()> onTap, const QString &semanticsIdentifier, QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(semanticsIdentifier, S::common_close());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void BottomSheetCloseButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.color(ColorRole::Canvas));
    const double d = std::min(width(), height());
    const QRectF disc(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
    p.drawEllipse(disc);
    // The cross of the standard close icon: 14 of its 24-unit box.
    const QRectF icon = disc.adjusted(4, 4, -4, -4);
    // At the hinted 28 px the icon box is 20, so the inset is about 4.2 and the pen about 1.7
    // wide.
    const double inset = icon.width() * 5 / 24;
    p.setPen(QPen(theme.color(ColorRole::Hint), icon.width() * 2 / 24, Qt::SolidLine, Qt::SquareCap));
    const QRectF x = icon.adjusted(inset, inset, -inset, -inset);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}
