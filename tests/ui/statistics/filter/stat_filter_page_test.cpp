/*
 * Tests the statistics filter in its two forms. The page behind the filter button works on a
 * draft: choices stay on the page until confirm or reset hands a StatFilterChoice to the owner,
 * whose handler here counts the call and writes the choice to statFilters(). The side list has no
 * confirm step and writes a choice straight to statFilters(), with a refresh for it. Books arrive
 * after the widgets are built, so the tests wait for the book list before touching its rows.
 */
#include "../stat_ui_fixture.h"

#include "core/statistics/stat_filter_rules.h"
#include "ui/statistics/controls/stat_filter_action_button_for_mobile.h"
#include "ui/statistics/filter/bill_stat_filter_list.h"
#include "ui/statistics/filter/book_member_filter_list.h"
#include "ui/statistics/filter/stat_filter_book_list.h"
#include "ui/statistics/filter/stat_filter_page_for_mobile.h"
#include "ui/statistics/filter/stat_filter_time_panel.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <gtest/gtest.h>

namespace {

class StatFilterPageTest : public StatUiFixture {
protected:
    void SetUp() override { StatUiFixture::SetUp(); }

    // The filter button on a page; its owner's handler as the statistics page's.
    StatFilterActionButtonForMobile *showButton()
    {
        auto *page = new QWidget;
        button = new StatFilterActionButtonForMobile(
            [this](StatFilterChoice c) {
                ++handled;
                c.applyToStatistics();
            },
            false, page);
        button->setGeometry(0, 0, 48, 48);
        showPage(page);
        return button;
    }
    StatFilterPageForMobile *openPage()
    {
        // Needs showButton() first, since button is null until then. The result can be null, so
        // callers assert on it.
        tap(button->action());
        pumpEvents(20);
        EXPECT_EQ(nav->depth(), 2);
        auto *page = dynamic_cast<StatFilterPageForMobile *>(nav->top()->content());
        EXPECT_NE(page, nullptr);
        // With no page the condition is true at once, so a failed open does not cost the full
        // second.
        pumpUntil([&] { return !(page && page->list()->bookList()->books().isEmpty()); }, 1000);
        return page;
    }
    StatBookChooseRow *bookRow(StatFilterPageForMobile *page, qint64 id)
    {
        return page->list()->findChild<StatBookChooseRow *>(QStringLiteral("stat_book_row_%1").arg(id));
    }

    StatFilterActionButtonForMobile *button = nullptr;
    int handled = 0;
};

TEST_F(StatFilterPageTest, ConfirmHandsThePeriodAndBooksToTheOwner)
{
    showButton();
    EXPECT_FALSE(button->applied());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Statistics filter, not applied"));
    StatFilterPageForMobile *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("stat_filter_page_root"));
    StatFilterTimePanel *time = page->list()->timePanel();
    EXPECT_TRUE(time->preset(1)->selected()) << "opens on the statistics' current month";

    // A preset by mouse, then another by the keyboard.
    tap(time->preset(3));
    EXPECT_TRUE(time->preset(3)->selected());
    time->preset(4)->setFocus();
    QTest::keyClick(time->preset(4), Qt::Key_Space);
    pumpEvents(5);
    EXPECT_TRUE(time->preset(4)->selected());
    EXPECT_FALSE(time->preset(3)->selected());

    ASSERT_NE(bookRow(page, 2), nullptr);
    EXPECT_TRUE(bookRow(page, 1)->chosen());
    tap(bookRow(page, 1));
    pumpEvents(10);
    EXPECT_TRUE(bookRow(page, 1)->chosen()) << "the only chosen book stays chosen";
    tap(bookRow(page, 2));
    pumpEvents(10);
    EXPECT_TRUE(bookRow(page, 2)->chosen());
    EXPECT_EQ(statFilters().bookFilter()->books().size(), 1) << "confirm mode: nothing applied yet";
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newMonthFilter());

    tap(find(QStringLiteral("stat_filter_confirm_button")));
    pumpEvents(20);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(handled, 1);
    // Preset 4 is the previous year, 2025 with the fixture's date in 2026. The last pick wins, and
    // preset 3 leaves no trace.
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newYearFilter(2025));
    // Books are a multiple choice: tapping book 2 added it to book 1, so both ids arrive, whereas
    // a newly picked preset replaces the old one.
    EXPECT_EQ(statFilters().bookFilter()->ids(), (QSet<qint64> { 1, 2 }));
    EXPECT_EQ(statFilters().refresh(), 1);
    pumpEvents(10);
    EXPECT_TRUE(button->applied());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Statistics filter, applied"));
}

TEST_F(StatFilterPageTest, ResetRestoresTheDefaultsAndBackDiscardsTheChanges)
{
    showButton();
    statFilters().setDateFilter(DateFilter::newYearFilter(2020));
    Category food;
    food.id = 9;
    food.name = QStringLiteral("Food");
    statFilters().setCategoriesFilter(CategoriesFilter({ food }));
    statFilters().memberFilter()->addMember(BookMember(1, QStringLiteral("Bob"), QStringLiteral("u-bob")));

    StatFilterPageForMobile *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->list()->categoryRow()->label(), QStringLiteral("Food"));
    // This pick touches the draft only. Popping the route directly stands in for going back, so
    // the owner's handler must not run.
    tap(page->list()->timePanel()->preset(0));
    nav->pop();
    pumpEvents(20);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newYearFilter(2020)) << "back discards the changes";

    // The year 2020 and the category and member filters are still in place here, which gives reset
    // something to clear.
    page = openPage();
    auto *reset = page->findChild<QWidget *>(QStringLiteral("stat_filter_reset_button"));
    tap(reset);
    pumpEvents(20);
    // Reset leaves the page the way confirm does, with one handler call and the route closed, and
    // needs no confirm after it.
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newMonthFilter());
    EXPECT_FALSE(statFilters().categoriesFilter());
    EXPECT_FALSE(statFilters().memberFilter()->hasValue());
    EXPECT_EQ(statFilters().bookFilter()->firstId(), 1);
}

TEST_F(StatFilterPageTest, TheSideListAppliesEachChoiceAtOnce)
{
    auto *list = showPage(new BillStatFilterList(true));
    pumpUntil([&] { return !list->bookList()->books().isEmpty(); }, 1000);
    auto *row = list->findChild<StatBookChooseRow *>(QStringLiteral("stat_book_row_2"));
    ASSERT_NE(row, nullptr);
    tap(row);
    EXPECT_EQ(statFilters().bookFilter()->ids(), (QSet<qint64> { 1, 2 })) << "the books reach the statistics";
    EXPECT_EQ(statFilters().refresh(), 1);

    tap(list->timePanel()->preset(2));
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newMonthFilter(2026, 2));
    // The count runs on across the choices: 1 after the book, 2 after the period, 3 after the
    // member.
    EXPECT_EQ(statFilters().refresh(), 2);
    EXPECT_FALSE(list->timePanel()->confirmButton()->isVisible());

    // Members of the chosen books, shown while signed in.
    pumpEvents(20);
    EXPECT_TRUE(list->memberList()->isVisible());
    auto cells = list->memberList()->cells();
    ASSERT_FALSE(cells.isEmpty());
    tap(cells.first());
    EXPECT_EQ(statFilters().memberFilter()->members().size(), 1);
    EXPECT_EQ(statFilters().refresh(), 3);
}

TEST_F(StatFilterPageTest, SignedOutTheMemberRowIsAbsent)
{
    // Signing out has to come before the list is built, as the test checks the list's first state
    // and not a change while it is open.
    signOutLocally();
    auto *list = showPage(new BillStatFilterList(false));
    EXPECT_FALSE(list->memberList()->isVisible());
    // The member list is there but hidden, while the tag row is not created at all, so code using
    // tagRow() must expect null.
    EXPECT_EQ(list->tagRow(), nullptr) << "the tag switch is off";
}

} // namespace
