#pragma once

#include "ui/theme/app_theme.h"
#include "ui/v2/components/dv_header_action_v2.h"
#include "ui/v2/styles/kit_styles.h"

#include <QIcon>
#include <QLinearGradient>
#include <QMargins>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QPainter;

int buttonV2MinHeight(DVButtonV2Size size);
double buttonV2DefaultRadius(DVButtonV2Size size);

struct DVButtonV2Options {
    DVButtonV2Type type = DVButtonV2Type::primary;
    DVButtonV2Size size = DVButtonV2Size::h40;
    // None disables the button.
    std::function<void()> onPressed;
    QString text;
    // The label text's own style; wins over the button's title-medium style.
    std::optional<TextStyle> labelStyle;
    bool pill = false;
    std::optional<QMargins> padding;
    QIcon leadingIcon;
    // Drawn before the label instead of the icon; the button takes it.
    QPointer<QWidget> leadingWidget;
    std::optional<double> radius;
    std::optional<QColor> bgColor;
    std::optional<QLinearGradient> bgGradient;
    std::optional<QColor> fgColor;
    std::optional<QColor> borderColor;
    bool hasLabel = true;
    std::optional<QString> semanticsIdentifier;
    std::optional<QString> semanticsLabel;
    bool loading = false;
};

// Everything the painter needs, resolved against one theme.
struct ButtonV2Look {
    QColor fill; // invalid: no fill
    QColor border; // invalid: no outline
    QColor foreground;
    std::optional<QLinearGradient> gradient;
    double radius = 8; // of the shape and of the gradient box
    bool pill = false; // the shape only; the gradient box keeps `radius`
    int minHeight = 42;
    QMargins padding { 12, 0, 12, 0 };
    TextStyle label;
    bool loading = false;
    QColor spinnerColor;
    bool enabled = true;
    double leadingSize = 0; // width of the leading icon or view, 0 for none
    double leadingGap = 0;
};

// The options with a preset's shape, label and colours read from `theme`.
DVButtonV2Options applyButtonPreset(
    DVButtonV2Options options, const ButtonPresetStyle &preset, const AppTheme &theme);

ButtonV2Look resolveButtonV2Look(const DVButtonV2Options &o, const AppTheme &theme);
// Preferred size of a button with that look and label.
QSizeF buttonV2ContentSize(const ButtonV2Look &look, const QString &text);
// Background, outline, icon, label and (while loading) the veil and spinner.
// Returns where the leading view belongs, so the widget can place it.
QRectF paintButtonV2(QPainter &p, const ButtonV2Look &look, const QRectF &rect, const QString &text,
    const QIcon &leadingIcon = {}, int spinnerPhase = 0);

// The one button of the second-generation design. Its options are built
// from the theme at every paint, so presets follow a theme switch.
class DVButtonV2 : public DVHeaderActionV2 {
    Q_OBJECT
public:
    using Builder = std::function<DVButtonV2Options(const AppTheme &)>;

    explicit DVButtonV2(DVButtonV2Options options, QWidget *parent = nullptr);
    explicit DVButtonV2(Builder builder, QWidget *parent = nullptr);

    // Filled primary button with a text label of the given size.
    static DVButtonV2 *label(const QString &text, std::function<void()> onPressed, DVButtonV2Size size,
        bool loading = false, std::optional<double> radius = std::nullopt,
        std::optional<QString> semanticsLabel = std::nullopt);

    DVButtonV2Options options() const;
    ButtonV2Look look() const;
    void setLoading(bool loading);
    void setOnPressed(std::function<void()> onPressed);
    bool isLoading() const { return options().loading; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void init();
    void applySemantics();
    void press();

    Builder _builder;
    std::optional<bool> _loading;
    std::optional<std::function<void()>> _onPressed;
    int _phase = 0;
    QTimer _spinner;
};

// The presets screens use.
struct DVBtnV2PrimaryOptions {
    std::optional<QColor> bgColor {};
    bool loading = false;
    std::optional<QString> semanticsIdentifier {};
    std::optional<QString> semanticsLabel {};
};
struct DVBtnV2OutlineOptions {
    bool loading = false;
    std::optional<QString> semanticsIdentifier;
    std::optional<QString> semanticsLabel;
};
struct DVBtnV2GreatOptions {
    std::optional<QColor> bgColor;
    std::optional<QLinearGradient> bgGradient;
    double borderRadius = 12;
    bool loading = false;
    std::optional<QString> semanticsIdentifier;
    std::optional<QString> semanticsLabel;
};
struct DVBtnV2WhiteOptions {
    bool hasLabel = true;
    bool isDanger = false;
    bool isPrime = false;
    bool isWidthBigger = false;
    QIcon leadingIcon;
    QWidget *leadingWidget = nullptr;
    bool pill = true;
    std::optional<QString> semanticsIdentifier;
    int size = 30;
};

class DVBtnV2 {
public:
    using PrimaryOptions = DVBtnV2PrimaryOptions;
    using OutlineOptions = DVBtnV2OutlineOptions;
    using GreatOptions = DVBtnV2GreatOptions;
    using WhiteOptions = DVBtnV2WhiteOptions;

    static DVButtonV2 *primary(const QString &text, std::function<void()> onPressed, PrimaryOptions o = {});
    static DVButtonV2 *primaryOutline(
        const QString &text, std::function<void()> onPressed, OutlineOptions o = {});
    static DVButtonV2 *primaryGreat(
        const QString &text, std::function<void()> onPressed, GreatOptions o = {});
    static DVButtonV2 *secondaryTonal(const QString &text, std::function<void()> onPressed);
    static DVButtonV2 *secondaryWhite(
        const QString &text, std::function<void()> onPressed, WhiteOptions o = {});
    static DVButtonV2 *danger(const QString &text, std::function<void()> onPressed, bool loading = false);
    static DVButtonV2 *dialog(const QString &text, std::function<void()> onPressed);

    // 28 gives h28, 33 gives h33, anything else h30.
    static DVButtonV2Size whiteSize(int size);
};
