/*
 * Draws categories straight onto a QPainter and works out the colours, texts and sizes those
 * drawings need. categoryItemForSelect turns a Category into a CategoryItemLook, which
 * categoryGridItemSize measures and paintCategoryGridItem draws; both add up icon, gap and line
 * height in the same way, so a change to one has to be made in the other. Grid items and chooser
 * rows share paintCategoryIcon, while bill rows pick their own address and colour; both ways end
 * in paintCircleImage. The functions keep no state of their own between calls.
 */
#include "ui/category/category_item.h"

#include "common/records/bill.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/ui_base.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

double getCategoryIconSize()
{
    return 32.0;
}

double getCategoryTextSize()
{
    return 12.0;
}

QColor getCategoryIconBgColor(const AppTheme &theme, bool selected, std::optional<QColor> selectedColor,
    std::optional<QColor> unselectedColor)
{
    // A colour given by the caller wins over the theme, separately for the selected and the
    // unselected state.
    if (selected)
        return selectedColor.value_or(theme.color(ColorRole::Secondary));
    return unselectedColor.value_or(theme.color(ColorRole::SubtleBgV2));
}

QColor getCategoryIconColor(const AppTheme &theme, bool selected)
{
    if (selected)
        return theme.color(ColorRole::OnAccentV2);
    return theme.isDark() ? theme.text(TextRole::TitleMedium).color : theme.text(TextRole::BodySmall).color;
}

namespace {

// Three dots on a round ground: "this category has subcategories".
void paintMoreBadge(QPainter &p, const QRectF &box, const QColor &ground, const QColor &dots)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawEllipse(box);
    // Dots scale with the badge. At a width of 12.8 the radius is about 1.15 and the spacing about
    // 3.3, so the outer dots end about 4.5 from the centre, inside the radius of 6.4.
    const double r = box.width() * 0.09;
    const QPointF c = box.center();
    p.setBrush(dots);
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(c.x() + i * box.width() * 0.26, c.y()), r, r);
}

} // namespace

void paintCategoryIcon(QPainter &p, const QPointF &topLeft, const QString &name,
    const std::optional<QString> &icon, const CategoryIconOptions &o, const AppTheme &theme)
{
    const double size = o.iconSize.value_or(getCategoryIconSize());
    CircleImage circle;
    circle.background = o.withBg
        ? getCategoryIconBgColor(theme, o.isSelected, o.selectedColor, o.unselectedColor)
        : QColor(Qt::transparent);
    // unselectedIconColor has no effect on a selected icon, which takes the theme's on-accent
    // colour.
    circle.foreground = o.isSelected ? getCategoryIconColor(theme, true)
                                     : o.unselectedIconColor.value_or(getCategoryIconColor(theme, false));
    circle.imagePath = icon.value_or(QString());
    circle.size = size;
    circle.iconPercent = o.iconPercent;
    circle.placeHolder = getCategoryFirstChar(name);
    paintCircleImage(p, topLeft, circle);
    if (!o.withSub)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // With an icon of 32 and the factor 0.4 the badge is 12.8 wide and starts 19.2 right of and
    // below topLeft, so it ends flush with the icon's box. A positive outset pushes it out past
    // that corner.
    const double badge = size * o.subIconSizeFactor;
    const QRectF box(topLeft.x() + size - badge + o.subIconOutset,
        topLeft.y() + size - badge + o.subIconOutset, badge, badge);
    // Without a colour from the caller the dots use the hint colour, even when selected, where the
    // circle itself falls back to the secondary colour.
    const QColor tint = o.isSelected ? o.selectedColor.value_or(theme.color(ColorRole::Hint))
                                     : o.unselectedIconColor.value_or(theme.color(ColorRole::Hint));
    paintMoreBadge(p, box, theme.color(ColorRole::Card), tint);
    if (o.isSelected) {
        // The ring in the card colour keeps the badge apart from a selected circle.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(theme.color(ColorRole::Card), 1));
        // The radius is half a pixel larger than the badge's, so the 1 wide stroke lies just
        // outside it: from 6.4 to 7.4 for a 12.8 badge.
        p.drawEllipse(box.center(), badge / 2 + 0.5, badge / 2 + 0.5);
    }
    p.restore();
}

QString categoryItemIdentifier(const Category &category, int position)
{
    // The first item of each type gets a fixed identifier whatever its id is; the others are told
    // apart by id, with -1 when there is none.
    if (position == 0 && category.type == 0)
        return QStringLiteral("category_expense_default");
    if (position == 0 && category.type == 1)
        return QStringLiteral("category_income_default");
    return QStringLiteral("category_item_") + QString::number(category.id.value_or(-1));
}

CategoryItemLook categoryItemForSelect(const Category &category, int position, bool selected,
    std::optional<QColor> selectedColor, const std::optional<Category> &subCate)
{
    CategoryItemLook look;
    look.label = category.name.value_or(QString());
    look.icon = category.icon;
    if (subCate) {
        look.label += QLatin1Char('-') + subCate->name.value_or(QString());
        // A subcategory without an icon leaves the root's icon in place, although the label
        // already names both.
        if (subCate->icon && !subCate->icon->isEmpty())
            look.icon = subCate->icon;
    }
    look.iconOptions.isSelected = selected;
    look.iconOptions.selectedColor = selectedColor;
    // Depends on the root's own list, so the badge also shows when a subcategory is already
    // chosen.
    look.iconOptions.withSub = category.subList && !category.subList->isEmpty();
    look.identifier = categoryItemIdentifier(category, position);
    if (look.iconOptions.withSub)
        look.a11yHint = S::a11y_expand_sub_category();
    return look;
}

QColor categoryItemLabelColor(const AppTheme &theme, bool selected, std::optional<QColor> selectedColor)
{
    // Same choice as the selected ground in getCategoryIconBgColor, so label and circle match.
    if (selected)
        return selectedColor.value_or(theme.color(ColorRole::Secondary));
    return theme.text(TextRole::TitleMedium).color;
}

QSizeF categoryGridItemSize(const CategoryItemLook &look)
{
    const double icon = look.iconOptions.iconSize.value_or(getCategoryIconSize());
    const QFontMetricsF fm(TextStyle { look.fontSize, 400, {} }.font());
    // The wider of icon and label counts, plus padding on both sides: a label of 20 under an icon
    // of 32 with padding 4 gives 40.
    const double width = std::max(icon, fm.horizontalAdvance(look.label)) + 2 * look.horizontalPadding;
    return { width, icon + look.labelGap + fm.height() };
}

FittedText categoryGridLabel(const CategoryItemLook &look, double width)
{
    // Weight and size must equal those in categoryGridItemSize and paintCategoryGridItem, or the
    // text is fitted with other metrics than it is laid out with.
    const QFont font = TextStyle { look.fontSize, 400, {} }.font();
    if (!look.elide)
        return { font, look.label };
    // One line high: the cells of a grid keep one height.
    return fitText(font, look.label, QSize(int(width), QFontMetrics(font).height()), kCategoryLabelMinSize);
}

void paintCategoryGridItem(
    QPainter &p, const QRectF &rect, const CategoryItemLook &look, const AppTheme &theme)
{
    const double icon = look.iconOptions.iconSize.value_or(getCategoryIconSize());
    const TextStyle style { look.fontSize, 400,
        categoryItemLabelColor(theme, look.iconOptions.isSelected, look.iconOptions.selectedColor) };
    const QFontMetricsF fm(style.font());
    const double height = icon + look.labelGap + fm.height();
    // Centres icon, gap and label as one block. In a cell 60 high with a line height of 14 the
    // block is 32 + 2 + 14 = 48, so it starts 6 below the top.
    const double top = rect.top() + (rect.height() - height) / 2;
    paintCategoryIcon(
        p, QPointF(rect.center().x() - icon / 2, top), look.label, look.icon, look.iconOptions, theme);
    // The height comes from the full font size even when categoryGridLabel picks a smaller one, so
    // labels of neighbouring cells stay centred on the same line.
    const QRectF label(rect.left() + look.horizontalPadding, top + icon + look.labelGap,
        rect.width() - 2 * look.horizontalPadding, fm.height());
    const FittedText shown = categoryGridLabel(look, label.width());
    p.save();
    p.setFont(shown.font);
    p.setPen(style.color);
    p.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, shown.text);
    p.restore();
}

double categoryChooseRowIndent(const Category &category)
{
    // Both conditions must hold for a root. Any other category is indented by 16 + 32 + 12 = 60,
    // which puts its icon where the name of a root begins.
    const bool root = category.level == 1 && category.parentId == -1;
    return root ? 16 : 16 + 32 + 12;
}

void paintCategoryChooseRow(
    QPainter &p, const QRect &rect, const Category &category, const AppTheme &theme, bool focused)
{
    p.save();
    p.fillRect(rect, theme.color(ColorRole::Card));
    if (focused)
        p.fillRect(rect, theme.color(ColorRole::SelectedItemSoftBgV2));
    const double size = getCategoryIconSize();
    const double left = rect.left() + categoryChooseRowIndent(category);
    CategoryIconOptions icon;
    icon.iconSize = size;
    const QString name = category.name.value_or(QString());
    paintCategoryIcon(
        p, QPointF(left, rect.top() + (rect.height() - size) / 2), name, category.icon, icon, theme);
    const TextStyle text = theme.text(TextRole::BodyLarge);
    p.setFont(text.font());
    p.setPen(text.color);
    // Leaves 12 after the icon and 16 at the right edge. QRect::right() is left + width - 1, so a
    // root in a row 360 wide at x 0 has its label at 60 with a width of 359 - 60 - 16 = 283.
    const QRectF label(left + size + 12, rect.top(), rect.right() - (left + size + 12) - 16, rect.height());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(text.font()).elidedText(name, Qt::ElideRight, label.width()));
    // Drawn last, since the background fills would cover it.
    paintDivider(p, QRectF(rect), theme);
    p.restore();
}

int categorySubListColumns(QSizeF window)
{
    if (Responsive::isDesktop(window))
        return window.width() > 1440 ? 12 : 8;
    // Reached only by windows that are not desktop size. On desktop the wider grid starts above
    // 1440; exactly 1440 still gives 8 columns.
    if (Responsive::isTablet(window))
        return 6;
    return 5;
}

std::optional<QString> categoryIconAddressForBill(int billType, const std::optional<Category> &category)
{
    // Stays null for types without a fixed icon, which then fall through to the category.
    const char *resource = nullptr;
    switch (billType) {
    case Bill::Transfer:
        resource = "app/cate_default_transfer.svg";
        break;
    case Bill::CreditRepay:
    case Bill::DebtReceive:
    case Bill::DebtRepay:
        resource = "app/cate_default_creditpay.svg";
        break;
    case Bill::DebtBorrow:
        resource = "app/cate_default_debt.svg";
        break;
    case Bill::DebtLend:
        resource = "app/cate_default_loan.svg";
        break;
    case Bill::InterestExpense:
    case Bill::InterestIncome:
        resource = "app/cate_default_lixi.svg";
        break;
    case Bill::BaoxiaoPack:
        resource = "app/cate_default_baoxiaopack.svg";
        break;
    default:
        break;
    }
    // A fixed icon wins even when the bill carries a category.
    if (resource)
        return ServerHostConfig::getResUrl(QString::fromLatin1(resource));
    if (!category)
        return std::nullopt;
    return category->icon;
}

void paintCategoryIconInBill(
    QPainter &p, const QPointF &topLeft, const std::optional<Category> &category, int billType, double size)
{
    const QColor color = getBillColor(billType);
    QColor ground = color;
    // The icon has the full bill colour and its ground the same colour at 8 percent, so the two
    // always belong together.
    ground.setAlphaF(0.08);
    CircleImage circle;
    circle.background = ground;
    circle.foreground = color;
    // Without an address the path is empty. The placeholder is the first character of the
    // category's name, or is derived from an empty string when the bill has no category.
    circle.imagePath = categoryIconAddressForBill(billType, category).value_or(QString());
    circle.size = size;
    circle.placeHolder = getCategoryFirstChar(category ? category->name.value_or(QString()) : QString());
    paintCircleImage(p, topLeft, circle);
}
