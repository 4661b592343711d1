/*
 * Exercises the category picker: which category is chosen, which root has its panel of children
 * open, and what the page is told. The choice lives in a notifier keyed by book, while the picker
 * state holds the loaded tree and the open panel. A book is set first, then the initial load picks
 * a default, and taps or a server refresh change it from there. The last test binds the notifier
 * to the bill entry presenter to show that a category lost in a refresh also stops a save.
 */
#include "core/bill/choose_category_state.h"

#include "bill_entry_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 kBook = 9;

// Builds a category of the test book. A positive parent makes it level 2, otherwise it is a root
// of level 1. Without children the child list stays unset rather than empty.
Category cate(qint64 id, qint64 parent = -1, QList<Category> children = {})
{
    Category c(0);
    c.id = id;
    c.bookId = kBook;
    c.name = QStringLiteral("c%1").arg(id);
    c.icon = QStringLiteral("ic%1").arg(id);
    c.parentId = parent;
    c.level = parent > 0 ? 2 : 1;
    if (!children.isEmpty())
        c.subList = children;
    return c;
}

// Food (1) with 11 and 12 under it, Traffic (2), Shop (3) with 31 under it.
QList<Category> roots()
{
    // Each call returns a new tree, so a test can rename, add or remove entries without touching
    // what the picker already holds.
    return { cate(1, -1, { cate(11, 1), cate(12, 1) }), cate(2), cate(3, -1, { cate(31, 3) }) };
}

struct Picker {
    // The book is set before any list is loaded, as the choice is stored under it. A reported or
    // read id of -1 stands for no category.
    explicit Picker(qint64 initId = -1, bool expand = true)
        : state(0, initId, &notifier,
            [this](const std::optional<Category> &c) { reported << (c ? c->id.value_or(-1) : -1); })
    {
        state.setExpandSubList(expand);
        state.setBookId(kBook);
    }
    qint64 chosenId() const
    {
        const auto c = state.chosen();
        return c ? c->id.value_or(-1) : -1;
    }
    qint64 openId() const { return state.openNode() ? state.openNode()->category.id.value_or(-1) : -1; }

    // Declared before the state, which keeps a pointer to it. It is therefore constructed first
    // and destroyed last.
    ChooseCategoryNotifier notifier;
    QList<qint64> reported;
    ChooseCategoryState state;
};

TEST(ChooseCategoryStateTest, InitialChoiceByIdAndDefaultExpansion)
{
    struct Case {
        qint64 initId;
        bool expand;
        qint64 chosen;
        qint64 open;
        int cell; // root cell that shows the choice
        qint64 shownSub;
    };
    // With no initial id the first root is chosen, and its panel opens only if expansion is on.
    // With an explicit id no panel opens, not even for a child: 31 is shown in its parent's cell,
    // index 2, and named as the child there.
    const Case cases[] = {
        { -1, true, 1, 1, 0, -1 }, // first root, its panel open under row 0
        { -1, false, 1, -1, 0, -1 }, { 2, true, 2, -1, 1, -1 }, // an edited bill's root: no panel
        { 31, true, 31, -1, 2, 31 }, // a child: its parent's cell shows it
        { 99, true, -1, -1, -1, -1 }, // gone from the book: nothing chosen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.initId);
        Picker p(c.initId, c.expand);
        p.state.applyInitialLoad(roots());
        EXPECT_EQ(p.chosenId(), c.chosen);
        EXPECT_EQ(p.openId(), c.open);
        // Exactly one report per load, also when the wanted category is missing; that case reports
        // -1.
        EXPECT_EQ(p.reported, QList<qint64> { c.chosen });
        std::optional<Category> sub;
        EXPECT_EQ(p.state.chosenRootIndex(&sub), c.cell);
        EXPECT_EQ(sub ? sub->id.value_or(-1) : -1, c.shownSub);
    }
}

TEST(ChooseCategoryStateTest, TapsOnRootsAndChildren)
{
    Picker p;
    p.state.applyInitialLoad(roots());
    ASSERT_EQ(p.openId(), 1);
    p.reported.clear();

    // The open root: the panel closes, the root is chosen, nothing reported.
    p.state.clickSub(cate(12, 1));
    p.reported.clear();
    p.state.clickRoot(roots().at(0), 0, 0);
    EXPECT_EQ(p.openId(), -1);
    EXPECT_EQ(p.chosenId(), 1);
    EXPECT_TRUE(p.reported.isEmpty());

    // A closed root whose child is chosen: opens and keeps the child.
    p.state.clickSub(cate(12, 1));
    p.state.clickRoot(roots().at(2), 0, 2);
    p.state.clickSub(cate(31, 3));
    p.reported.clear();
    p.state.clickRoot(roots().at(0), 0, 0); // open 1, choice 31 is not its child
    EXPECT_EQ(p.chosenId(), 1);
    p.state.clickSub(cate(11, 1));
    p.state.clickRoot(roots().at(1), 0, 1); // childless: closes the panel
    EXPECT_EQ(p.openId(), -1);
    EXPECT_EQ(p.chosenId(), 2);
    // The panel is closed and 11 becomes the choice, which sets up the case of reopening the root
    // that owns the choice.
    p.state.clickSub(cate(11, 1));
    p.reported.clear();
    p.state.clickRoot(roots().at(0), 0, 0);
    EXPECT_EQ(p.openId(), 1);
    EXPECT_EQ(p.chosenId(), 11);
    // The page is told of the tapped root 1 although the choice stays on its child 11, so the
    // reported id and the chosen id may differ.
    EXPECT_EQ(p.reported, QList<qint64> { 1 });
}

TEST(ChooseCategoryStateTest, ServerRefreshKeepsTheUsersChoiceAndDropsADeletedOne)
{
    // Without a choice of the user, the refresh chooses the initial category again.
    {
        Picker p;
        p.state.applyInitialLoad(roots());
        QList<Category> fresh = roots();
        // The new category becomes the first root. Since the user has chosen nothing, the default
        // moves to it, from 1 to 5.
        fresh.prepend(cate(5));
        p.state.applyServerRefresh(fresh);
        EXPECT_EQ(p.chosenId(), 5);
    }
    // A choice made while the refresh ran stays, on its new record.
    {
        Picker p;
        p.state.applyInitialLoad(roots());
        p.state.clickRoot(roots().at(1), 0, 1);
        QList<Category> fresh = roots();
        // The rename comes before the new root is put in front, while index 1 is still category 2.
        // Afterwards that category is at index 2, which is where the choice must be found.
        fresh[1].name = QStringLiteral("renamed");
        fresh.prepend(cate(5));
        p.state.applyServerRefresh(fresh);
        EXPECT_EQ(p.chosenId(), 2);
        EXPECT_EQ(p.state.chosen()->name, QStringLiteral("renamed"));
        EXPECT_EQ(p.state.chosenRootIndex(), 2);
    }
    // The refresh deleted the chosen child: nothing is chosen any more.
    {
        Picker p;
        p.state.applyInitialLoad(roots());
        p.state.clickSub(cate(12, 1));
        p.reported.clear();
        QList<Category> fresh = roots();
        // Leaves root 1 with child 11 only, so the chosen 12 is gone. The picker must not fall
        // back to the parent or the first root.
        fresh[0].subList = QList<Category> { cate(11, 1) };
        p.state.applyServerRefresh(fresh);
        EXPECT_EQ(p.chosenId(), -1);
        EXPECT_EQ(p.reported, QList<qint64> { -1 });
        EXPECT_EQ(p.state.chosenRootIndex(), -1);
        // The open panel shows the new children.
        EXPECT_EQ(p.state.openChildren().size(), 1);
    }
    // An empty download changes nothing.
    {
        Picker p;
        p.state.applyInitialLoad(roots());
        p.state.applyServerRefresh({});
        EXPECT_EQ(p.chosenId(), 1);
        EXPECT_EQ(p.state.roots()->size(), 3);
    }
}

TEST(ChooseCategoryStateTest, BookSwitchClosesThePanelAndKeepsOtherBooksChoices)
{
    Picker p;
    p.state.applyInitialLoad(roots());
    ASSERT_EQ(p.openId(), 1);
    // The panel belongs to the old book's tree and closes at once, before the new list is loaded.
    p.state.setBookId(kBook + 1);
    EXPECT_EQ(p.openId(), -1);
    QList<Category> other = roots();
    for (Category &c : other)
        c.bookId = kBook + 1;
    // The same ids under another book still give a choice of 1, stored beside the first book's
    // choice and not over it.
    p.state.applyInitialLoad(other);
    EXPECT_EQ(p.openId(), -1) << "no default expansion after a switch";
    EXPECT_EQ(p.chosenId(), 1);
    EXPECT_TRUE(p.notifier.get(kBook, 0).has_value());
}

TEST(ChooseCategoryStateTest, NotifierSelectsOnlyNewChoices)
{
    ChooseCategoryNotifier n;
    int changes = 0;
    QObject::connect(&n, &ChooseCategoryNotifier::changed, [&] { ++changes; });
    EXPECT_FALSE(n.select(std::nullopt));
    EXPECT_TRUE(n.select(cate(1)));
    EXPECT_FALSE(n.select(cate(1)));
    EXPECT_TRUE(n.select(cate(2)));
    n.drop(kBook, 0);
    n.drop(kBook, 0);
    // The three signals come from choosing 1, choosing 2 and the first drop. Choosing nothing,
    // choosing 1 again and dropping twice change nothing and stay silent.
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(n.get(kBook, 0).has_value());
}

TEST(ChooseCategoryStateTest, PickerIconSizeIsClamped)
{
    // The width per column is 400 / 5 = 80, and 0.52 of that divided by the scale 1.2 is about
    // 34.7, within the limits. Next, 1200 / 8 = 150 would give 78 and is held at 42, while 200 / 5
    // = 40 would give about 17.3 and is raised to 32. With the flag set the result is 26.
    EXPECT_DOUBLE_EQ(ChooseCategoryState::categoryPickerIconSize(5, false, 400, 1.2), 0.52 * 80 / 1.2);
    EXPECT_DOUBLE_EQ(ChooseCategoryState::categoryPickerIconSize(8, false, 1200, 1.0), 42);
    EXPECT_DOUBLE_EQ(ChooseCategoryState::categoryPickerIconSize(5, false, 200, 1.2), 32);
    EXPECT_DOUBLE_EQ(ChooseCategoryState::categoryPickerIconSize(5, true, 400, 1.4), 26);
}

// ---- with the entry page's presenter ---------------------------------------

class ChooseCategorySaveTest : public BillEntryFixture { };

TEST_F(ChooseCategorySaveTest, ACategoryDeletedByTheRefreshCannotBeSaved)
{
    auto p = open();
    const qint64 book = p->book().bookId;
    ChooseCategoryNotifier notifier;
    // Links the two, so that a choice made in the picker reaches the presenter. The checks on the
    // presenter below rely on it.
    bindChooseCategory(&notifier, p.get());
    ChooseCategoryState state(0, -1, &notifier, {});
    state.setBookId(book);
    QList<Category> list = { category(21, 0, book), category(22, 0, book) };
    state.applyInitialLoad(list);
    state.clickRoot(list.at(1), 0, 1);
    ASSERT_EQ(p->chosenCategory()->id, 22);

    // The new list lacks 22, the chosen category, and the presenter must lose its choice as well.
    state.applyServerRefresh({ category(21, 0, book) });
    EXPECT_FALSE(p->chosenCategory().has_value());
    // Counted before the attempt, to show that the refused save wrote no row. The amount is
    // entered so that the missing category is what blocks the save.
    const int bills = rowCount(QStringLiteral("user_bill"));
    amount(*p, "10");
    EXPECT_FALSE(p->onSave(false));
    EXPECT_FALSE(p->saving());
    EXPECT_EQ(rowCount(QStringLiteral("user_bill")), bills);

    // Choosing again makes the save go through.
    state.clickRoot(category(21, 0, book), 0, 0);
    EXPECT_TRUE(p->onSave(false));
    EXPECT_TRUE(finish(*p));
}

} // namespace
