#pragma once

#include "ui/theme/app_theme.h"

#include <QCoro/QCoroTask>
#include <QLinearGradient>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QPainter;
class QPainterPath;
class QWidget;

// Corner radii of a rounded rectangle.
struct CornerRadii {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
    bool operator==(const CornerRadii &) const = default;
};

CornerRadii buildRoundCorner(bool onlyBottom = false, bool onlyTop = false, double size = 8);
QPainterPath roundedPath(const QRectF &rect, const CornerRadii &radii);

// A filled card background: a gradient wins over the colour.
struct CardBg {
    QColor color;
    std::optional<QLinearGradient> gradient;
    CornerRadii radii;
};
struct CardBgOptions {
    std::optional<QColor> bgColor;
    double cornerSize = 8;
    std::optional<QLinearGradient> gradient;
    bool onlyBottom = false;
    bool onlyTop = false;
    bool supportRound = true;
};
CardBg buildCardBg(const AppTheme &theme, const CardBgOptions &options = {});
CardBg buildCardBgRoundTop(const AppTheme &theme, std::optional<QColor> bgColor = std::nullopt);
CardBg buildCardBgRoundBottom(const AppTheme &theme);
void paintCardBg(QPainter &p, const QRectF &rect, const CardBg &bg);

// Outline shapes of option rows.
struct OptionShape {
    CornerRadii radii;
    std::optional<QPen> side;
};
OptionShape buildOptionBg(double corner = 8);
OptionShape buildOptionBgTop(std::optional<QPen> side = std::nullopt);
OptionShape buildOptionBgBottom();
OptionShape buildOptionBgLeft();
OptionShape buildOptionBgRight();

// A divider line along the bottom (or top) edge of `rect`, in the theme's
// divider colour and the given width (the theme's thickness by default).
void paintDivider(QPainter &p, const QRectF &rect, const AppTheme &theme, bool bottomOrTop = true,
    std::optional<double> width = std::nullopt);

// Colour of an amount by bill type. `moneyColorFlag` on: expenses red and
// incomes green; off: the reverse.
QColor getBillColor(int billType, bool isDark, bool moneyColorFlag, const AppTheme &theme);
// The same with the user's switch and the active theme.
QColor getBillColor(int billType, bool isDark = false);
// Where the user's money-colour switch is read from (default on).
void setMoneyColorFlagSource(std::function<bool()> source);

bool isDarkTheme();

std::optional<QString> colorToHex(std::optional<QColor> color);
std::optional<QColor> hexToColor(std::optional<QString> text);

// Text styles; an invalid colour means "inherit from the surrounding text".
TextStyle buildMoneyBoldText(double textSize = 16);
TextStyle buildHintTextStyle(const AppTheme &theme, std::optional<QColor> color = std::nullopt,
    std::optional<double> fontSize = std::nullopt);
QLabel *buildSheetTitle(const QString &title, QWidget *parent = nullptr);

// The round category or account image.
struct CircleImage {
    QColor background;
    QString imagePath;
    QColor foreground;
    double size = 40;
    double iconPercent = 0.6;
    QString placeHolder;
    QIcon *iconData = nullptr;
};
void paintCircleImage(QPainter &p, const QPointF &topLeft, const CircleImage &image);

// Percentage bar: track in the hint colour at 15 %, bar of width w × value
// (value clamped to 0..1), both with corners of height / 2.
void paintLinearPercent(
    QPainter &p, const QRectF &rect, const QColor &color, double value, const AppTheme &theme);

// The floating add button; `onTooltipShown` runs whenever its tooltip shows.
QWidget *buildFabButton(std::function<void()> onPressed, std::function<void()> onTooltipShown,
    const QString &tooltip, QWidget *parent = nullptr);
// The right-pointing chevron of tappable rows at size 20, in the theme's hint colour.
QWidget *buildArrowIndicator(QWidget *parent = nullptr);

// The switch row's spoken label.
QString buildSemanticsSwitchText(const QString &text, bool on);

// Border colour of the sign-in text fields.
QColor accountInputBorderColor(const AppTheme &theme, bool isError, bool isFocus);

// Chart aspect ratio of the ui helpers: 3.0 desktop, 3.2 tablet or
// landscape, else 16/9.
double getChartRatio(QSizeF window);

// Animates a scroll area to its top over one second; nothing when it has no
// scroll bar yet.
void commonScrollToTop(QAbstractScrollArea *area);

struct SheetOptions {
    std::optional<QColor> backgroundColor;
    bool isFullHeight = false;
    bool roundCorner = true;
    bool showAsDialog = false;
    QString routeName;
};
// Shows `content` as a bottom sheet, or as a dialog on desktop widths or when
// asked; completes when it closes.
QCoro::Task<> showSheet(QWidget *from, QWidget *content, SheetOptions options = {});
