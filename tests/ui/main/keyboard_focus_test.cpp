// The desktop keys through the app's own start-up: Tab shows where the focus
// is, the page keys scroll, Esc closes the top page or its drop-down.
#include "app_flow_fixture.h"
#include "core/statistics/stat_filter_providers.h"
#include "core/statistics/stat_filter_rules.h"
#include "ui/base/dv_tappable.h"
#include "ui/billentry/submit_bill_tab_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/navigator/named_routes.h"
#include "ui/search/date_filter_panel.h"
#include "ui/search/search_page.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/statistics/page/bill_stat_page.h"
#include "ui/statistics/page/stat_top_items_widget.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QScrollBar>

namespace {

constexpr qint64 kAccount = 5;

class KeyboardFocusTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        seedCategories();
        // Two bills a day this month, on one account: long lists and a tall statistics page.
        const QDate today = QDate::currentDate();
        for (int day = 1; day <= today.daysInMonth(); ++day) {
            for (int n = 0; n < 2; ++n) {
                Bill b = bill(1000 + day * 10 + n, kBook, 10 + day, Bill::StatusSynced);
                b.time
                    = QDateTime(QDate(today.year(), today.month(), day), QTime(9 + n, 0)).toSecsSinceEpoch();
                b.cateid = 70;
                b.catename = QStringLiteral("Food");
                b.assetid = kAccount;
                saveLocal(b);
            }
        }
    }
    void start(QSize size = QSize(1400, 800))
    {
        startApp(size, heldAccount());
        window->activateWindow();
        // Focus goes only to an active window; activation arrives later
        // than the call on a loaded machine.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    HomePageForPC *desktopHome() const { return window->findChild<HomePageForPC *>(); }

    // A key as a user presses it: to the focused widget, else to the window.
    void press(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), key);
    }
    bool onTop(const QString &name)
    {
        return waitFor([&] { return topName() == name; });
    }
    static bool scrollable(const QAbstractScrollArea *area)
    {
        return area && area->isVisible() && area->verticalScrollBar()->maximum() > 0;
    }
    static int differingPixels(const QImage &a, const QImage &b)
    {
        int n = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    static int at(const QAbstractScrollArea *area) { return area->verticalScrollBar()->value(); }
    // PageDown, End, PageUp and Home move the view the way they say.
    static void expectPageKeysScroll(
        QAbstractScrollArea *area, const std::function<void(Qt::Key)> &key, bool homeAndEnd = true)
    {
        ASSERT_TRUE(scrollable(area));
        const QScrollBar *bar = area->verticalScrollBar();
        const int start = at(area);
        key(Qt::Key_PageDown);
        EXPECT_GT(at(area), start) << area->objectName().toStdString();
        if (homeAndEnd) {
            key(Qt::Key_End);
            EXPECT_EQ(at(area), bar->maximum()) << area->objectName().toStdString();
        }
        const int low = at(area);
        key(Qt::Key_PageUp);
        EXPECT_LT(at(area), low) << area->objectName().toStdString();
        if (homeAndEnd) {
            key(Qt::Key_Home);
            EXPECT_EQ(at(area), bar->minimum()) << area->objectName().toStdString();
        }
    }
};

TEST_F(KeyboardFocusTest, EveryTabStopOfTheHomeShowsItsFocusAndTheSearchFieldOpensTheSearchFocused)
{
    start(QSize(1400, 800));
    // In the catalogue the bar was built with, as a user sees it.
    S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
    ASSERT_TRUE(waitFor([&] {
        return desktopHome() && desktopHome()->billList()
            && desktopHome()->billList()->model()->rowCount() > 0;
    }));
    window->setFocus(Qt::OtherFocusReason);

    // Tab through the home up to the new-bill button; each kit control shows its ring.
    QStringList visited;
    for (int i = 0; i < 80 && !visited.contains(QStringLiteral("add_transaction_button")); ++i) {
        press(Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        ASSERT_TRUE(f);
        visited << f->objectName();
        auto *control = qobject_cast<DVTappable *>(f);
        EXPECT_TRUE(control && control->showsFocusRing())
            << f->metaObject()->className() << " " << f->objectName().toStdString();
    }
    ASSERT_TRUE(visited.contains(QStringLiteral("add_transaction_button")))
        << visited.join(' ').toStdString();
    for (const char *stop : { "home_search_box", "home_refresh_button", "home_stat_button" })
        EXPECT_TRUE(visited.contains(QString::fromLatin1(stop))) << stop;
    EXPECT_TRUE(std::any_of(visited.begin(), visited.end(), [](const QString &n) {
        return n.startsWith(QStringLiteral("left_side_item_"));
    })) << visited.join(' ').toStdString();

    // The ring is painted round the button, and goes with the focus.
    auto *newBill = find<DVTappable>(QStringLiteral("add_transaction_button"));
    const QImage withRing = newBill->grab().toImage();
    shot(QStringLiteral("home_focus_new_bill.png"));

    // A click moves the focus, without a ring.
    tap(find(QStringLiteral("home_search_box")));
    ASSERT_FALSE(newBill->showsFocusRing());
    EXPECT_GT(differingPixels(withRing, newBill->grab().toImage()), 2 * newBill->width())
        << "a ring of two tones, which shows on the button's own blue too";
    ASSERT_TRUE(onTop(Routes::kSearch)) << topName().toStdString();
    ASSERT_TRUE(waitFor([] {
        return QApplication::focusWidget()
            && QApplication::focusWidget()->objectName() == QStringLiteral("search_input");
    })) << "the search page opens with its field focused";
}

TEST_F(KeyboardFocusTest, PageKeysScrollTheHomeBillList)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() && desktopHome()->billList(); }));
    QListView *list = desktopHome()->billList()->view();
    ASSERT_TRUE(waitFor([&] { return scrollable(list); }));
    list->setFocus(Qt::TabFocusReason);
    expectPageKeysScroll(list, [&](Qt::Key k) { press(k); });

    // With the focus on a control outside the list the page keys still scroll the page's list.
    find(QStringLiteral("add_transaction_button"))->setFocus(Qt::TabFocusReason);
    const int before = at(list);
    press(Qt::Key_PageDown);
    EXPECT_GT(at(list), before);
}

// The wide home's list by keys: a Tab stop with a marked row that the
// arrows move and Enter opens, scrolled by the page keys.
TEST_F(KeyboardFocusTest, TheWideBillListIsATabStopWhoseRowTheArrowsMoveAndEnterOpens)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() && desktopHome()->billList(); }));
    QListView *list = desktopHome()->billList()->view();
    ASSERT_TRUE(waitFor([&] { return scrollable(list); }));
    window->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 80 && QApplication::focusWidget() != list; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list) << "the list is reached by Tab";
    auto *rows = qobject_cast<BillListDelegate *>(list->itemDelegate());
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->focusMarked()) << "the focus row shows";
    const BillListModel *model = desktopHome()->billList()->model();
    const int first = list->currentIndex().row();
    ASSERT_GE(first, 0);
    EXPECT_TRUE(model->rowAt(first).bill) << "it starts on a bill";

    press(Qt::Key_Down);
    press(Qt::Key_Down);
    const int moved = list->currentIndex().row();
    EXPECT_GT(moved, first);
    press(Qt::Key_Up);
    EXPECT_LT(list->currentIndex().row(), moved);
    while (!model->rowAt(list->currentIndex().row()).bill)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(onTop(Routes::kBillPreviewSheetV2)) << topName().toStdString();
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();

    list->setFocus(Qt::TabFocusReason);
    expectPageKeysScroll(list, [&](Qt::Key k) { press(k); });
}

// Ctrl+N opens a new bill from the home; Esc leaves an untouched one at
// once and asks before dropping a typed amount.
TEST_F(KeyboardFocusTest, CtrlNOpensANewBillAndEscAsksBeforeDroppingATypedAmount)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    const auto ctrlN = [&] {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), Qt::Key_N, Qt::ControlModifier);
    };
    ctrlN();
    SubmitBillPage *page = entryPage();
    ASSERT_TRUE(page) << topName().toStdString();
    EXPECT_FALSE(page->holdsUnsavedInput());
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();

    ctrlN();
    page = entryPage();
    ASSERT_TRUE(page);
    keys(page, { Qt::Key_4, Qt::Key_2 });
    EXPECT_TRUE(page->holdsUnsavedInput());
    press(Qt::Key_Escape);
    ASSERT_TRUE(onTop(QStringLiteral("bill_entry_discard_confirm")));
    tap(nav()->top()->findChild<QWidget *>(QStringLiteral("dialog_v2_cancel_button")));
    ASSERT_TRUE(onTop(Routes::kSubmitBill)) << "Cancel keeps the page and its amount";
    page->setFocus();
    press(Qt::Key_Escape);
    ASSERT_TRUE(onTop(QStringLiteral("bill_entry_discard_confirm")));
    tap(nav()->top()->findChild<QWidget *>(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();

    // Over another page the key opens nothing.
    NamedRoutes::push(Routes::kSearch, {}, window.get());
    ASSERT_TRUE(onTop(Routes::kSearch));
    ctrlN();
    pumpEvents(5);
    EXPECT_EQ(topName(), Routes::kSearch);
}

// A type tab chosen by a click looks the same focused or not: its choice is
// its colour, never a ring.
TEST_F(KeyboardFocusTest, AClickedTypeTabIsNotDrawnWithARing)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    tap(find(QStringLiteral("add_transaction_button")));
    SubmitBillPage *page = entryPage();
    ASSERT_TRUE(page && page->tabs());
    const QList<DVTappable *> segments = page->tabs()->findChildren<DVTappable *>();
    ASSERT_GE(segments.size(), 2);
    DVTappable *second = segments[1];
    tap(second);
    pumpEvents(3);
    ASSERT_TRUE(second->isChecked());
    // Focused as a click focuses it.
    second->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&] { return second->hasFocus(); }));
    const QImage focused = second->grab().toImage();
    page->setFocus();
    pumpEvents(3);
    ASSERT_FALSE(second->hasFocus());
    EXPECT_EQ(differingPixels(focused, second->grab().toImage()), 0);
}

TEST_F(KeyboardFocusTest, EscClosesEachPageAndItsDropDownAndPageDownScrollsIt)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    struct Case {
        RouteName route;
        QVariantMap args;
        QString scroll;
        bool homeAndEnd;
    };
    const QList<Case> cases {
        { Routes::kBillStat, {}, QStringLiteral("stat_page_scroll"), true },
        { Routes::kSingleStat, { { QStringLiteral("assetId"), kAccount } },
            QStringLiteral("single_stat_scroll"), true },
        { Routes::kHomeMineSubV2, { { QStringLiteral("showBack"), true } },
            QStringLiteral("home_mine_scroll"), true },
        // Home and End stay with the focused search field.
        { Routes::kSearch, {}, QStringLiteral("search_result_list"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route.text());
        NamedRoutes::push(c.route, c.args, window.get());
        ASSERT_TRUE(onTop(c.route)) << topName().toStdString();
        QPointer<Route> page = nav()->top();
        QPointer<QAbstractScrollArea> area;
        ASSERT_TRUE(waitFor([&] {
            area = page ? page->findChild<QAbstractScrollArea *>(c.scroll) : nullptr;
            return scrollable(area);
        })) << c.scroll.toStdString();
        expectPageKeysScroll(
            area, [&](Qt::Key k) { press(k); }, c.homeAndEnd);

        // An open drop-down closes first.
        if (auto *search = qobject_cast<SearchPage *>(page->content())) {
            tap(page->findChild<QWidget *>(QStringLiteral("search_date_filter_button")));
            ASSERT_TRUE(search->datePanel()->isOpen());
            press(Qt::Key_Escape);
            EXPECT_FALSE(search->datePanel()->isOpen());
            EXPECT_EQ(topName(), c.route);
        }
        if (auto *single = qobject_cast<SingleStatPage *>(page->content())) {
            single->toggleFilterPanel();
            press(Qt::Key_Escape);
            EXPECT_FALSE(single->showFilterPanel());
            EXPECT_EQ(topName(), c.route);
        }
        press(Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << "on top: " << topName().toStdString();
    }
    // On the home itself Esc leaves the window as it is.
    press(Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(nav()->depth(), 1);
}

TEST_F(KeyboardFocusTest, TheStatisticsShowLoadingUntilTheChosenPeriodsFiguresArrive)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    tap(find(QStringLiteral("home_stat_button")));
    ASSERT_TRUE(onTop(Routes::kBillStat));
    QPointer<BillStatPage> page = qobject_cast<BillStatPage *>(nav()->top()->content());
    ASSERT_TRUE(page);
    auto shownLoading = [&] {
        return page->findChild<QWidget *>(QStringLiteral("stat_page_loading"))->isVisibleTo(page)
            && !page->topItems()->isVisibleTo(page);
    };
    auto shownFigures = [&] {
        return !page->loading() && page->topItems()->isVisibleTo(page)
            && !page->findChild<QWidget *>(QStringLiteral("stat_page_loading"))->isVisibleTo(page);
    };
    ASSERT_TRUE(waitFor(shownFigures));
    const double month = page->statistics().getTotalSpend();
    EXPECT_GT(month, 0);

    // The year is chosen: its title shows at once, the month's figures never under it.
    const int year = QDate::currentDate().year();
    StatFilterRules::changeStatPeriod(year, 0);
    EXPECT_TRUE(page->loading());
    EXPECT_TRUE(shownLoading());
    ASSERT_TRUE(waitFor(shownFigures));
    EXPECT_EQ(page->statistics().getTotalSpend(), month) << "every bill is in this month";
    EXPECT_EQ(statFilters().dateFilter(), DateFilter::create(year, std::nullopt));

    // A reload of the same period keeps its figures on screen.
    statFilters().increaseRefresh();
    EXPECT_TRUE(shownFigures());
}

class SignInKeysTest : public KeyboardFocusTest {
protected:
    void SetUp() override
    {
        KeyboardFocusTest::SetUp();
        signOutLocally();
        AccountManager::resetForTest();
    }
};

TEST_F(SignInKeysTest, EscClosesTheSignInPage)
{
    startApp(QSize(1400, 800), [] {});
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("login_tip_now_button")) != nullptr; }));
    tap(find(QStringLiteral("login_tip_now_button")));
    ASSERT_TRUE(onTop(Routes::kLoginV2)) << topName().toStdString();
    pumpEvents(5);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << "on top: " << topName().toStdString();
}

} // namespace

namespace {
// Every Tab stop of the entry page shows where the focus is: a kit control
// with its ring, the category grid's marked cell, the remark's caret or the
// amount the page itself takes; no bare container in between.
TEST_F(KeyboardFocusTest, EveryTabStopOfTheEntryPageShowsItsFocus)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_N,
        Qt::ControlModifier);
    SubmitBillPage *page = entryPage();
    ASSERT_TRUE(page);
    QStringList visited;
    for (int i = 0; i < 40; ++i) {
        press(Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        ASSERT_TRUE(f);
        const QString name = QString::fromLatin1(f->metaObject()->className()) + ' ' + f->objectName();
        if (visited.contains(name))
            break;
        visited << name;
        EXPECT_TRUE(f->isVisible()) << name.toStdString();
        if (auto *control = qobject_cast<DVTappable *>(f)) {
            EXPECT_TRUE(control->showsFocusRing()) << name.toStdString();
            continue;
        }
        EXPECT_TRUE(f == page || f->inherits("ChooseCategoryGridView") || f->inherits("RemarkInput"))
            << "a stop that shows no focus: " << name.toStdString();
    }
    EXPECT_TRUE(visited.contains(QStringLiteral("AddBillActionChip account_picker")))
        << visited.join('|').toStdString();

    // The chip opens its sheet by Enter; closed, the sheet hands the focus
    // back to the chip, so the next Tab goes on from there.
    QWidget *chip = page->findChild<QWidget *>(QStringLiteral("account_picker"));
    ASSERT_TRUE(chip);
    for (int i = 0; i < 40 && QApplication::focusWidget() != chip; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), chip);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return topName() != Routes::kSubmitBill; }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(onTop(Routes::kSubmitBill)) << topName().toStdString();
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == chip; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
}
} // namespace

namespace {
// The page hands arrows to the category grid; one the grid leaves (Up on
// its first row) came back to the page and was handed over again, without
// end, until the stack ran out.
TEST_F(KeyboardFocusTest, AnArrowPastTheCategoryGridsEdgeLeavesTheEntryPageAsItIs)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_N,
        Qt::ControlModifier);
    SubmitBillPage *page = entryPage();
    ASSERT_TRUE(page);
    for (const Qt::Key key : { Qt::Key_Up, Qt::Key_Left, Qt::Key_Up })
        press(key);
    pumpEvents(5);
    EXPECT_EQ(topName(), Routes::kSubmitBill);
    QWidget *f = QApplication::focusWidget();
    EXPECT_TRUE(f && (f == page || page->isAncestorOf(f)));
}
} // namespace
