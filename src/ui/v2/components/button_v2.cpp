/*
 * Turns button options into a look, measures and paints that look, and offers factories for the
 * preset styles. A button keeps a builder rather than finished options: each size hint, paint and
 * press calls it with the current theme, then lays the values from setLoading() and setOnPressed()
 * over the result. The look resolver settles colours, radius and padding, and measuring and
 * painting both work from what it returns, so they agree. Because builders run so often, they
 * should be cheap and free of side effects. The factories start from a preset and then apply the
 * caller's own choices.
 */
#include "ui/v2/components/button_v2.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/styles/colors_v2.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The height is not the number in the enumerator's name: the first four add 2 and h48 adds 4. The
// return after the switch serves a value that it doesn't list.
int buttonV2MinHeight(DVButtonV2Size size)
{
    switch (size) {
    case DVButtonV2Size::h28:
        return 30;
    case DVButtonV2Size::h30:
        return 32;
    case DVButtonV2Size::h33:
        return 35;
    case DVButtonV2Size::h40:
        return 42;
    case DVButtonV2Size::h48:
        return 52;
    }
    return 42;
}

double buttonV2DefaultRadius(DVButtonV2Size size)
{
    return size == DVButtonV2Size::h40 ? KitStyles::kButtonRadius : KitStyles::kLargeButtonRadius;
}

// The order of the steps matters. The caller's colours replace the theme's first, then the
// disabled look overrides both, then a gradient removes the fill, and only after that does the
// label copy the final foreground. An invalid colour for fill or border means that part is not
// painted.
ButtonV2Look resolveButtonV2Look(const DVButtonV2Options &o, const AppTheme &theme)
{
    ButtonV2Look l;
    const QColor secondary = theme.color(ColorRole::Secondary);
    const QColor secondaryFg
        = colorWithOpacity(theme.color(ColorRole::OnSurface), theme.isDark() ? 0.95 : 0.85);
    switch (o.type) {
    case DVButtonV2Type::primary:
        l.fill = o.bgColor.value_or(secondary);
        l.foreground = o.fgColor.value_or(theme.color(ColorRole::OnSecondary));
        l.spinnerColor = o.fgColor.value_or(theme.color(ColorRole::OnSecondary));
        break;
    case DVButtonV2Type::secondary:
        l.fill = o.bgColor.value_or(theme.color(ColorRole::Card));
        l.foreground = o.fgColor.value_or(secondaryFg);
        l.spinnerColor = o.fgColor.value_or(secondaryFg);
        break;
    case DVButtonV2Type::tonal:
        l.fill = o.bgColor.value_or(colorWithOpacity(secondary, 0.12));
        l.foreground = o.fgColor.value_or(secondary);
        l.spinnerColor = o.fgColor.value_or(secondary);
        break;
    case DVButtonV2Type::outline:
        l.fill = o.bgColor.value_or(QColor());
        l.foreground = o.fgColor.value_or(secondary);
        // The border falls back to the resolved foreground, so a custom fgColor colours the
        // outline as well.
        l.border = o.borderColor.value_or(l.foreground);
        l.spinnerColor = o.fgColor.value_or(secondary);
        break;
    }
    // Enabled means that there is a handler; the widget's own enabled flag is not consulted.
    l.enabled = static_cast<bool>(o.onPressed);
    if (!l.enabled) {
        // The toolkit's disabled look: faint fill and foreground.
        const QColor onSurface = theme.color(ColorRole::OnSurface);
        if (l.fill.isValid())
            l.fill = colorWithOpacity(onSurface, 0.12);
        l.foreground = colorWithOpacity(onSurface, 0.38);
        if (l.border.isValid())
            l.border = colorWithOpacity(onSurface, 0.12);
    }
    if (o.bgGradient) {
        // The gradient shows through a transparent button.
        l.gradient = o.bgGradient;
        l.fill = QColor();
    }
    l.radius = o.radius.value_or(buttonV2DefaultRadius(o.size));
    l.pill = o.pill;
    l.minHeight = buttonV2MinHeight(o.size);
    l.padding = o.padding.value_or(KitStyles::kButtonPadding);
    l.label = theme.text(TextRole::TitleMedium);
    l.label.color = l.foreground;
    // A given label style replaces the theme's whole style. It follows the foreground, and with it
    // the disabled dimming, only if it brings no valid colour.
    if (o.labelStyle) {
        l.label = *o.labelStyle;
        if (!l.label.color.isValid())
            l.label.color = l.foreground;
    }
    l.loading = o.loading;
    // A leading widget wins over an icon and takes the width of its size hint, while an icon takes
    // 16. The gap of 4 is added only when there is both something leading and a label.
    if (o.leadingWidget)
        l.leadingSize = o.leadingWidget->sizeHint().width();
    else if (!o.leadingIcon.isNull())
        l.leadingSize = 16;
    l.leadingGap = l.leadingSize > 0 && o.hasLabel ? 4 : 0;
    return l;
}

// Loading does not enter the sum, so a button keeps its size when its spinner appears. With
// padding of 12 on each side, a 16 icon, a gap of 4 and text 50.2 wide, the width is 24 + 16 + 4 +
// 51 = 95. Rounding the text up leaves it enough room not to be elided when painted.
QSizeF buttonV2ContentSize(const ButtonV2Look &look, const QString &text)
{
    const QFontMetricsF fm(look.label.font());
    const double textW = text.isEmpty() ? 0 : std::ceil(fm.horizontalAdvance(text));
    const double w = look.padding.left() + look.padding.right() + look.leadingSize + look.leadingGap + textW;
    const double h = std::max<double>(look.minHeight,
        look.padding.top() + look.padding.bottom()
            + std::max(fm.height(), look.leadingSize > 0 ? 16.0 : 0.0));
    return { w, h };
}

// Returns the box reserved for the leading part, also while loading, so that the caller can place
// a real widget there. The rect is null when nothing leads.
QRectF paintButtonV2(QPainter &p, const ButtonV2Look &look, const QRectF &rect, const QString &text,
    const QIcon &leadingIcon, int spinnerPhase)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (look.loading)
        p.setOpacity(0.8);
    if (look.gradient) {
        QPainterPath box;
        box.addRoundedRect(rect, look.radius, look.radius);
        // The look is const, so the coordinate mode is changed on a copy.
        QLinearGradient g = *look.gradient;
        // Gradient stops given in 0..1 of the button's box.
        if (g.coordinateMode() == QGradient::LogicalMode)
            g.setCoordinateMode(QGradient::ObjectMode);
        p.fillPath(box, g);
    }
    const double r = look.pill ? rect.height() / 2 : look.radius;
    QPainterPath shape;
    // A pen 1 wide is centred on its path, so insetting by half a unit keeps the whole border
    // inside the rect.
    const QRectF inner = look.border.isValid() ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
    shape.addRoundedRect(inner, r, r);
    if (look.fill.isValid())
        p.fillPath(shape, look.fill);
    if (look.border.isValid()) {
        p.setPen(QPen(look.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

    // Content, centred; drawn fully transparent while loading so it keeps
    // its place.
    const QFont font = look.label.font();
    const QFontMetricsF fm(font);
    const double textW = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    const QRectF content = rect.marginsRemoved(QMarginsF(look.padding));
    // In a content box 100 wide, a 16 icon, a gap of 4 and text 50 wide make 70, so drawing starts
    // 15 in and the text 20 after that. The cap keeps a longer label from starting left of the
    // padding; it starts at the edge and is elided on the right.
    const double total = std::min(content.width(), look.leadingSize + look.leadingGap + textW);
    double x = content.left() + (content.width() - total) / 2;
    QRectF leading;
    if (look.leadingSize > 0) {
        leading = QRectF(x, content.center().y() - look.leadingSize / 2, look.leadingSize, look.leadingSize);
        x += look.leadingSize + look.leadingGap;
    }
    if (!look.loading) {
        if (!leadingIcon.isNull() && look.leadingSize > 0) {
            leading = QRectF(leading.left(), content.center().y() - 8, 16, 16);
            leadingIcon.paint(&p, leading.toRect());
        }
        p.setFont(font);
        p.setPen(look.label.color);
        const QRectF textRect(x, content.top(), content.right() - x, content.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            fm.elidedText(text, Qt::ElideRight, textRect.width()));
    } else {
        // The 0.8 set above dims only the background; the spinner is drawn at full strength in the
        // middle of the whole button, not of the padded box.
        p.setOpacity(1.0);
        paintActivityIndicator(p, rect.center(), 9, spinnerPhase, look.spinnerColor);
    }
    p.restore();
    return leading;
}

// The builder ignores the theme and returns the same options each time. Colours left unset in them
// still follow the theme, because the look resolver fills them in.
DVButtonV2::DVButtonV2(DVButtonV2Options options, QWidget *parent)
    : DVHeaderActionV2(parent)
    , _builder([options](const AppTheme &) { return options; })
{
    init();
}

DVButtonV2::DVButtonV2(Builder builder, QWidget *parent)
    : DVHeaderActionV2(parent)
    , _builder(std::move(builder))
{
    init();
}

// Shared by both constructors, and needs _builder to be set already. Only the leading widget found
// here becomes a child of the button, so a builder has to keep returning the same one. It lets
// mouse events through so that a tap on it reaches the button.
void DVButtonV2::init()
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _spinner.setInterval(83);
    connect(&_spinner, &QTimer::timeout, this, [this] {
        _phase = (_phase + 1) % 12;
        update();
    });
    const DVButtonV2Options o = options();
    if (o.leadingWidget) {
        o.leadingWidget->setParent(this);
        o.leadingWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    applySemantics();
    setEnabled(static_cast<bool>(o.onPressed));
    connect(this, &DVTappable::tapped, this, &DVButtonV2::press);
    if (o.loading)
        _spinner.start();
    // A new theme can change the label's font and with it the size hint, so the layout is told as
    // well as the painter.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] {
        updateGeometry();
        update();
    });
}

// Both overrides are optionals: unset leaves the builder's value alone. An _onPressed that is set
// but holds an empty function is different, as it removes the builder's handler and so disables
// the button.
DVButtonV2Options DVButtonV2::options() const
{
    DVButtonV2Options o = _builder(currentTheme());
    if (_loading)
        o.loading = *_loading;
    if (_onPressed)
        o.onPressed = *_onPressed;
    return o;
}

ButtonV2Look DVButtonV2::look() const
{
    return resolveButtonV2Look(options(), currentTheme());
}

void DVButtonV2::applySemantics()
{
    const DVButtonV2Options o = options();
    if (o.semanticsIdentifier)
        setObjectName(*o.semanticsIdentifier);
    // With a label the label replaces the text; without one the text stays.
    setAccessibleName(o.semanticsLabel.value_or(o.text));
}

// Uses no preset, only the primary type's defaults. The button is created without a parent, so the
// caller owns it until it is placed in one.
DVButtonV2 *DVButtonV2::label(const QString &text, std::function<void()> onPressed, DVButtonV2Size size,
    bool loading, std::optional<double> radius, std::optional<QString> semanticsLabel)
{
    DVButtonV2Options o;
    o.type = DVButtonV2Type::primary;
    o.size = size;
    o.text = text;
    o.onPressed = std::move(onPressed);
    o.loading = loading;
    o.radius = radius;
    o.semanticsLabel = std::move(semanticsLabel);
    return new DVButtonV2(std::move(o));
}

// From the first call on, this value replaces the builder's loading flag, whatever the builder
// returns. The phase is not reset, so a restarted spinner goes on from its last position.
void DVButtonV2::setLoading(bool loading)
{
    _loading = loading;
    if (loading)
        _spinner.start();
    else
        _spinner.stop();
    update();
}

// Pass an empty function to disable the button. Calling setEnabled() alone would stop the taps but
// leave the colours unchanged, since these depend on the handler.
void DVButtonV2::setOnPressed(std::function<void()> onPressed)
{
    _onPressed = std::move(onPressed);
    setEnabled(static_cast<bool>(*_onPressed));
    update();
}

QSize DVButtonV2::sizeHint() const
{
    const DVButtonV2Options o = options();
    return buttonV2ContentSize(resolveButtonV2Look(o, currentTheme()), o.text).toSize();
}

// A minimum width of 0 lets a narrow layout squeeze the button, whose text is then elided.
QSize DVButtonV2::minimumSizeHint() const
{
    return { 0, buttonV2MinHeight(options().size) };
}

void DVButtonV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const DVButtonV2Options o = options();
    const ButtonV2Look l = resolveButtonV2Look(o, currentTheme());
    const QRectF leading
        = paintButtonV2(p, l, QRectF(rect()), o.text, o.leadingWidget ? QIcon() : o.leadingIcon, _phase);
    // The leading widget is a real child, so it can't be drawn by the painter. Its place depends
    // on the text and the button's width, so it is set from the rect just computed, and it is
    // hidden while the spinner runs.
    if (o.leadingWidget) {
        o.leadingWidget->setGeometry(leading.toRect());
        o.leadingWidget->setVisible(!l.loading);
    }
}

void DVButtonV2::press()
{
    // The local copy keeps the handler alive during the call, even if the handler replaces itself
    // through setOnPressed(). A loading button stays enabled and keeps its colours; its taps are
    // dropped here.
    const DVButtonV2Options o = options();
    if (o.loading || !o.onPressed)
        return;
    o.onPressed();
}

// Type and size are overwritten in every case, the other fields only where the preset sets them.
// Anything the caller wants to differ from the preset must therefore be assigned after this call.
DVButtonV2Options applyButtonPreset(
    DVButtonV2Options b, const ButtonPresetStyle &preset, const AppTheme &theme)
{
    b.type = preset.type;
    b.size = preset.size;
    if (preset.radius)
        b.radius = preset.radius;
    if (preset.padding)
        b.padding = preset.padding;
    if (preset.label) {
        TextStyle label = theme.text(*preset.label);
        if (preset.labelColor)
            label.color = theme.color(*preset.labelColor);
        if (preset.labelWeight)
            label.weight = *preset.labelWeight;
        b.labelStyle = label;
    }
    // The opacity multiplies the theme colour's own alpha instead of replacing it: alpha 0.5 with
    // fillOpacity 0.2 asks for 0.1.
    if (preset.fill)
        b.bgColor = colorWithOpacity(
            theme.color(*preset.fill), theme.color(*preset.fill).alphaF() * preset.fillOpacity);
    if (preset.foreground)
        b.fgColor = theme.color(*preset.foreground);
    if (preset.border)
        b.borderColor = theme.color(*preset.border);
    return b;
}

namespace {
DVButtonV2 *make(DVButtonV2::Builder b)
{
    return new DVButtonV2(std::move(b));
}

DVButtonV2Options base(const QString &text, std::function<void()> onPressed)
{
    DVButtonV2Options b;
    b.text = text;
    b.onPressed = std::move(onPressed);
    return b;
}
} // namespace

DVButtonV2 *DVBtnV2::primary(const QString &text, std::function<void()> onPressed, PrimaryOptions o)
{
    // Everything is captured by value, because the builder runs for as long as the button lives,
    // long after this call has returned.
    return make([=](const AppTheme &theme) {
        DVButtonV2Options b
            = applyButtonPreset(base(text, onPressed), buttonPresetStyle(ButtonPreset::primary), theme);
        // Assigned without a test, so the preset's fill does not survive here.
        b.bgColor = o.bgColor;
        b.loading = o.loading;
        b.semanticsIdentifier = o.semanticsIdentifier;
        b.semanticsLabel = o.semanticsLabel;
        return b;
    });
}

DVButtonV2 *DVBtnV2::primaryOutline(const QString &text, std::function<void()> onPressed, OutlineOptions o)
{
    return make([=](const AppTheme &theme) {
        DVButtonV2Options b = applyButtonPreset(
            base(text, onPressed), buttonPresetStyle(ButtonPreset::primaryOutline), theme);
        b.loading = o.loading;
        b.semanticsIdentifier = o.semanticsIdentifier;
        b.semanticsLabel = o.semanticsLabel;
        return b;
    });
}

DVButtonV2 *DVBtnV2::primaryGreat(const QString &text, std::function<void()> onPressed, GreatOptions o)
{
    return make([=](const AppTheme &theme) {
        DVButtonV2Options b
            = applyButtonPreset(base(text, onPressed), buttonPresetStyle(ButtonPreset::primaryGreat), theme);
        // Radius, fill and gradient all replace the preset's values. With a gradient the look
        // drops the fill, so bgColor shows only when there is none.
        b.radius = o.borderRadius;
        b.bgColor = o.bgColor;
        b.bgGradient = o.bgGradient;
        b.loading = o.loading;
        b.semanticsIdentifier = o.semanticsIdentifier;
        b.semanticsLabel = o.semanticsLabel;
        return b;
    });
}

// Takes no loading option, but setLoading() still works, as it acts on top of the builder.
DVButtonV2 *DVBtnV2::secondaryTonal(const QString &text, std::function<void()> onPressed)
{
    return make([=](const AppTheme &theme) {
        return applyButtonPreset(
            base(text, onPressed), buttonPresetStyle(ButtonPreset::secondaryTonal), theme);
    });
}

// Only 28 and 33 are matched; any other number, 40 for example, gives h30.
DVButtonV2Size DVBtnV2::whiteSize(int size)
{
    return size == 28 ? DVButtonV2Size::h28 : size == 33 ? DVButtonV2Size::h33 : DVButtonV2Size::h30;
}

DVButtonV2 *DVBtnV2::secondaryWhite(const QString &text, std::function<void()> onPressed, WhiteOptions o)
{
    // The builder may run after the leading widget has been deleted. The guarded pointer then
    // reads as null, and the button falls back to the padding for a bare label.
    QPointer<QWidget> leadingWidget = o.leadingWidget;
    // Danger wins when both flags are set.
    const ButtonPreset preset = o.isDanger ? ButtonPreset::secondaryWhiteDanger
        : o.isPrime                        ? ButtonPreset::secondaryWhitePrime
                                           : ButtonPreset::secondaryWhite;
    return make([=](const AppTheme &theme) {
        DVButtonV2Options b = applyButtonPreset(base(text, onPressed), buttonPresetStyle(preset), theme);
        // The size comes from the options and replaces the one that the preset has just set.
        b.size = whiteSize(o.size);
        b.pill = o.pill;
        if (!o.pill)
            b.radius = KitStyles::kLargeButtonRadius;
        b.hasLabel = o.hasLabel;
        b.leadingIcon = o.leadingIcon;
        b.leadingWidget = leadingWidget;
        // isWidthBigger decides the side padding first; only without it does the presence of a
        // leading icon or widget matter. The vertical padding is 0, so the height comes from the
        // minimum height unless the font or the leading part is taller.
        const bool bare = o.leadingIcon.isNull() && !leadingWidget;
        const int h = o.isWidthBigger ? KitStyles::kWhitePaddingWide
            : bare                    ? KitStyles::kWhitePaddingBare
                                      : KitStyles::kWhitePaddingLeading;
        b.padding = QMargins(h, 0, h, 0);
        b.semanticsIdentifier = o.semanticsIdentifier;
        // The text alone is read out; a leading icon adds nothing.
        b.semanticsLabel = text;
        return b;
    });
}

// The loading value is fixed in the builder, so a later change has to go through setLoading().
DVButtonV2 *DVBtnV2::danger(const QString &text, std::function<void()> onPressed, bool loading)
{
    return make([=](const AppTheme &theme) {
        DVButtonV2Options b
            = applyButtonPreset(base(text, onPressed), buttonPresetStyle(ButtonPreset::danger), theme);
        b.loading = loading;
        return b;
    });
}

// The preset alone decides the look; only the text and the handler come from the caller, and an
// empty handler gives the disabled look.
DVButtonV2 *DVBtnV2::dialog(const QString &text, std::function<void()> onPressed)
{
    return make([=](const AppTheme &theme) {
        return applyButtonPreset(base(text, onPressed), buttonPresetStyle(ButtonPreset::dialog), theme);
    });
}
