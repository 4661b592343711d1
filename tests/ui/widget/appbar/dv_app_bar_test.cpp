/*
 * Checks the app bar by building it from options, putting it on the first page or on a pushed one,
 * and then clicking, typing or grabbing its picture. The results are read from the bar itself,
 * from the navigator's stack and from counters in the callbacks. Whether a bar offers a way back
 * depends on the page it sits on, so the pushed bars are checked only after their route is up. The
 * theme is shared by all tests and is put back to light after each.
 */
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/kit_fixture.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/appbar/dv_clickable_app_bar.h"

#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
class DVAppBarTest : public KitFixture {
protected:
    void TearDown() override
    {
        // The divider test ends on the dark theme; without this line the tests after it would
        // start dark.
        ThemeState::instance().setThemeId(kThemeIdLight);
        KitFixture::TearDown();
    }
    // A page with the bar at its top.
    Route *pushPageWith(QWidget *bar, const QString &name = QStringLiteral("page"))
    {
        // The layout makes the bar a child of the page, so the caller keeps a plain pointer that
        // is valid only while the page lives.
        auto *page = new QWidget();
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bar);
        // The stretch takes the spare height, so the bar stays at the top.
        column->addStretch(1);
        Route *route = nav->pushPage(page, name);
        // Lets the show and layout events run; callers check visibility and positions right after
        // this.
        QCoreApplication::processEvents();
        return route;
    }
    DVAppBar *barOnHome(DVAppBarOptions o)
    {
        auto *bar = new DVAppBar(std::move(o), home);
        // No layout manages the bar here, so it is given the full width and its own preferred
        // height by hand.
        bar->setGeometry(0, 0, hostSize.width(), bar->sizeHint().height());
        bar->show();
        return bar;
    }
};

// Only the title is set. Tests start from this and change the option they are about, so the
// remaining values are the defaults.
DVAppBarOptions titled()
{
    DVAppBarOptions o;
    o.title = QStringLiteral("Budgets");
    return o;
}
} // namespace

// The title's left edge is the leading area plus the title spacing: 0 + 20 = 20 on the first page,
// 44 + 0 = 44 on a pushed page.
TEST_F(DVAppBarTest, TheFirstPageHasNoBackButtonAndAPushedPageHasOne)
{
    DVAppBar *root = barOnHome(titled());
    EXPECT_FALSE(root->canLeave());
    EXPECT_EQ(root->leadingView(), nullptr);
    EXPECT_EQ(root->effectiveTitleSpacing(), 20);
    EXPECT_EQ(root->titleRect().left(), 20);

    // Made without a parent: it finds out that it can leave only once it sits on the pushed page.
    auto *pushed = new DVAppBar(titled());
    pushPageWith(pushed);
    EXPECT_TRUE(pushed->canLeave());
    QWidget *back = pushed->findChild<QWidget *>("dv_app_bar_back_button");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->accessibleName(), S::a11y_back());
    EXPECT_EQ(pushed->leadingAreaWidth(), 44);
    EXPECT_EQ(pushed->effectiveTitleSpacing(), 0);
    EXPECT_EQ(pushed->titleRect().left(), 44);
}

// The back button goes through the route's setWillPop handler, which may refuse; the close button
// pops the page whatever that handler says.
TEST_F(DVAppBarTest, BackAsksThePageAndCloseDoesNot)
{
    bool mayLeave = false;
    auto *backBar = new DVAppBar(titled());
    Route *first = pushPageWith(backBar, "first");
    first->setWillPop([&mayLeave] { return mayLeave; });
    QWidget *back = backBar->findChild<QWidget *>("dv_app_bar_back_button");
    // The handler answers false here, so the route must still be on top.
    tap(back);
    EXPECT_EQ(nav->top(), first);
    // The key goes to the button itself, which shows that Return works as a tap does. Depth 1 then
    // means only the home page is left.
    back->setFocus();
    mayLeave = true;
    QTest::keyClick(back, Qt::Key_Return);
    EXPECT_EQ(nav->depth(), 1);

    DVAppBarOptions o = titled();
    // An empty icon still counts as set: it is enough to replace the back button with the close
    // button.
    o.closeIcon = QIcon();
    auto *closeBar = new DVAppBar(o);
    Route *second = pushPageWith(closeBar, "second");
    // This handler refuses each time, so a close button that asked it would leave the depth at 2.
    second->setWillPop([] { return false; });
    EXPECT_EQ(closeBar->findChild<QWidget *>("dv_app_bar_back_button"), nullptr);
    QWidget *close = closeBar->findChild<QWidget *>("dv_app_bar_close_button");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), S::common_close());
    tap(close);
    EXPECT_EQ(nav->depth(), 1);
}

// The line needs both the option and a light theme. Each case compares the bar's own answer with
// the pixels, so the two can't drift apart.
TEST_F(DVAppBarTest, OnlyLightThemesDrawTheDivider)
{
    struct Case {
        QString theme;
        bool withDivider;
        bool line;
    };
    const Case cases[] = {
        { kThemeIdLight, true, true },
        { kThemeIdLight, false, false },
        { kThemeIdDark, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.theme.toStdString() + (c.withDivider ? " divider" : ""));
        // Set before the bar is built and before the background colour is read below, so both
        // belong to the same theme.
        ThemeState::instance().setThemeId(c.theme);
        DVAppBarOptions o = titled();
        o.withDivider = c.withDivider;
        DVAppBar bar(o);
        bar.resize(300, 56);
        EXPECT_EQ(bar.drawsDivider(), c.line);
        const QImage img = bar.grab().toImage();
        // A pixel from the middle of the last row, where the divider is drawn. It differs from the
        // card background exactly when there is a line.
        const QColor bottom = img.pixelColor(150, img.height() - 1);
        const QColor bg = cardBgColorV2(currentTheme());
        EXPECT_EQ(bottom != bg, c.line) << bottom.name().toStdString();
    }
}

// The height is the toolbar plus the bottom view: 64 + 40 = 104. A bar with a bottom view draws no
// divider.
TEST_F(DVAppBarTest, PreferredHeightCountsTheBottomViewButNotTheDivider)
{
    DVAppBarOptions o = titled();
    o.toolbarHeight = 64;
    // This bar is built before `bottom` is set, so it shows the toolbar height alone.
    EXPECT_EQ(DVAppBar(o).preferredHeight(), 64);
    auto *bottom = new QWidget();
    bottom->setFixedHeight(40);
    o.bottom = bottom;
    DVAppBar withBottom(o);
    EXPECT_EQ(withBottom.preferredHeight(), 104);
    EXPECT_FALSE(withBottom.drawsDivider());
    EXPECT_EQ(DVAppBar(titled()).sizeHint().height(), 56);
}

TEST_F(DVAppBarTest, ATapOnTheBarScrollsToTheTopThenRunsTheCallback)
{
    auto *list = new QListWidget(home);
    for (int i = 0; i < 200; ++i)
        list->addItem(QString::number(i));
    list->setGeometry(0, 100, 300, 200);
    list->show();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // The list must really be scrolled down first, or the final check for 0 would prove nothing.
    ASSERT_GT(list->verticalScrollBar()->value(), 0);

    int taps = 0;
    // The first round has a list to scroll; the second asks for scrolling with no list and must
    // still run the callback. That makes two taps in all.
    for (bool attached : { true, false }) {
        SCOPED_TRACE(attached);
        DVAppBarOptions o = titled();
        o.tapScrollToTop = true;
        if (attached)
            o.scrollArea = list;
        o.onTap = [&taps] { ++taps; };
        // build() picks the class: with a tap handler it returns a ClickableAppBar, and for the
        // bare options below a plain DVAppBar.
        QWidget *bar = DVAppBar::build(o, home);
        auto *clickable = dynamic_cast<ClickableAppBar *>(bar);
        ASSERT_NE(clickable, nullptr);
        bar->setGeometry(0, 0, 300, 56);
        bar->show();
        // The middle of the 300 by 56 bar, away from its edges.
        tap(bar, QPoint(150, 28));
        // Removed at once, so the next round's bar doesn't lie over this one in the same place.
        delete bar;
    }
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_EQ(taps, 2);
    // Without a handler the plain bar is used.
    std::unique_ptr<QWidget> plain(DVAppBar::build(titled()));
    EXPECT_NE(dynamic_cast<DVAppBar *>(plain.get()), nullptr);
}

TEST_F(DVAppBarTest, SimpleBarActionsPickTheirViewAndLabel)
{
    const QIcon icon(QPixmap(24, 24));
    struct Case {
        const char *name;
        SimpleBarActionOptions options;
        BarActionKind kind;
        QString accessible;
        QString tooltip;
    };
    // Fills default options field by field, so each case names only what it sets.
    auto make = [&](auto fill) {
        SimpleBarActionOptions o;
        fill(o);
        return o;
    };
    // The label is taken from semanticsLabel, then tooltips, then title. A label of blanks still
    // counts as given: it hides the later ones and leaves both the accessible name and the tooltip
    // empty. An action with only a title shows it as text and so gets no tooltip.
    const Case cases[] = {
        { "icon and title", make([&](auto &o) {
             o.icon = icon;
             o.title = "Filter";
         }),
            BarActionKind::Icon, "Filter", "Filter" },
        { "title only", make([](auto &o) { o.title = "Done"; }), BarActionKind::Text, "Done", "" },
        { "tooltips over title", make([&](auto &o) {
             o.svgAsset = "assets/icons/checkbox_v2_checked.svg";
             o.tooltips = "Select";
             o.title = "ignored";
         }),
            BarActionKind::SvgAsset, "Select", "Select" },
        { "blank label wins", make([&](auto &o) {
             o.icon = icon;
             o.semanticsLabel = "   ";
             o.tooltips = "Search";
             o.title = "Search";
         }),
            BarActionKind::Icon, "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case: one click and one Space make 2.
        int taps = 0;
        std::unique_ptr<DVAppBarAction> a(DVAppBar::buildSimpleBarAction([&taps] { ++taps; }, c.options));
        EXPECT_EQ(a->kind(), c.kind);
        EXPECT_EQ(a->accessibleName(), c.accessible);
        EXPECT_EQ(a->toolTip(), c.tooltip);
        // The parent is needed to show and click the action. The unique_ptr still deletes it at
        // the end of the round, and a deleted child takes itself off its parent, so it is not
        // deleted twice.
        a->setParent(home);
        a->show();
        tap(a.get());
        a->setFocus();
        QTest::keyClick(a.get(), Qt::Key_Space);
        EXPECT_EQ(taps, 2);
    }
}

TEST_F(DVAppBarTest, HighlightedTextActionsTakeTheAccentColour)
{
    SimpleBarActionOptions o;
    o.title = "Save";
    std::unique_ptr<DVAppBarAction> plain(DVAppBar::buildSimpleBarAction({}, o));
    // `plain` was already built from these options, so the flag reaches only the second action.
    // Both get an empty callback, as only their style is read.
    o.highLight = true;
    std::unique_ptr<DVAppBarAction> lit(DVAppBar::buildSimpleBarAction({}, o));
    const AppTheme &theme = currentTheme();
    EXPECT_EQ(plain->textStyle(theme).color, theme.text(TextRole::AppBarTitle).color);
    EXPECT_EQ(lit->textStyle(theme).color, theme.color(ColorRole::Secondary));
}
