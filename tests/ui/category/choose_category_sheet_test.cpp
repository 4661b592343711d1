#include "book/book_manager.h"
#include "category_host_fixture.h"
#include "core/functions.h"
#include "core/kv/kv_keys.h"
#include "support/presenter_fixture.h"
#include "ui/category/category_item.h"
#include "ui/category/choose/category_choose_model.h"
#include "ui/category/choose/choose_category_sheet_v2.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <tuple>

namespace {

class ChooseCategorySheetTest : public CategoryHostFixture {
protected:
    Json cat(qint64 id, qint64 book, qint64 parent = -1, const char *name = "餐饮") const
    {
        return categoryRow(uid, id, book, parent, name);
    }
    // Book 5: 1 with 2 and 3 under it, then 4.
    void seedBook5() { CategoryHostFixture::seedBook5({ "餐饮", "早餐", "午餐", "交通" }); }
    void putBook(qint64 id, const char *name, int members = 1)
    {
        putRow(QStringLiteral("user_book2"),
            Json { { "bookid", id }, { "userid", toStd(uid) }, { "name", name }, { "visible", 1 },
                { "membercount", members }, { "config", "null" } });
    }

    template<typename Sheet> Sheet *show(Sheet *sheet)
    {
        sheet->setParent(host.get());
        sheet->setGeometry(host->rect());
        sheet->show();
        pumpUntil([&] { return !sheet->loading(); }, 2000);
        EXPECT_FALSE(sheet->loading());
        return sheet;
    }

    static QList<qint64> ids(CategoryChooseListView *list)
    {
        QList<qint64> out;
        for (const Category &c : list->categoryModel()->categories())
            out << *c.id;
        return out;
    }

    static void click(CategoryChooseListView *list, int row)
    {
        const QRect r = list->visualRect(list->categoryModel()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The general chooser paints its rows in the list sheet's view.
    static QList<qint64> ids(ChooseCategorySheetWidget *sheet) { return sheet->rowIds(); }
    static void click(ChooseCategorySheetWidget *sheet, int row)
    {
        QTest::mouseClick(sheet->listView()->viewport(), Qt::LeftButton, {}, sheet->rowRect(row).center());
    }

    QList<qint64> picked;
    QList<qint64> pickedBooks;
    ChooseCategorySheetWidget::OnSelect onSelect = [this](const Category &c, const std::optional<Book> &b) {
        picked << *c.id;
        pickedBooks << (b ? b->bookId : -100);
    };
};

TEST_F(ChooseCategorySheetTest, DepthTwoListsSubcategoriesUnderTheirRootAndPicksByClickOrKey)
{
    seedBook5();
    auto *sheet = show(new ChooseCategorySheetWidget(QStringLiteral("t"), 5, 2, 0, onSelect));
    EXPECT_EQ(ids(sheet), (QList<qint64> { 1, 2, 3, 4 }));
    EXPECT_EQ(categoryChooseRowIndent(sheet->items().at(1)), 60);
    EXPECT_EQ(categoryChooseRowIndent(sheet->items().at(3)), 16);
    EXPECT_TRUE(server.requestsTo("/category/listv2").isEmpty());

    click(sheet, 2);
    EXPECT_EQ(picked, QList<qint64> { 3 });
    ListSheetView *list = sheet->listView();
    list->setFocus();
    list->setCurrentIndex(list->listModel()->index(0));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(picked, (QList<qint64> { 3, 2 }));
}

TEST_F(ChooseCategorySheetTest, DepthOneListsRootsAndLeavesOutExcludedIds)
{
    seedBook5();
    auto *roots
        = show(new ChooseCategorySheetWidget(QStringLiteral("t"), 5, 1, 0, onSelect, { { 4 }, false }));
    EXPECT_EQ(ids(roots), QList<qint64> { 1 });
    // An excluded root keeps its subcategories at depth 2.
    auto *deep
        = show(new ChooseCategorySheetWidget(QStringLiteral("t"), 5, 2, 0, onSelect, { { 1 }, false }));
    EXPECT_EQ(ids(deep), (QList<qint64> { 2, 3, 4 }));
}

TEST_F(ChooseCategorySheetTest, ASharedBookIsFetchedEveryTimeAndAFailureKeepsTheLocalList)
{
    seedBook5();
    putBook(5, "家庭", 2);
    peer->putItem(uid, "categories", cat(9, 5, -1, "房租"));
    auto *sheet = show(new ChooseCategorySheetWidget(QStringLiteral("t"), 5, 2, 0, onSelect));
    EXPECT_EQ(server.requestsTo("/category/listv2").size(), 1);
    EXPECT_EQ(ids(sheet), QList<qint64> { 9 });

    peer->failNext("category/listv2", ApiFault::EmptyMessage);
    auto *again = show(new ChooseCategorySheetWidget(QStringLiteral("t"), 5, 2, 0, onSelect));
    EXPECT_EQ(server.requestsTo("/category/listv2").size(), 2);
    EXPECT_EQ(ids(again), QList<qint64> { 9 });
    EXPECT_FALSE(again->emptyPlaceHolder()->isVisible());
}

TEST_F(ChooseCategorySheetTest, AnEmptyBookIsFetchedAndShowsThePlaceholder)
{
    auto *sheet = show(new ChooseCategorySheetWidget(QStringLiteral("t"), 7, 2, 0, onSelect));
    EXPECT_EQ(server.requestsTo("/category/listv2").size(), 1);
    EXPECT_TRUE(sheet->emptyPlaceHolder()->isVisible());
}

TEST_F(ChooseCategorySheetTest, TheBookSwitchShowsTheBookAndReportsTheOneSwitchedTo)
{
    seedBook5();
    putBook(5, "日常");
    putBook(6, "旅行");
    for (const Json &c : { cat(11, 6, -1, "机票") })
        putRow(QStringLiteral("category"), c);
    recordExpire(KVKeys::getCategoryRefreshTime(6, 0));
    BookManager::instance().switchBook(
        Book::fromJson(rowsOf(QStringLiteral("user_book2"), "bookid=5")[0]).value(), false);

    auto *sheet = show(new ChooseCategorySheetWidget(QStringLiteral("t"), 5, 2, 0, onSelect, { {}, true }));
    ASSERT_NE(sheet->bookAction(), nullptr);
    EXPECT_EQ(sheet->bookAction()->text(), QStringLiteral("日常"));
    sheet->onBookPicked(Book::fromJson(rowsOf(QStringLiteral("user_book2"), "bookid=6")[0]).value());
    pumpUntil([&] { return !sheet->loading(); }, 1000);
    EXPECT_EQ(sheet->bookAction()->text(), QStringLiteral("旅行"));
    EXPECT_EQ(ids(sheet), QList<qint64> { 11 });
    click(sheet, 0);
    EXPECT_EQ(pickedBooks, QList<qint64> { 6 });

    auto *fallback
        = show(new ChooseCategorySheetWidget(QStringLiteral("t"), -1, 2, 0, onSelect, { {}, true }));
    EXPECT_EQ(fallback->bookAction()->text(), Book::newDefaultBook().name.value_or(QString()));
}

TEST_F(ChooseCategorySheetTest, TheBookSwitchOpensTheAppsBookChooserAndShowsThePickedBook)
{
    seedBook5();
    putBook(5, "日常");
    putBook(6, "旅行");
    putRow(QStringLiteral("category"), cat(11, 6, -1, "机票"));
    recordExpire(KVKeys::getCategoryRefreshTime(6, 0));
    recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kVisible));
    BookManager::instance().switchBook(
        Book::fromJson(rowsOf(QStringLiteral("user_book2"), "bookid=5")[0]).value(), false);
    NamedRoutes::resetForTest();
    registerAppRoutes();

    auto *nav = new Navigator(host.get());
    nav->setGeometry(host->rect());
    auto *sheet = new ChooseCategorySheetWidget(QStringLiteral("t"), 5, 2, 0, onSelect, { {}, true });
    nav->pushPage(sheet, "/");
    nav->show();
    pumpUntil([&] { return !sheet->loading(); }, 2000);

    QTest::mouseClick(sheet->bookAction(), Qt::LeftButton);
    pumpEvents(5);
    ASSERT_EQ(nav->depth(), 2);
    auto *books = dynamic_cast<ChooseBookSheetV2 *>(nav->top()->content());
    ASSERT_NE(books, nullptr);
    nav->top()->setProgress(1);
    pumpUntil([&] { return !books->loading(); }, 2000);
    EXPECT_EQ(books->selectedIds(), QSet<qint64> { 5 });
    const auto row = std::find_if(books->items().begin(), books->items().end(), [](const Book &b) {
        return b.bookId == 6;
    }) - books->items().begin();
    ASSERT_LT(row, books->items().size());
    ListSheetView *list = books->listView();
    list->setFocus();
    list->setCurrentIndex(list->listModel()->index(int(row)));
    QTest::keyClick(list, Qt::Key_Return);

    for (int i = 0; i < 200 && (nav->depth() > 1 || sheet->bookAction()->text() != QStringLiteral("旅行"));
         ++i)
        pumpEvents(10);
    pumpUntil([&] { return !sheet->loading(); }, 2000);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(sheet->bookAction()->text(), QStringLiteral("旅行"));
    EXPECT_EQ(ids(sheet), QList<qint64> { 11 });
    click(sheet, 0);
    EXPECT_EQ(pickedBooks, QList<qint64> { 6 });
    NamedRoutes::resetForTest();
}

TEST_F(ChooseCategorySheetTest, TheLighterChooserReadsOnlyTheLocalRows)
{
    seedBook5();
    advanceMs(86400001); // due, but this chooser never asks
    QList<qint64> chosen;
    auto *sheet = new ChooseCategorySheetV2(
        QStringLiteral("t"), 5, 2, 0, [&](const Category &c) { chosen << *c.id; });
    EXPECT_TRUE(sheet->loading());
    show(sheet);
    EXPECT_EQ(ids(sheet->list()), (QList<qint64> { 1, 2, 3, 4 }));
    click(sheet->list(), 3);
    EXPECT_EQ(chosen, QList<qint64> { 4 });
    EXPECT_TRUE(server.requestsTo("/category/listv2").isEmpty());
}

// A book whose categories were never downloaded here (a new or newly joined
// book not yet opened on the home): the chooser asks the server for them
// rather than offering nothing.
TEST_F(ChooseCategorySheetTest, TheLighterChooserDownloadsABookWithoutLocalRows)
{
    seedBook5();
    for (const auto &[id, parent, name] :
        { std::tuple { 21, -1, "餐饮" }, { 22, 21, "早餐" }, { 23, -1, "交通" } })
        peer->putItem(uid, "categories",
            Json { { "id", id }, { "name", name }, { "type", 0 }, { "sort", id }, { "icon", "food" },
                { "userid", toStd(uid) }, { "parentid", parent }, { "editable", 1 },
                { "level", parent > 0 ? 2 : 1 }, { "bookid", 8 } });
    auto *sheet = new ChooseCategorySheetV2(QStringLiteral("t"), 8, 2, 0, [](const Category &) {});
    show(sheet);
    EXPECT_EQ(server.requestsTo("/category/listv2").size(), 1);
    EXPECT_EQ(ids(sheet->list()), (QList<qint64> { 21, 22, 23 }));
}

} // namespace
