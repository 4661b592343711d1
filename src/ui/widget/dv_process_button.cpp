/*
 * Paints a form button that shows either its icon and text or a turning spinner. The processing
 * flag drives it all: setProcessing() runs the timer, the timer advances the phase, paintEvent
 * picks what to draw, and callback() drops presses while the flag is set.
 */
#include "ui/widget/dv_process_button.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

using OptionRowStyles::kIconGap;
using OptionRowStyles::kProcessButtonMinHeight;
using OptionRowStyles::kRaisedButtonMinWidth;
using OptionRowStyles::kRaisedButtonPadding;
using OptionRowStyles::kRaisedButtonRadius;
using OptionRowStyles::kSpinnerBox;

ProcessButton::ProcessButton(const QString &text, ProcessButtonOptions options, QWidget *parent)
    : DVTappable(parent)
    , _text(text)
    , _o(std::move(options))
{
    setSemantics(_o.semanticsIdentifier, text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tap handler is installed even when onPressed is empty, and callback() decides at press
    // time.
    setOnTap([this] { callback(); });
    _spinner.setInterval(80);
    connect(&_spinner, &QTimer::timeout, this, [this] {
        // The phase runs from 0 to 11 and wraps, so one turn takes 12 * 80 = 960 ms.
        _phase = (_phase + 1) % 12;
        update();
    });
    // Goes through the setter so that a button created as processing also starts its timer.
    setProcessing(_o.processing);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void ProcessButton::setProcessing(bool processing)
{
    _o.processing = processing;
    if (processing)
        _spinner.start();
    else
        _spinner.stop();
    update();
}

void ProcessButton::callback()
{
    if (_o.processing || !_o.onPressed)
        return;
    // The local copy keeps the handler and its captures alive during the call, even if the handler
    // destroys this button.
    const auto onPressed = _o.onPressed;
    onPressed();
}

QSize ProcessButton::sizeHint() const
{
    const QFontMetricsF fm(currentTheme().font(TextRole::BodyMedium));
    // The width ignores the processing state, so the button asks for the same room when the
    // spinner replaces the label.
    const double w = fm.horizontalAdvance(_text) + kRaisedButtonPadding.left() + kRaisedButtonPadding.right()
        + (_o.icon.isNull() ? 0 : 20 + kIconGap);
    return { int(std::ceil(w)), kProcessButtonMinHeight };
}

QSize ProcessButton::minimumSizeHint() const
{
    return { kRaisedButtonMinWidth, kProcessButtonMinHeight };
}

void ProcessButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Zero and negative radii both fall back to the shared button radius.
    const double radius = _o.radius > 0 ? _o.radius : kRaisedButtonRadius;
    p.setPen(Qt::NoPen);
    QColor bg = theme.color(_o.color.value_or(ColorRole::Secondary));
    QColor fg = theme.color(ColorRole::OnSecondary);
    // A button that cannot be pressed must not look as if it could.
    if (!isEnabled()) {
        bg = colorWithOpacity(theme.color(ColorRole::Disabled), 0.3);
        fg = theme.color(ColorRole::Disabled);
    }
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    if (_o.processing) {
        paintActivityIndicator(p, QRectF(rect()).center(), kSpinnerBox / 2.0, _phase, fg);
        return;
    }
    paintRaisedButtonLabel(p, rect(), _o.icon, 20, _text, theme.font(TextRole::BodyMedium), fg);
}
