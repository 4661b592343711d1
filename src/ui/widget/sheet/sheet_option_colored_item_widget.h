#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <QIcon>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <optional>

struct SheetOptionColoredItemOptions {
    QIcon icon;
    QString title;
    std::optional<QString> subTitle; // an empty text counts as none
    QColor color; // accent of icon and texts, and the tint of the first-generation card
    std::function<void()> onTap;
    bool isLast = false;
    bool showArrow = false;
    std::optional<TextStyle> subTitleStyle;
    bool isV2 = false;
    QPointer<QWidget> leading; // replaces the icon box; the card takes it
    std::optional<QMargins> margin;
    std::optional<double> radius;
    double spacing = 4;
    QString semanticsIdentifier;
};

// Where the parts of a coloured option card go.
struct SheetOptionColoredLayout {
    QMargins margin;
    QRectF card;
    QRectF leading; // empty: none
    QRectF title;
    QRectF subTitle; // empty: single line
    QRectF arrow; // empty: none
    double radius = 12;
};

// A tappable card of a sheet: an icon or leading view, a title and an
// optional second line, tinted by an accent colour.
class SheetOptionColoredItemWidget : public DVTappable {
    Q_OBJECT
public:
    explicit SheetOptionColoredItemWidget(SheetOptionColoredItemOptions options, QWidget *parent = nullptr);

    const SheetOptionColoredItemOptions &options() const { return _o; }
    bool hasSubTitle() const { return _o.subTitle && !_o.subTitle->isEmpty(); }
    QMargins outerMargin() const;
    SheetOptionColoredLayout layoutFor(QSize size, const AppTheme &theme) const;
    TextStyle titleStyle(const AppTheme &theme) const;
    TextStyle subTitleStyle(const AppTheme &theme) const;
    QColor cardColor(const AppTheme &theme) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    SheetOptionColoredItemOptions _o;
};
