/*
 * Checks the grid of subcategories and the manage row that holds it, each shown as a page of a
 * small navigator. Taps come back through callbacks, which the tests collect as ids to compare.
 * The add cell is the exception: it reports nothing and opens the create page by its route, which
 * is why a navigator is needed at all.
 */
#include "support/await.h"
#include "ui/category/category_manage_item.h"

#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// An expense category held in memory, without an icon; a parent above 0 makes it level 2, anything
// else a root of level 1.
Category categoryOf(qint64 id, const char *name, qint64 parent = -1)
{
    Category c(0);
    c.id = id;
    c.name = QString::fromUtf8(name);
    c.parentId = parent;
    c.level = parent > 0 ? 2 : 1;
    return c;
}

// A root with three subcategories, on a window with a navigator.
class CategoryManageItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme is shared by the whole process, so it is set here instead of relying on what
        // an earlier test left.
        ThemeState::instance().setThemeId(kThemeIdLight);
        root = categoryOf(1, "Food");
        root.subList = QList<Category> { categoryOf(11, "Breakfast", 1), categoryOf(12, "Lunch", 1),
            categoryOf(13, "Dinner", 1) };
        host = std::make_unique<QWidget>();
        host->resize(420, 640);
        nav = new Navigator(host.get());
        nav->setGeometry(host->rect());
        // An empty first page, so the widgets under test are pushed on top of something, as in the
        // app.
        nav->pushPage(new QWidget(), "/");
        host->show();
    }
    void TearDown() override
    {
        // The named routes outlive the window, so they are reset for the next test.
        NamedRoutes::resetForTest();
        host.reset();
    }
    // Shows `w` as the navigator's page.
    template<typename W> W *page(W *w)
    {
        nav->pushPage(w, "manage");
        QCoreApplication::processEvents();
        return w;
    }

    Category root;
    std::unique_ptr<QWidget> host;
    // The navigator is a child of `host` and dies with it; the QPointer then turns null by itself.
    QPointer<Navigator> nav;
    // One pair for each reported tap: the root's id, then the subcategory's.
    QList<QPair<qint64, qint64>> subs;
    CategorySubListWidget::OnSub onSub
        = [this](const Category &r, const Category &s) { subs << qMakePair(*r.id, *s.id); };
};

TEST_F(CategoryManageItemTest, TheSubGridEndsWithAddSubcategoryAndTapsByClicksAndKeys)
{
    auto *grid = page(new CategorySubListWidget(root, onSub));
    // Three subcategories and the add cell, which takes index 3.
    ASSERT_EQ(grid->cellCount(), 4);
    EXPECT_TRUE(grid->isAddCell(3));
    EXPECT_FALSE(grid->isAddCell(2));
    EXPECT_EQ(grid->columns(), 5) << "a narrow window";
    // The width passed in does not change the column count: at 100 as at 420 there are five
    // columns, so the height stays that of one row.
    EXPECT_EQ(grid->heightForWidth(420), grid->heightForWidth(100)) << "four cells fit one row of five";

    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1).center());
    EXPECT_EQ(subs, (QList<QPair<qint64, qint64>> { { 1, 12 } }));
    grid->setFocus();
    // The keys go on from the cell clicked last: Right moves from index 1 to 2, which is "Dinner"
    // with id 13.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(subs.last(), qMakePair(qint64(1), qint64(13)));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right); // stays on the last cell
    // Two steps from index 2 would lead to 4; the position stops at 3, the add cell.
    EXPECT_EQ(grid->current(), 3);

    // The add cell opens the create page under the root.
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(pumpUntil([&] { return nav->top() && nav->top()->name() == "CategorySubmitPage"; }))
        << (nav->top() ? nav->top()->name().toStdString() : std::string());
    // Still the click and the Return from above: the add cell does not go through onSub.
    EXPECT_EQ(subs.size(), 2);
}

TEST_F(CategoryManageItemTest, TheManageRowReportsTapsAndOptionsAndShowsItsGridOnlyExpanded)
{
    QList<qint64> taps;
    QList<qint64> options;
    auto onTap = [&taps](const Category &c) { taps << *c.id; };
    auto onOption = [&options](const Category &c) { options << *c.id; };
    // Built without a parent, since page() hands the widget to the navigator.
    auto *open = static_cast<CategoryManageItemWidget *>(
        buildCategoryItemForManage(nullptr, root, true, onTap, onOption, onSub));
    page(open);
    ASSERT_NE(open->subList(), nullptr);
    EXPECT_EQ(open->subList()->cellCount(), 4);
    EXPECT_FALSE(open->chevron()->style().isRight) << "expanded: the chevron points down";
    EXPECT_EQ(open->objectName(), "category_manage_item_1");

    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(taps, QList<qint64> { 1 });
    QTest::mouseClick(open->moreButton(), Qt::LeftButton);
    EXPECT_EQ(options, QList<qint64> { 1 });
    EXPECT_EQ(taps.size(), 1) << "the more button is not a tap on the row";
    // A click inside the grid is reported as a subcategory, with the root's id in front: 1 and
    // then 11.
    QTest::mouseClick(open->subList(), Qt::LeftButton, {}, open->subList()->cellRect(0).center());
    EXPECT_EQ(subs, (QList<QPair<qint64, qint64>> { { 1, 11 } }));

    Category plain = categoryOf(2, "Transport");
    auto *closed = static_cast<CategoryManageItemWidget *>(
        buildCategoryItemForManage(nullptr, plain, false, onTap, onOption, onSub));
    page(closed);
    // A collapsed row has no grid at all, not a hidden one, so callers must check for null.
    EXPECT_EQ(closed->subList(), nullptr);
    EXPECT_TRUE(closed->chevron()->style().isRight);
    closed->setFocus();
    QTest::keyClick(closed, Qt::Key_Return);
    // Return on the focused row counts as a tap, just as a click does.
    EXPECT_EQ(taps.last(), 2);
}

} // namespace
