#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;

struct DVAppBarOptions {
    QPointer<QWidget> leading;
    // When set, the start is a close button (an empty icon draws the kit's cross); wins over `leading`.
    std::optional<QIcon> closeIcon;
    // A back button at the start when the page can be left.
    bool automaticallyImplyLeading = true;
    std::optional<QString> title;
    // A custom title; the bar takes it.
    QPointer<QWidget> titleWidget;
    std::optional<double> leadingWidth;
    QList<QWidget *> actions;
    std::optional<QColor> backgroundColor; // none: cardBgColorV2
    std::optional<QColor> iconColor; // none: primaryTextColorV2
    bool withDivider = true;
    std::optional<double> toolbarHeight; // none: 56
    bool centerTitle = false;
    // A tap on the bar scrolls `scrollArea` to the top, then runs onTap.
    bool tapScrollToTop = false;
    std::function<void()> onTap;
    // Under the bar, in place of the divider; its preferred height adds to the bar's.
    QPointer<QWidget> bottom;
    std::optional<double> titleSpacing;
    // The page's primary scroll view.
    QPointer<QAbstractScrollArea> scrollArea;
};

struct SimpleBarActionOptions {
    bool highLight = false;
    QIcon icon;
    QString iconAsset; // a packaged image, 24 × 24
    std::optional<QColor> iconColor;
    std::optional<QString> semanticsLabel;
    QString svgAsset; // a packaged vector image, svgSize × svgSize
    double svgSize = 28;
    std::optional<QString> title;
    std::optional<TextStyle> titleTextStyle;
    std::optional<QString> tooltips;
    QString semanticsIdentifier;
};

// What an app-bar action shows.
enum class BarActionKind { Icon, IconAsset, SvgAsset, Text };

// One action of an app bar: an icon button or a text button.
class DVAppBarAction : public DVTappable {
public:
    DVAppBarAction(std::function<void()> onTap, SimpleBarActionOptions options, QWidget *parent = nullptr);

    BarActionKind kind() const { return _kind; }
    // The spoken label: semanticsLabel, else tooltips, else title.
    QString label() const { return _label; }
    // A label counts when it is not blank.
    bool hasLabel() const { return !_label.trimmed().isEmpty(); }
    TextStyle textStyle(const AppTheme &theme) const;
    QColor iconTint(const AppTheme &theme) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SimpleBarActionOptions _o;
    BarActionKind _kind;
    QString _label;
};

// The top bar of almost every page: a back or close button, the title, the
// actions at the end and a thin divider under it in light themes.
class DVAppBar : public QWidget {
public:
    static constexpr double kDefaultHeight = 56;
    static constexpr double kLeadingWidth = 44;
    static constexpr double kTitleSpacingAlone = 20;

    explicit DVAppBar(DVAppBarOptions options, QWidget *parent = nullptr);

    // The bar a page puts at its top: wrapped in a DVClickableAppBar when a tap
    // on it does something, else the bar itself.
    static QWidget *build(DVAppBarOptions options, QWidget *parent = nullptr);
    static DVAppBarAction *buildSimpleBarAction(
        std::function<void()> onTap, SimpleBarActionOptions options = {}, QWidget *parent = nullptr);
    // The handler a tap on the bar runs, or none.
    static std::function<void()> tapHandler(const DVAppBarOptions &options);

    const DVAppBarOptions &options() const { return _o; }
    // Toolbar height plus the bottom view's; the automatic divider is not counted.
    double preferredHeight() const;
    // Whether the page this bar sits on can be left.
    bool canLeave() const;
    // What stands at the start right now (close, leading or back button), or none.
    QWidget *leadingView() const;
    double leadingAreaWidth() const;
    double effectiveTitleSpacing() const;
    bool drawsDivider() const;
    QRect titleRect() const;
    static TextStyle titleStyle(const AppTheme &theme);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void updateLeading();
    void layoutBar();
    double toolbarHeight() const;

    DVAppBarOptions _o;
    QPointer<QWidget> _close;
    QPointer<QWidget> _back;
    QWidget *_titleView = nullptr;
};

// The thin line under a bar: full width, 0.5 high, in the divider colour.
class AppBarBottomLine : public QWidget {
public:
    explicit AppBarBottomLine(QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 0, 1 }; }
    static double lineHeight() { return 0.5; }

protected:
    void paintEvent(QPaintEvent *) override;
};
QWidget *buildAppBarBottomLine(QWidget *parent = nullptr);

struct BuildAppBarOptions {
    QList<QWidget *> actions;
    std::optional<QColor> backgroundColor;
    bool centerTitle = false;
    QPointer<QWidget> leading;
    std::function<void()> onTap;
    bool tapScrollToTop = false;
    QPointer<QWidget> titleWidget;
    bool withDivider = true;
    QPointer<QAbstractScrollArea> scrollArea;
};
// The page bar from a title with these settings and the others at their defaults.
QWidget *buildAppBar(const QString &title, BuildAppBarOptions options = {}, QWidget *parent = nullptr);
