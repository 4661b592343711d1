#pragma once

#include "common/records/category.h"
#include "ui/base/fitted_text.h"
#include "ui/theme/app_theme.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// How every screen draws a category: the round icon (first character as
// fallback), the grid item (icon above label), the row of the chooser
// sheets and the icon at the start of a bill row. Pure paint functions over
// looks resolved against one theme, so lists paint rows without a widget
// per row and tests run them on an image.

double getCategoryIconSize(); // 32
double getCategoryTextSize(); // 12
QColor getCategoryIconBgColor(const AppTheme &theme, bool selected, std::optional<QColor> selectedColor = {},
    std::optional<QColor> unselectedColor = {});
QColor getCategoryIconColor(const AppTheme &theme, bool selected);

struct CategoryIconOptions {
    double iconPercent = 0.6;
    std::optional<double> iconSize;
    bool isSelected = false;
    std::optional<QColor> selectedColor;
    std::optional<QColor> unselectedColor;
    std::optional<QColor> unselectedIconColor;
    bool withBg = true;
    bool withSub = false; // the subcategory badge at the bottom right
    double subIconOutset = 0;
    double subIconSizeFactor = 0.4;
};

// The round icon of `name` with the icon address `icon` (none or empty: the
// first character) in a size × size box at `topLeft`.
void paintCategoryIcon(QPainter &p, const QPointF &topLeft, const QString &name,
    const std::optional<QString> &icon, const CategoryIconOptions &options, const AppTheme &theme);

// The screen-reader identifier of a grid item at `position`.
QString categoryItemIdentifier(const Category &category, int position);

// A grid item: the icon above its label.
struct CategoryItemLook {
    QString label;
    std::optional<QString> icon;
    CategoryIconOptions iconOptions;
    double fontSize = 12;
    double labelGap = 2;
    double horizontalPadding = 0;
    bool elide = false; // one line, cut with an ellipsis
    QString identifier;
    QString a11yHint; // "has subcategories" when the badge shows
};
// The item of `category` at `position`; with `subCate` its label is "root-sub"
// and its icon the subcategory's (when it has one).
CategoryItemLook categoryItemForSelect(const Category &category, int position, bool selected,
    std::optional<QColor> selectedColor = {}, const std::optional<Category> &subCate = {});
QColor categoryItemLabelColor(const AppTheme &theme, bool selected, std::optional<QColor> selectedColor);
QSizeF categoryGridItemSize(const CategoryItemLook &look);
// The label of an eliding grid item as drawn on its one line of `width`: a
// long name first takes a smaller size, down to kCategoryLabelMinSize, and
// is cut only when it still does not fit.
inline constexpr int kCategoryLabelMinSize = 9;
FittedText categoryGridLabel(const CategoryItemLook &look, double width);
void paintCategoryGridItem(
    QPainter &p, const QRectF &rect, const CategoryItemLook &look, const AppTheme &theme);

// The row of the chooser sheets: roots at 16 from the left, subcategories
// under them at 60.
constexpr int kCategoryChooseRowHeight = 56;
double categoryChooseRowIndent(const Category &category);
void paintCategoryChooseRow(
    QPainter &p, const QRect &rect, const Category &category, const AppTheme &theme, bool focused = false);

// Columns of the subcategory grid of the management list.
int categorySubListColumns(QSizeF window);

// The icon of a bill row: bill types without a category of their own have
// fixed icons on the resource host; the others show their category's.
std::optional<QString> categoryIconAddressForBill(int billType, const std::optional<Category> &category);
void paintCategoryIconInBill(QPainter &p, const QPointF &topLeft, const std::optional<Category> &category,
    int billType, double size = 28);
