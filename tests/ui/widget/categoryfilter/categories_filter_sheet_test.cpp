/*
 * Tests choosing categories by tree, first as a bare set of ids and then through the sheet. SetUp
 * writes categories into the local table; open() starts a sheet for some books and waits until it
 * has loaded or failed. Taps and keys go through the list to its model, which holds the groups and
 * the selection. Confirm puts the chosen categories into `outcome`, which the test shares with the
 * sheet, so a test reads the model for the state while editing and `outcome` for what was
 * delivered.
 */
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/category/category_host_fixture.h"
#include "ui/navigator/nav_host.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/categoryfilter/categories_filter_sheet.h"
#include "ui/widget/categoryfilter/category_filter_list.h"

#include <QLabel>
#include <QTest>

#include <tuple>

namespace {

using State = CategoryGroupSelectionState;

// The parent is id 1 in every case; `chosen` is the set before the toggle.
TEST(CategoryTreeSelection, GroupStateAndGroupToggle)
{
    struct Case {
        const char *what;
        QList<qint64> chosen;
        QList<qint64> children;
        State state;
        QList<qint64> afterToggle;
    };
    // A group is checked only when the parent and all its children are chosen; every other mix is
    // indeterminate. A toggle clears a checked group and completes any other. Ids already chosen
    // keep their place and missing ones follow, parent first: { 3 } becomes { 3, 1, 2 }. Ids of
    // other groups, such as 9, are left alone.
    const QList<Case> cases {
        { "nothing chosen", {}, { 2, 3 }, State::unchecked, { 1, 2, 3 } },
        { "parent only", { 1 }, { 2, 3 }, State::indeterminate, { 1, 2, 3 } },
        { "all children without the parent", { 2, 3 }, { 2, 3 }, State::indeterminate, { 2, 3, 1 } },
        { "one child", { 3 }, { 2, 3 }, State::indeterminate, { 3, 1, 2 } },
        { "parent and all children", { 1, 2, 3 }, { 2, 3 }, State::checked, {} },
        { "childless parent chosen", { 1 }, {}, State::checked, {} },
        { "childless parent not chosen", { 9 }, {}, State::unchecked, { 9, 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CategoryTreeSelection s(c.chosen);
        EXPECT_EQ(s.groupState(1, c.children), c.state);
        s.toggleGroup(1, c.children);
        EXPECT_EQ(s.selectedIds(), c.afterToggle);
    }
    // A repeated id is kept once.
    CategoryTreeSelection s({ 4, 4, 5 });
    EXPECT_EQ(s.selectedIds(), (QList<qint64> { 4, 5 }));
    // An empty list is never "all selected", so a group without children can't appear as complete.
    EXPECT_FALSE(s.areAllSelected({}));
    // Removing 6, which was not chosen, does nothing; 5 goes and 4 stays.
    s.setSelected({ 5, 6 }, false);
    s.toggle(7);
    EXPECT_EQ(s.selectedIds(), (QList<qint64> { 4, 7 }));
    // Of 4, 5 and 7 only 4 and 7 are still chosen.
    EXPECT_EQ(s.selectedChildCount({ 4, 5, 7 }), 2);
}

class CategoriesFilterSheetTest : public NavHost<PresenterFixture> {
protected:
    // Set in the constructor, so both values are in place before the base SetUp runs.
    CategoriesFilterSheetTest()
    {
        hostSize = QSize(420, 700);
        appRoutes = false;
    }
    void SetUp() override
    {
        // This has to come first: the rows below are built with the fixture's `uid` and written to
        // its database.
        NavHost<PresenterFixture>::SetUp();
        // Book 5: 餐饮 (1) with 早餐 (2) and 午餐 (3), 交通 (4); income 工资 (8).
        // Book 6: 购物 (9) with 夜宵 (7). Ids are unique across books (the table's key).
        for (const Json &c :
            { cat(1, 5, -1, "餐饮"), cat(2, 5, 1, "早餐"), cat(3, 5, 1, "午餐"), cat(4, 5, -1, "交通"),
                cat(8, 5, -1, "工资", 1), cat(9, 6, -1, "购物"), cat(7, 6, 9, "夜宵") })
            putRow(QStringLiteral("category"), c);
    }
    // A parent of -1 marks a top category; type 0 is an expense and 1 an income.
    Json cat(qint64 id, qint64 book, qint64 parent, const char *name, int type = 0) const
    {
        return categoryRow(uid, id, book, parent, name, type);
    }
    static Book book(qint64 id)
    {
        Book b;
        b.bookId = id;
        return b;
    }
    // Categories with nothing but an id are enough to preselect rows in the sheet.
    static CategoriesFilter filterOf(QList<qint64> ids)
    {
        QList<Category> cats;
        for (qint64 id : ids) {
            Category c;
            c.id = id;
            cats << c;
        }
        return CategoriesFilter(cats);
    }
    // The sheet is placed straight on the host, without a route, so it stays usable after Confirm
    // and several can be open in one test. The host owns it.
    CategoriesFilterSheet *open(QList<Book> books, std::optional<CategoriesFilter> filter = std::nullopt)
    {
        auto *sheet = new CategoriesFilterSheet(std::move(books), std::move(filter), outcome, host.get());
        sheet->setGeometry(host->rect());
        sheet->show();
        // Waits for either end of the load, since a failed one must stop the wait too. After the
        // time limit the sheet is returned as it is, so tests check its state first.
        pumpUntil([&] { return !(sheet->loading() && !sheet->loadFailed()); }, 2000);
        return sheet;
    }
    // The row of a group (by parent id) or child (by id) in the list.
    static int rowOf(CategoryFilterTreeModel *m, qint64 id)
    {
        // Opening or closing a group moves the rows below it, so callers look the row up again
        // before each tap.
        for (int r = 0; r < m->rowCount(); ++r) {
            const auto kind = m->kindAt(r);
            const int g = m->index(r).data(CategoryFilterTreeModel::GroupRole).toInt();
            const int c = m->index(r).data(CategoryFilterTreeModel::ChildRole).toInt();
            // The kind is tested first: the child number is meaningful only on a child row and
            // must not be used as an index on others.
            if (kind == CategoryFilterTreeModel::RowKind::group && *m->groups()[g].parent.id == id)
                return r;
            if (kind == CategoryFilterTreeModel::RowKind::child && *m->groups()[g].children[c].id == id)
                return r;
        }
        // No such row in the list; tapRow() turns this into a test failure.
        return -1;
    }
    // Gives the first such row, so with one open group it is that group's.
    static int selectAllRow(CategoryFilterTreeModel *m)
    {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->kindAt(r) == CategoryFilterTreeModel::RowKind::selectAll)
                return r;
        return -1;
    }
    void tapRow(CategoriesFilterSheet *s, int row, bool onCheckbox = false)
    {
        ASSERT_GE(row, 0);
        auto *list = s->list();
        // A row outside the view has no point to click, so it is scrolled in before its position
        // is asked for.
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowPoint(row, onCheckbox));
    }
    static QList<qint64> resultIds(const CategoriesFilter &f)
    {
        QList<qint64> ids;
        for (const Category &c : f.categories)
            ids << *c.id;
        return ids;
    }
    void tapButton(CategoriesFilterSheet *s, const char *name)
    {
        auto *b = s->findChild<DVButtonV2 *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Starts as nullopt, so "never confirmed" can be told from "confirmed with nothing chosen",
    // which is a filter with an empty list.
    CategoriesFilterSheet::Outcome outcome = std::make_shared<std::optional<CategoriesFilter>>();
};

// Groups come book by book: 1, 4 and 8 from book 5, then 9 from book 6, each with its own
// children.
TEST_F(CategoriesFilterSheetTest, MergesTheBooksTreesInTheOrderMet)
{
    auto *s = open({ book(5), book(6) });
    ASSERT_FALSE(s->loading());
    const auto &groups = s->model()->groups();
    QList<qint64> parents;
    for (const auto &g : groups)
        parents << *g.parent.id;
    EXPECT_EQ(parents, (QList<qint64> { 1, 4, 8, 9 }));
    EXPECT_EQ(groups[0].childIds(), (QList<qint64> { 2, 3 }));
    EXPECT_EQ(groups[3].childIds(), (QList<qint64> { 7 }));
    // A book offered twice adds no second group.
    auto *twice = open({ book(5), book(5) });
    ASSERT_FALSE(twice->loading());
    // Still the three groups of book 5, not six.
    EXPECT_EQ(twice->model()->groups().size(), 3u);
}

// A book never opened here (made or joined since the last download) has no
// local rows: the sheet asks the server for its categories and lists them
// after those of the books it has; the books it has are not asked for.
TEST_F(CategoriesFilterSheetTest, ABookWithoutLocalRowsIsDownloaded)
{
    // These rows are put on the server's side only, so book 8 has none in the local table. 22 is a
    // child of 21, so three rows make two groups.
    for (const auto &[id, parent, name, type] :
        { std::tuple { 21, -1, "餐饮", 0 }, { 22, 21, "早餐", 0 }, { 23, -1, "工资", 1 } })
        peer->putItem(uid, "categories", cat(id, 8, parent, name, type));
    auto *s = open({ book(5), book(8) });
    ASSERT_FALSE(s->loading());
    ASSERT_FALSE(s->loadFailed());
    const auto &groups = s->model()->groups();
    QList<qint64> parents;
    for (const auto &g : groups)
        parents << *g.parent.id;
    EXPECT_EQ(parents, (QList<qint64> { 1, 4, 8, 21, 23 }));
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[3].childIds(), (QList<qint64> { 22 }));
    const auto asked = server.requestsTo("/category/listv2");
    // Needed beside the loop below, which would pass without checking anything if no request had
    // been made.
    EXPECT_FALSE(asked.isEmpty());
    for (const PeerRequest &r : asked)
        EXPECT_EQ(r.formField(QStringLiteral("bookid")), QStringLiteral("8"));
}

TEST_F(CategoriesFilterSheetTest, RowTapsExpandAndCheckBoxesChooseWholeGroups)
{
    auto *s = open({ book(5) });
    auto *m = s->model();
    // The row of a group with children only opens and closes it.
    tapRow(s, rowOf(m, 1));
    EXPECT_TRUE(m->isExpanded(0));
    EXPECT_TRUE(m->selection().selectedIds().isEmpty());
    // The full-width comma shows that the spoken text joins several parts and is more than the
    // bare name.
    EXPECT_TRUE(m->index(rowOf(m, 1)).data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("，")));
    // A child is chosen on its own; the group is then mixed.
    tapRow(s, rowOf(m, 2));
    EXPECT_EQ(m->selection().groupState(1, { 2, 3 }), State::indeterminate);
    // The check box of a mixed group chooses all of it, then clears it.
    tapRow(s, rowOf(m, 1), true);
    // Only 2 was chosen, so the toggle adds 1 and 3 and leaves the group full.
    EXPECT_EQ(m->selection().groupState(1, { 2, 3 }), State::checked);
    tapRow(s, rowOf(m, 1), true);
    EXPECT_TRUE(m->selection().selectedIds().isEmpty());
    // The check box changes the choice only; the group stays open.
    EXPECT_TRUE(m->isExpanded(0));
    // A childless group is toggled anywhere on its row.
    tapRow(s, rowOf(m, 4));
    EXPECT_TRUE(m->selection().contains(4));
    tapRow(s, rowOf(m, 4));
    EXPECT_FALSE(m->selection().contains(4));
    tapRow(s, rowOf(m, 1));
    EXPECT_FALSE(m->isExpanded(0));
}

// This row differs from the group's check box: it chooses 2 and 3 but not their parent 1.
TEST_F(CategoriesFilterSheetTest, SelectAllChoosesTheChildrenWithoutTheParent)
{
    auto *s = open({ book(5) });
    auto *m = s->model();
    // The group is opened first, so that its select-all row is there to tap.
    tapRow(s, rowOf(m, 1));
    tapRow(s, selectAllRow(m));
    EXPECT_EQ(m->selection().selectedIds(), (QList<qint64> { 2, 3 }));
    // With all children chosen the row's text turns into the opposite action.
    EXPECT_EQ(m->index(selectAllRow(m)).data().toString(), S::category_unselect_all_children());
    tapButton(s, "categories_filter_confirm");
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(resultIds(**outcome), (QList<qint64> { 2, 3 }));
    // The second tap takes the children out again. The outcome confirmed before is not looked at
    // any more.
    tapRow(s, selectAllRow(m));
    EXPECT_TRUE(m->selection().selectedIds().isEmpty());
}

TEST_F(CategoriesFilterSheetTest, KeysWorkTheCurrentRow)
{
    auto *s = open({ book(5) });
    auto *m = s->model();
    s->list()->setFocus();
    // The keys act on the current row, so the group has to be made current first. Return opens it
    // as a tap on the row does; Space works its check box.
    s->list()->setCurrentIndex(m->index(rowOf(m, 1)));
    QTest::keyClick(s->list(), Qt::Key_Return);
    EXPECT_TRUE(m->isExpanded(0));
    QTest::keyClick(s->list(), Qt::Key_Space);
    EXPECT_EQ(m->selection().groupState(1, { 2, 3 }), State::checked);
}

// The result is gathered from the loaded trees and not from the raw ids, so it can hold only
// categories that the sheet shows.
TEST_F(CategoriesFilterSheetTest, ConfirmWalksTheTreesAndDropsHiddenIds)
{
    // 99 belongs to a book no longer offered: kept while editing, dropped on Confirm.
    auto *s = open({ book(5) }, filterOf({ 99, 3, 4 }));
    auto *m = s->model();
    EXPECT_TRUE(m->selection().contains(99));
    tapButton(s, "categories_filter_confirm");
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(resultIds(**outcome), (QList<qint64> { 3, 4 }));
    // Reset clears the choice and keeps the sheet and its open groups.
    tapRow(s, rowOf(m, 1));
    tapButton(s, "categories_filter_reset");
    EXPECT_TRUE(m->selection().selectedIds().isEmpty());
    EXPECT_TRUE(m->isExpanded(0));
    tapButton(s, "categories_filter_confirm");
    // `outcome` is set again, now to a filter with an empty list: confirming an empty choice is a
    // real answer.
    EXPECT_TRUE(resultIds(**outcome).isEmpty());
}

TEST_F(CategoriesFilterSheetTest, AFailedReadEndsTheSpinnerWithAMessage)
{
    // With the table gone the sheet's read fails. The drop is awaited, so it is done before the
    // sheet starts to load.
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DROP TABLE category")); }));
    auto *s = open({ book(5) }, filterOf({ 2 }));
    ASSERT_TRUE(s->loadFailed());
    auto *message = s->findChild<QLabel *>(QStringLiteral("categories_filter_message"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), S::common_load_error());
    // Nothing can be confirmed from a tree that was never read.
    tapButton(s, "categories_filter_confirm");
    // The preselected id 2 must not be passed on either.
    EXPECT_FALSE(outcome->has_value());
}

TEST_F(CategoriesFilterSheetTest, ShowResolvesWithConfirmAndNothingWhenDismissed)
{
    // Here the sheet is opened as a route over the top page, so the result comes from the task and
    // not from the fixture's `outcome`.
    auto confirmed = CategoriesFilterSheet::show(nav->top(), { book(5) }, filterOf({ 4 }));
    CategoriesFilterSheet *s = nullptr;
    // The sheet appears only after events have run, so it is searched for in each round until it
    // has loaded. 200 rounds of 10 ms give it about two seconds.
    for (int i = 0; i < 200 && !(s && !s->loading()); ++i) {
        pumpEvents(10);
        s = nav->findChild<CategoriesFilterSheet *>();
    }
    ASSERT_NE(s, nullptr);
    tapButton(s, "categories_filter_confirm");
    // Awaited only after the tap: the task ends when the sheet closes, so waiting earlier would
    // block the test.
    const auto result = awaitTask(std::move(confirmed));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(resultIds(*result), QList<qint64> { 4 });

    auto dismissed = CategoriesFilterSheet::show(nav->top(), { book(5) }, filterOf({ 4 }));
    // The sheet must be up before the pop, so that the pop takes the sheet and not the page below
    // it.
    pumpEvents(50);
    nav->pop();
    EXPECT_FALSE(awaitTask(std::move(dismissed)).has_value());
}

} // namespace
