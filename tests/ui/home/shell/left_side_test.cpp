/*
 * Checks the desktop side column, its account header, the month chooser and the reimbursement card
 * as a user meets them. The tests change shared state, either by a click or key press or by
 * setting a provider directly, and then read the widgets back to see that they followed. Account
 * changes take two steps here: signIn or onPreLogin stores the user, and an event on the bus then
 * tells the widgets to look again. Presses that open a page are checked by the name of the
 * navigator's top route.
 */
#include "core/routes/route_names.h"
#include "ui/home/side/pc_left_side.h"

#include "core/eventbus/event_bus.h"
#include "core/home_page/home_side_texts.h"
#include "generated/l10n/s.h"
#include "home_shell_fixture.h"
#include "ui/base/dv_tappable.h"
#include "ui/home/side/app_bar_chose_month_widget.h"
#include "ui/home/side/bao_xiao_entry_widget.h"
#include "ui/home/side/left_side_header_pc.h"
#include "ui/home/side/left_side_item_widget.h"

namespace {

class LeftSideTest : public HomeShellFixture {
protected:
    // Looks the row up by its key among the items the column holds now, and gives null when there
    // is none, so callers that expect a row must check or be sure of it.
    LeftSideItemWidget *item(PcLeftSide *side, const QString &key)
    {
        for (LeftSideItemWidget *w : side->items())
            if (w->key() == key)
                return w;
        return nullptr;
    }
};

TEST_F(LeftSideTest, SignedOutTheColumnShowsOnlyWhatNeedsNoAccount)
{
    for (const bool search : { false, true }) {
        PcLeftSide side(search);
        QStringList keys { "bills", "assets", "budgets", "settings" };
        // Index 3 puts the search row between budgets and settings, giving bills, assets, budgets,
        // search, settings.
        if (search)
            keys.insert(3, "search");
        EXPECT_EQ(side.itemKeys(), keys);
        ASSERT_TRUE(side.header());
        EXPECT_FALSE(side.header()->user());
        EXPECT_EQ(side.header()->height(), 120);
        EXPECT_TRUE(side.header()->isEnabled()) << "it offers the sign-in";
        EXPECT_EQ(side.header()->accessibleName(), S::login_tip_now());
        EXPECT_EQ(item(&side, "bills")->title(), QStringLiteral("Bill"));
    }
}

TEST_F(LeftSideTest, APressSetsTheKeyAndTheSelectionFollowsIt)
{
    auto *side = root(new PcLeftSide(false));
    // The column gets a real size before the clicks, because the mouse positions below are
    // computed from the rows' own geometry.
    side->resize(160, 800);
    pumpEvents(1);
    LeftSideItemWidget *bills = item(side, "bills");
    LeftSideItemWidget *budgets = item(side, "budgets");
    ASSERT_TRUE(bills && budgets);
    EXPECT_TRUE(bills->selected());
    EXPECT_EQ(bills->shownIcon(), QStringLiteral("assets/tab/bill_fill.svg"));
    EXPECT_EQ(budgets->shownIcon(), QStringLiteral("assets/nav/nav_budget.svg"));
    EXPECT_EQ(budgets->shownColor(), themeColor(ColorRole::Hint));

    tap(budgets);
    EXPECT_EQ(leftSideIndexProvider().value(), HomeNavKey::budgets);
    EXPECT_TRUE(budgets->selected());
    EXPECT_FALSE(bills->selected());
    // Selection shows in two ways: the icon changes to its filled file, and the colour moves from
    // the hint role to that of body text.
    EXPECT_EQ(budgets->shownIcon(), QStringLiteral("assets/nav/nav_budget_fill.svg"));
    EXPECT_EQ(budgets->shownColor(), currentTheme().text(TextRole::BodyMedium).color);
    // The empty part of the row takes the press too.
    QTest::mouseClick(bills, Qt::LeftButton, {}, QPoint(bills->width() - 3, bills->height() / 2));
    EXPECT_EQ(leftSideIndexProvider().value(), HomeNavKey::bills);
    // Keyboard users reach it as well.
    budgets->setFocus();
    // The Space key goes to the budgets row after a click has moved the key to bills, so the
    // change back to budgets can only come from the key press.
    QTest::keyClick(budgets, Qt::Key_Space);
    EXPECT_EQ(leftSideIndexProvider().value(), HomeNavKey::budgets);
}

TEST_F(LeftSideTest, ASwitchTurnedOffHidesItsItemAtOnceButKeepsTheKey)
{
    PcLeftSide side(false);
    leftSideIndexProvider().set(HomeNavKey::assets);
    EXPECT_TRUE(item(&side, "assets")->selected());
    HomeSwitchProviders::instance().assetSwitchProvider.set(false);
    EXPECT_FALSE(side.itemKeys().contains("assets"));
    // Hiding the row does not move the selection: the provider still holds assets although no
    // visible item carries that key.
    EXPECT_EQ(leftSideIndexProvider().value(), HomeNavKey::assets);

    signIn(QStringLiteral("u-1"));
    // Storing the user is not enough for the column; the event is what makes it list the rows that
    // need an account.
    eventBus().sendEvent(QStringLiteral("account.change"), true);
    EXPECT_FALSE(side.itemKeys().contains("baoxiao"));
    HomeSwitchProviders::instance().baoxiaoSwitchProvider.set(true);
    // The assets row is still missing from the signed-in list because its switch was turned off
    // earlier in this test.
    EXPECT_EQ(side.itemKeys(),
        QStringList({ "bills", "budgets", "baoxiao", "cards", "install_repeat", "saving_plan", "settings" }));
}

TEST_F(LeftSideTest, TheHeaderFollowsTheAccountEvents)
{
    auto *side = root(new PcLeftSide(false));
    // Signed out (trying the app out), the head leads to the sign-in.
    tap(side->header());
    EXPECT_EQ(topRoute(), Routes::kLoginV2);
    // The name carries blanks on both sides and a tab at its end, so the check below proves that
    // the header trims it.
    signIn(QStringLiteral("u-1"), QStringLiteral("  Amy Lee \t"), 0);
    eventBus().sendEvent(QStringLiteral("account.change"), true);
    pumpEvents(1);
    // The header is fetched again after the event instead of being kept from before, so the test
    // does not depend on the column reusing the same widget.
    LeftSideHeaderPC *header = side->header();
    ASSERT_TRUE(header && header->user());
    EXPECT_EQ(header->nameText(), QStringLiteral("Amy Lee"));
    EXPECT_EQ(header->daysText(), QStringLiteral("Have used for 1 day")) << "registered today counts 1";
    EXPECT_GT(header->height(), 48);

    // This is a copy of the stored record, so the id stays the same while name and time change,
    // and the stored user changes only through onPreLogin.
    Json renamed = *AccountManager::instance().user();
    renamed["name"] = "Amy W";
    // Ten days and one minute back must read as 10 days, while one minute back read as 1 day
    // above: full days are counted, with 1 as the lowest value.
    renamed["time"] = QDateTime::currentSecsSinceEpoch() - 10 * 86400 - 60;
    AccountManager::instance().onPreLogin(renamed, QStringLiteral("tok"));
    eventBus().sendEvent(QStringLiteral("account.refresh"), true);
    pumpEvents(1);
    EXPECT_EQ(side->header()->nameText(), QStringLiteral("Amy W"));
    EXPECT_EQ(side->header()->daysText(), QStringLiteral("Have used for 10 days"));

    tap(side->header());
    EXPECT_EQ(topRoute(), Routes::kAccountInfo);
}

TEST_F(LeftSideTest, TheMonthChooserHandsOverTheShownAndThePickedPeriod)
{
    auto *page = root(new QWidget());
    QList<std::pair<DateFilter, DateFilter>> changes;
    auto *chooser = new AppBarChoseMonthWidget(
        DateFilter::create(2025, 3),
        [&](const DateFilter &a, const DateFilter &b) {
            changes.append({ a, b });
        },
        page);
    chooser->resize(chooser->sizeHint());
    chooser->show();
    EXPECT_EQ(chooser->accessibleName(), QStringLiteral("Current month"));
    EXPECT_EQ(chooser->title(), monthChooserTitle(DateFilter::create(2025, 3)));
    tap(chooser);
    ASSERT_EQ(topRoute(), QStringLiteral("choose_month_sheet"));
    // The year is picked first and the month second; the choice of the month completes the pick,
    // and the pumped events let the callback arrive.
    tap(nav->top()->findChild<DVTappable *>(QStringLiteral("year_item_2024")));
    tap(nav->top()->findChild<DVTappable *>(QStringLiteral("month_item_5")));
    pumpEvents(20);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].first, DateFilter::create(2025, 3));
    EXPECT_EQ(changes[0].second, DateFilter::create(2024, 5));
    EXPECT_EQ(chooser->period(), DateFilter::create(2025, 3)) << "the chooser keeps no state";
}

TEST_F(LeftSideTest, TheReimbursementCardOpensTheReimbursementPage)
{
    auto *page = root(new QWidget());
    BaoXiaoEntryWidget::Options o;
    o.total = 300;
    o.unreimbursed = 120.4;
    o.period = DateFilter::create(2025, 3);
    auto *card = new BaoXiaoEntryWidget(o, page);
    // The width is fixed at 400 and the height is taken from the card's own hint, so that the
    // click lands in the middle of a card with a real size.
    card->resize(400, card->sizeHint().height());
    card->show();
    EXPECT_TRUE(card->summary().startsWith(QStringLiteral("UnReimb:"))) << card->summary().toStdString();
    EXPECT_TRUE(card->summary().contains(QStringLiteral("Total:"))) << card->summary().toStdString();
    tap(card);
    EXPECT_EQ(topRoute(), Routes::kBxManage);
}
} // namespace
