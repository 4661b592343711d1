/*
 * Checks the functions that turn a category into what a cell or row shows: its fitted label,
 * identifier, icon, indent and column count, and the icon as painted. Categories are built in
 * memory with make() and the results compared directly, so no database, server or window takes
 * part. Only the painting test changes shared state: it sets the app's theme first, because the
 * colours it compares come from the current theme.
 */
#include "common/records/bill.h"
#include "core/config/server_host_config.h"
#include "ui/category/category_item.h"
#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The default parent of -1 makes a root: the level becomes 2 only for a parent above 0. Without an
// icon argument c.icon is not assigned at all, and the fallback to the root's icon is tested with
// such a category.
Category make(qint64 id, int type, qint64 parent = -1, const char *name = "餐饮", const char *icon = nullptr)
{
    Category c(type);
    c.id = id;
    c.name = QString::fromUtf8(name);
    c.parentId = parent;
    c.level = parent > 0 ? 2 : 1;
    if (icon)
        c.icon = QString::fromUtf8(icon);
    return c;
}

// A grid cell of a narrow window: long English names shrink to fit whole
// before any is cut, and none is drawn below the smallest size.
TEST(CategoryItem, LongGridLabelsShrinkBeforeTheyAreCut)
{
    const double width = 76;
    struct Case {
        const char *label;
        bool whole;
    };
    const Case cases[] = {
        { "餐饮", true },
        { "Entertainment", true },
        { "Communication", true },
        { "Travel and holidays abroad", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CategoryItemLook look;
        look.label = QString::fromUtf8(c.label);
        look.elide = true;
        const FittedText shown = categoryGridLabel(look, width);
        EXPECT_GE(shown.font.pixelSize(), kCategoryLabelMinSize);
        // Measured with the font that was returned, so a label that shrank is judged at its final
        // size.
        EXPECT_LE(QFontMetricsF(shown.font).horizontalAdvance(shown.text), width);
        if (c.whole) {
            EXPECT_EQ(shown.text, look.label);
        } else {
            // U+2026 is the ellipsis. A cut label must also be at the smallest size, which shows
            // that shrinking was used up before any text was dropped.
            EXPECT_TRUE(shown.text.endsWith(QChar(0x2026))) << shown.text.toStdString();
            EXPECT_EQ(shown.font.pixelSize(), kCategoryLabelMinSize);
        }
    }
    // A short name keeps the grid's size.
    CategoryItemLook shortName;
    shortName.label = QStringLiteral("Food");
    shortName.elide = true;
    EXPECT_EQ(categoryGridLabel(shortName, width).font.pixelSize(), 12);
}

TEST(CategoryItem, IdentifiersOfGridItems)
{
    struct Case {
        int type;
        int position;
        const char *id;
    };
    // Position 0 is named after the type and leaves id 7 out; a later position carries the id and
    // leaves the type out, so both types end in category_item_7.
    for (const Case c : { Case { 0, 0, "category_expense_default" }, Case { 1, 0, "category_income_default" },
             Case { 0, 1, "category_item_7" }, Case { 1, 3, "category_item_7" } }) {
        EXPECT_EQ(categoryItemIdentifier(make(7, c.type), c.position), QString::fromLatin1(c.id));
    }
}

TEST(CategoryItem, ASubcategoryChoiceNamesBothAndShowsItsIcon)
{
    Category root = make(1, 0, -1, "餐饮", "food");
    const CategoryItemLook plain = categoryItemForSelect(root, 2, false);
    EXPECT_FALSE(plain.iconOptions.withSub);
    EXPECT_TRUE(plain.a11yHint.isEmpty());

    root.subList = QList<Category> { make(2, 0, 1, "早餐", "egg") };
    // The chosen subcategory, id 2, supplies the icon and the second half of the label, but the
    // identifier stays that of the root, id 1.
    const CategoryItemLook withSub
        = categoryItemForSelect(root, 2, true, std::nullopt, root.subList->front());
    EXPECT_EQ(withSub.label, QStringLiteral("餐饮-早餐"));
    EXPECT_EQ(withSub.icon, QStringLiteral("egg"));
    EXPECT_TRUE(withSub.iconOptions.withSub);
    EXPECT_FALSE(withSub.a11yHint.isEmpty());
    EXPECT_EQ(withSub.identifier, QStringLiteral("category_item_1"));

    // A subcategory without an icon keeps the root's.
    const CategoryItemLook bare = categoryItemForSelect(root, 2, true, std::nullopt, make(3, 0, 1, "晚餐"));
    EXPECT_EQ(bare.icon, QStringLiteral("food"));
}

TEST(CategoryItem, ChooserRowsIndentSubcategoriesUnderTheirRoot)
{
    EXPECT_EQ(categoryChooseRowIndent(make(1, 0)), 16);
    EXPECT_EQ(categoryChooseRowIndent(make(2, 0, 1)), 60);
}

TEST(CategoryItem, SubcategoryGridColumnsFollowTheWindow)
{
    // The first two sizes stand on either side of a limit: a width of 1440 still gives 8 columns,
    // 1441 gives 12.
    EXPECT_EQ(categorySubListColumns(QSizeF(1440, 800)), 8);
    EXPECT_EQ(categorySubListColumns(QSizeF(1441, 800)), 12);
    EXPECT_EQ(categorySubListColumns(QSizeF(800, 800)), 6);
    EXPECT_EQ(categorySubListColumns(QSizeF(400, 800)), 5);
}

TEST(CategoryItem, BillTypesWithoutACategoryHaveFixedIcons)
{
    const Category food = make(1, 0, -1, "餐饮", "food");
    // A repayment gets its fixed icon even when a category with an icon of its own is passed
    // along.
    EXPECT_EQ(categoryIconAddressForBill(Bill::DebtRepay, food),
        ServerHostConfig::getResUrl(QStringLiteral("app/cate_default_creditpay.svg")));
    EXPECT_EQ(categoryIconAddressForBill(Bill::Transfer, std::nullopt),
        ServerHostConfig::getResUrl(QStringLiteral("app/cate_default_transfer.svg")));
    EXPECT_EQ(categoryIconAddressForBill(Bill::Spend, food), QStringLiteral("food"));
    // Spending without a category has no fixed icon to fall back on, so the result is empty.
    EXPECT_FALSE(categoryIconAddressForBill(Bill::Spend, std::nullopt).has_value());
}

TEST(CategoryItem, AnIconlessCategoryShowsItsFirstCharacter)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    const AppTheme &theme = currentTheme();
    // Paints one icon on a transparent image of its own, so whole images can be compared and
    // differ only by what the name changed.
    auto render = [&](const QString &name) {
        QImage img(40, 40, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintCategoryIcon(p, QPointF(4, 4), name, std::nullopt, {}, theme);
        return img;
    };
    const QImage a = render(QStringLiteral("餐饮"));
    const QImage b = render(QStringLiteral("交通"));
    const QImage none = render(QString());
    EXPECT_NE(a, b);
    // An empty name leaves no character to draw, so this difference shows that the character
    // itself is painted and not just the ground.
    EXPECT_NE(a, none);
    // The circle's ground is the unselected background.
    EXPECT_EQ(QColor(a.pixel(8, 20)).rgb(), getCategoryIconBgColor(theme, false).rgb());
}

} // namespace
