#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/core/bill/bill_entry_fixture.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv_keys.h"
#include "core/routes/route_names.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "support/scoped_clock.h"
#include "ui/billentry/category/choose_category_grid_model.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/submit_bill_add_cate_action.h"
#include "ui/billentry/submit_bill_page.h"
#include "ui/category/category_manage_item.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/category/manage/category_delete_check_page.h"
#include "ui/category/manage/category_manage_page.h"
#include "ui/category/submit/category_submit_page.h"
#include "ui/navigator/nav_host.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {

// The category pages as the app reaches them: by route name, over the
// entry page's fixture (accounts, a signed-in user, the stand-in server).
class CategoryManageFlowTest : public NavHost<BillEntryFixture> {
protected:
    CategoryManageFlowTest() { hostSize = QSize(900, 760); }

    void SetUp() override
    {
        NavHost::SetUp();
        // The signed-in user takes the fixture's own uid, the same one the seeded rows carry in
        // "userid".
        Json user = Json::object();
        user["id"] = uid.toStdString();
        AccountManager::instance().onPreLogin(user, heldToken());
        book = BookManager::instance().currentBook().bookId;
        // One expense category to take the bills over, on both sides.
        Json keep { { "id", kSpendCate }, { "name", "Food" }, { "type", 0 }, { "sort", 0 }, { "icon", "" },
            { "userid", toStd(uid) }, { "parentid", -1 }, { "editable", 1 }, { "level", 1 },
            { "bookid", book } };
        peer->putItem(uid, "categories", keep);
        ASSERT_TRUE(awaitTask(CategoryDao().insertOrReplace(*Category::fromJson(keep))));
        // Stamps the book's category list as just refreshed, so no download is due and the pages
        // start from the row stored above.
        recordExpire(KVKeys::getCategoryRefreshTime(book, 0));
        // Collects added bills for the tests to wait on; an event that carries something other
        // than a Bill is passed over. The listener captures this fixture, so TearDown() has to
        // remove it.
        onAdd = eventBus().addListener(QStringLiteral("bill.add"), [this](const QVariant &v) {
            if (v.canConvert<Bill>())
                adds << v.value<Bill>();
        });
        host->activateWindow();
        // Qt reports a focus widget only while a window of the application is active, and the key
        // presses below are sent to that widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    void TearDown() override
    {
        // The order matters: the listener goes first because it points into this fixture, then the
        // window with its pages, and the account is reset only when no page is left to read it.
        // The events pumped in between give queued work its turn.
        eventBus().removeListener(QStringLiteral("bill.add"), onAdd);
        host.reset();
        pumpEvents(5);
        AccountManager::resetForTest();
        NavHost::TearDown();
    }

    // In the top route: a page still closing keeps its widgets for a while.
    template<typename T = QWidget> T *onTop(const QString &name) const
    {
        // Null while there is no route or no such child, so callers can poll it until the page is
        // there.
        return nav->top() ? nav->top()->findChild<T *>(name) : nullptr;
    }
    void tapNamed(const QString &name)
    {
        QWidget *w = nullptr;
        // The lambda stores the widget anew at each try, so `w` is the one found last. A failed
        // ASSERT in a helper like this leaves only the helper: the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(waitFor([&] { return (w = onTop(name)) != nullptr && w->isVisible(); }))
            << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        pumpEvents(3);
    }
    // Null until the manage page exists. It is found by the page's name and not through onTop(),
    // because the bill step still reads root() while the entry page lies on top.
    CateManageSinglePage *expenseTab()
    {
        auto *page = find<CategoryManagePage>(QStringLiteral("category_manage_page"));
        return page ? page->tab(0) : nullptr;
    }
    // Hands out a copy, which does not follow later changes to the list; the tests call it again
    // after each step. Empty when the page is not there yet or has no category of that name, so it
    // can be polled.
    std::optional<Category> root(const QString &name)
    {
        CateManageSinglePage *tab = expenseTab();
        if (!tab)
            return std::nullopt;
        for (const Category &c : tab->cateList())
            if (c.name == name)
                return c;
        return std::nullopt;
    }
    // Hidden rows are skipped, and null means that no row shows the name yet. Ask again after a
    // change to the list instead of keeping the pointer.
    CategoryManageItemWidget *item(const QString &name)
    {
        for (auto *w : nav->findChildren<CategoryManageItemWidget *>())
            if (w->isVisible() && w->category().name == name)
                return w;
        return nullptr;
    }
    // Types a name on the create page and saves; waits for the page to close.
    void submitName(const QString &name)
    {
        QLineEdit *field = nullptr;
        ASSERT_TRUE(waitFor([&] {
            return topName() == "CategorySubmitPage" && (field = onTop<QLineEdit>("category_name_input"));
        }));
        field->setFocus();
        QTest::keyClicks(field, name);
        shot(QStringLiteral("category_create_%1.png").arg(name.toLower()));
        tapNamed(QStringLiteral("category_submit_save"));
        // The manage page coming back on top is the sign that the save went through; a refused
        // name would leave the create page there and end the wait in a failure.
        ASSERT_TRUE(waitFor([&] { return topName() == "CategoryManagePage"; })) << topName().toStdString();
    }
    // A picture of the window when DOVANE_SHOT_DIR names a folder.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        if (!dir.isEmpty()) {
            pumpEvents(20);
            host->grab().save(dir + QLatin1Char('/') + name);
            // The same in the dark theme, then back.
            ThemeState::instance().setThemeId(kThemeIdDark);
            // The pages need events to repaint in the dark colours before the second picture is
            // taken.
            pumpEvents(20);
            host->grab().save(dir + QStringLiteral("/dark_") + name);
            ThemeState::instance().setThemeId(kThemeIdLight);
            pumpEvents(5);
        }
    }
    void confirmTopDialog()
    {
        DVDialogV2 *dialog = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // findChild() looks only at descendants, so a dialog that is itself the route's
            // content is caught by the cast that follows.
            dialog = nav->top() ? nav->top()->content()->findChild<DVDialogV2 *>() : nullptr;
            if (!dialog && nav->top())
                dialog = dynamic_cast<DVDialogV2 *>(nav->top()->content());
            return dialog && dialog->isVisible();
        }));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        pumpEvents(3);
    }

    qint64 book = -1;
    // Bills in the order they were announced; its size tells a test that a save has finished.
    QList<Bill> adds;
    // Kept so that TearDown() can remove exactly this listener.
    EventListener onAdd;
};

TEST_F(CategoryManageFlowTest, ACategoryMadeHereTakesABillAndItsDeletionMovesTheBill)
{
    NamedRoutes::push(
        Routes::kCategoryManage, { { QStringLiteral("bookId"), book }, { QStringLiteral("tab"), 0 } }, nav);
    // Waits for the seeded category as well as for the page, so the taps below meet a filled list.
    ASSERT_TRUE(waitFor([&] { return expenseTab() && expenseTab()->loaded() && root("Food"); }));

    // A root, then a subcategory under it from its own "add" cell.
    tapNamed(QStringLiteral("category_add_button"));
    submitName(QStringLiteral("Snacks"));
    ASSERT_TRUE(waitFor([&] { return root("Snacks").has_value(); }));
    EXPECT_EQ(root("Snacks")->type, 0);
    ASSERT_TRUE(waitFor([&] { return item("Snacks") != nullptr; }));
    // The click opens the row. Its grid of subcategories exists only from then on, so subList() is
    // polled next.
    QTest::mouseClick(item("Snacks"), Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_TRUE(waitFor([&] { return item("Snacks") && item("Snacks")->subList(); }));
    CategorySubListWidget *subs = item("Snacks")->subList();
    // The add cell is the last one, so its index comes from the count and holds however many
    // subcategories stand before it.
    subs->tapCell(subs->cellCount() - 1);
    submitName(QStringLiteral("Chips"));
    ASSERT_TRUE(waitFor([&] { return root("Snacks") && root("Snacks")->getSubListCount() == 1; }));
    // A copy, kept because the id is needed for the bill, the deletion and the checks after the
    // subcategory has gone from the list.
    const Category chips = root("Snacks")->subList->front();
    EXPECT_EQ(chips.type, 0) << "a subcategory carries its parent's type";
    // The request must name the id that "Snacks" got when it was saved, not just end up under it
    // locally.
    EXPECT_EQ(last("category/submitv2").formField(QStringLiteral("parentid")),
        QString::number(*root("Snacks")->id));
    ASSERT_TRUE(waitFor([&] { return item("Snacks") && item("Snacks")->subList(); }));
    shot(QStringLiteral("category_page.png"));

    // A bill of the subcategory from the entry page.
    NamedRoutes::push(Routes::kSubmitBill, {}, nav);
    SubmitBillPage *entry = nullptr;
    // The entry page may be the route's content or a child of it, so both are tried. Its tabs are
    // used only once ready() holds.
    ASSERT_TRUE(waitFor([&] {
        entry = qobject_cast<SubmitBillPage *>(nav->top()->content());
        if (!entry)
            entry = nav->top()->content()->findChild<SubmitBillPage *>();
        return entry && entry->ready();
    }));
    auto *grid = qobject_cast<ChooseCategoryPage *>(entry->tabPage(0));
    ASSERT_NE(grid, nullptr);
    // The index is negative as long as the model does not hold the category.
    ASSERT_TRUE(waitFor([&] { return grid->gridModel()->indexOfCategory(*root("Snacks")->id) >= 0; }));
    // Goes from the id to the model's row and on to the cell's rectangle. visualRect() is in the
    // viewport's coordinates and the viewport takes the mouse events, so the click is sent there
    // and not to the view.
    auto clickCell = [&](qint64 id) {
        const QRect cell
            = grid->gridView()->visualRect(grid->gridModel()->index(grid->gridModel()->indexOfCategory(id)));
        QTest::mouseClick(grid->gridView()->viewport(), Qt::LeftButton, {}, cell.center());
        pumpEvents(3);
    };
    clickCell(*root("Snacks")->id);
    // The subcategory becomes clickable once the model lists it, which follows from the click on
    // its root.
    ASSERT_TRUE(waitFor([&] { return grid->gridModel()->indexOfCategory(*chips.id) >= 0; }));
    clickCell(*chips.id);
    entry->setFocus();
    // The amount is typed to whatever holds the focus, as a real keyboard would; the page itself
    // is the fallback when nothing does.
    QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : entry;
    QTest::keyClicks(keys, QStringLiteral("12"));
    QTest::keyClick(keys, Qt::Key_Return);
    // The "bill.add" event marks the save as done, and it carries the id by which the bill is
    // found again at the end.
    ASSERT_TRUE(waitFor([&] { return adds.size() == 1; }));
    EXPECT_EQ(adds[0].cateid, *chips.id);
    const qint64 billId = adds[0].id;
    // The entry page closes itself after the save, which brings the manage page back on top.
    ASSERT_TRUE(waitFor([&] { return topName() == "CategoryManagePage"; })) << topName().toStdString();

    // The server holds the bill: deleting asks for a category to take it.
    peer->putItem(uid, "category_checks", Json { { "id", *chips.id }, { "count", 1 }, { "other", 0 } });
    ASSERT_TRUE(waitFor([&] { return item("Snacks") && item("Snacks")->subList(); }));
    // "Chips" is the only subcategory, so it is cell 0 and the add cell follows it.
    item("Snacks")->subList()->tapCell(0);
    tapNamed(QStringLiteral("category_option_delete"));
    confirmTopDialog();
    CategoryDeleteCheckPage *check = nullptr;
    ASSERT_TRUE(waitFor([&] { return (check = find<CategoryDeleteCheckPage>()) && check->isVisible(); }));
    // No target has been chosen yet, so there is nothing to confirm; the button appears only after
    // the choice below.
    EXPECT_FALSE(check->confirmButton()->isVisible());
    tapNamed(QStringLiteral("category_delete_choose"));
    ChooseCategorySheetWidget *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = find<ChooseCategorySheetWidget>();
        return sheet && sheet->rowIds().contains(kSpendCate);
    }));
    // The category about to be deleted must not be offered as the one that takes its bills.
    EXPECT_FALSE(sheet->rowIds().contains(*chips.id));
    // The id is turned into a row first, and the row into a rectangle, so the click does not
    // depend on where "Food" stands in the list.
    QTest::mouseClick(sheet->listView()->viewport(), Qt::LeftButton, {},
        sheet->rowRect(int(sheet->rowIds().indexOf(kSpendCate))).center());
    ASSERT_TRUE(waitFor([&] { return check->confirmButton()->isVisible(); }));
    EXPECT_TRUE(check->optionLabel()->text().contains(QStringLiteral("Food")));
    tapNamed(QStringLiteral("category_delete_confirm"));
    QLabel *prompt = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (prompt = find<QLabel>(QStringLiteral("confirm_code_prompt"))) != nullptr; }));
    auto *code = find<QLineEdit>(QStringLiteral("dv_input_v2_field"));
    ASSERT_NE(code, nullptr);
    // The prompt ends in the four characters that have to be typed, so the code is read from its
    // text.
    QTest::keyClicks(code, prompt->text().right(4));
    QTest::keyClick(code, Qt::Key_Return);

    // The page closes, the subcategory is gone and the bill is under "Food".
    ASSERT_TRUE(waitFor([&] { return topName() == "CategoryManagePage"; })) << topName().toStdString();
    // Only the subcategory goes: the root must still be there, with an empty list under it.
    ASSERT_TRUE(waitFor([&] { return root("Snacks") && root("Snacks")->getSubListCount() == 0; }));
    auto rows = localRows();
    // The bill itself survives the deletion under its old id; only its category changes, and the
    // book stays the same.
    ASSERT_EQ(rows.count(billId), 1u);
    EXPECT_EQ(rows[billId]["cateid"], kSpendCate);
    EXPECT_EQ(rows[billId]["bookid"], book);
    // The server was told the same target as the local row shows, so both sides agree on where the
    // bill went.
    EXPECT_EQ(last("category/deletev2").formField(QStringLiteral("newcateid")), QString::number(kSpendCate));
}

} // namespace

namespace {

// The bill entry's category action opens the page on the tab of the bill's
// type: income bills on the income categories.
TEST_F(CategoryManageFlowTest, TheBillEntrysActionOpensTheTabOfTheBillsType)
{
    for (const int type : { int(Bill::Spend), int(Bill::Income) }) {
        auto *action = new SubmitBillAddCateAction(home);
        action->setState(type, book);
        action->show();
        // Taken before the page opens, so that the wait after pop() can tell when the route is
        // really gone.
        const int depth = nav->depth();
        QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
        ASSERT_TRUE(waitFor([&] { return topName() == "CategoryManagePage"; })) << type;
        auto *page = qobject_cast<CategoryManagePage *>(nav->top()->content());
        ASSERT_NE(page, nullptr);
        // The expected tab comes from the action's own mapping, so this checks that the page opens
        // where the action points for each type.
        EXPECT_EQ(page->currentIndex(), SubmitBillAddCateAction::tabOf(type)) << type;
        nav->pop();
        ASSERT_TRUE(waitFor([&] { return nav->depth() == depth; }));
        // Deleted by hand, although `home` is its parent, so the next type starts without the
        // previous button.
        delete action;
    }
}

// The category page by keys alone: Tab reaches the rows, Enter opens a row
// and the focus stays on it, PageDown scrolls the list, Esc closes the page.
TEST_F(CategoryManageFlowTest, TheCategoryPageWorksByKeys)
{
    // Enough rows to make the list taller than the window, which PageDown needs. The ids start 100
    // above the seeded category and the sort values at 1, so neither collides with "Food".
    for (int i = 0; i < 24; ++i) {
        Json c { { "id", kSpendCate + 100 + i }, { "name", "Cat " + std::to_string(i) }, { "type", 0 },
            { "sort", i + 1 }, { "icon", "" }, { "userid", toStd(uid) }, { "parentid", -1 },
            { "editable", 1 }, { "level", 1 }, { "bookid", book } };
        peer->putItem(uid, "categories", c);
        ASSERT_TRUE(awaitTask(CategoryDao().insertOrReplace(*Category::fromJson(c))));
    }
    NamedRoutes::push(
        Routes::kCategoryManage, { { QStringLiteral("bookId"), book }, { QStringLiteral("tab"), 0 } }, nav);
    // The last category stands for all 24. isVisible() is also true for a row that is merely
    // scrolled out of view, so this does not need "Cat 23" on screen.
    ASSERT_TRUE(waitFor([&] { return expenseTab() && expenseTab()->loaded() && item("Cat 23"); }));
    auto *area = find<QAbstractScrollArea>(QStringLiteral("category_manage_list_0"));
    ASSERT_TRUE(area);
    // The target is read again at each press, because a key may have moved the focus; without one
    // the top route gets the key.
    auto press = [&](Qt::Key k) {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : nav->top(), k);
        pumpEvents(3);
    };

    // Tab walks into the rows.
    CategoryManageItemWidget *row = nullptr;
    // Other controls may come first in the tab order. The limit of 12 turns a focus that never
    // reaches a row into a failure instead of an endless loop.
    for (int i = 0; i < 12 && !row; ++i) {
        press(Qt::Key_Tab);
        row = qobject_cast<CategoryManageItemWidget *>(QApplication::focusWidget());
    }
    ASSERT_TRUE(row) << "focus: "
                     << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                     : std::string("none"));
    // The name is kept instead of the pointer, and the row is looked up by it again once it has
    // opened.
    const QString name = row->category().name.value_or(QString());
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return item(name) && item(name)->subList(); })) << name.toStdString();
    auto *focused = QApplication::focusWidget();
    // Focus on a child of the opened row, such as its grid, counts as well as focus on the row
    // itself.
    EXPECT_TRUE(focused && (focused == item(name) || item(name)->isAncestorOf(focused)))
        << "the focus stays on the opened row: "
        << (focused ? focused->objectName().toStdString() : std::string("none"));

    // Once the opened row is laid out, the page keys scroll the list.
    ASSERT_TRUE(waitFor([&] { return area->verticalScrollBar()->maximum() > 0; }));
    // The Tab presses may already have scrolled the list, so the key is judged by the change and
    // not by a fixed value.
    const int before = area->verticalScrollBar()->value();
    press(Qt::Key_PageDown);
    EXPECT_GT(area->verticalScrollBar()->value(), before);

    press(Qt::Key_Escape);
    // A depth of 1 leaves just the first route.
    EXPECT_TRUE(waitFor([&] { return nav->depth() == 1; })) << topName().toStdString();
}

} // namespace
