/*
 * Tests the icon picker from its parts up to the whole widget: colour row, icon tile, grouped icon
 * list, search and confirm. The fixture fills the store with icon rows before a picker is opened,
 * so the list loads from there without a request. Taps change the picker's own state and preview,
 * and the owner hears of a choice only on confirm. Loading and searching run through the event
 * loop, so open() and waitSearch() pump events before anything is checked.
 */
#include "core/functions.h"
#include "support/presenter_fixture.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/iconpicker/color_picker_widget.h"
#include "ui/widget/iconpicker/icon_list_page.h"
#include "ui/widget/iconpicker/icon_picker_widget.h"
#include "ui/widget/iconpicker/icon_widget.h"

#include <QLineEdit>
#include <QTest>

namespace {

TEST(ColorPickerRow, MarksThePresetOrRingsACustomColour)
{
    struct Case {
        const char *what;
        std::optional<QColor> current;
        int markedPreset; // 1..19, 0 for none
        bool ring;
    };
    const QList<Case> cases {
        { "preset 8", QColor(0xFFDC0083), 8, false },
        { "no preset", QColor(0xFF123456), 0, true },
        { "nothing chosen", std::nullopt, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ColorPickerWidget row(c.current, [](const QColor &) {});
        const auto items = row.items();
        // Item 0 stands for a free colour and shows the ring; items 1 to 19 are the presets.
        ASSERT_EQ(items.size(), 20);
        EXPECT_EQ(items[0]->showsRing(), c.ring);
        // A marked preset has a dot of 28, the others 24. The loop starts at 1, so markedPreset 0
        // matches nothing.
        for (int i = 1; i < items.size(); ++i)
            EXPECT_EQ(items[i]->dotSize(), i == c.markedPreset ? 28 : 24) << i;
    }
}

TEST(ColorPickerRow, TapsAndTheFreePickerReportColours)
{
    QList<QColor> reported;
    ColorPickerWidget row(std::nullopt, [&](const QColor &c) { reported << c; });
    row.resize(900, 56);
    row.show();
    // With no current colour the row still remembers a default, so the two values must be kept
    // apart.
    EXPECT_EQ(row.rememberedColor(), QColor(0xFF4CAF50));
    QTest::mouseClick(row.items()[3], Qt::LeftButton);
    EXPECT_EQ(reported, QList<QColor> { QColor(0xFF2E98FF) });
    EXPECT_EQ(row.items()[3]->dotSize(), 28);
    // A free colour becomes both the current and the remembered one, and the mark moves from
    // preset 3 to the ring.
    row.pickCustom(QColor(0xFF101010));
    EXPECT_EQ(row.current(), QColor(0xFF101010));
    EXPECT_EQ(row.rememberedColor(), QColor(0xFF101010));
    EXPECT_TRUE(row.items()[0]->showsRing());
    EXPECT_EQ(row.items()[3]->dotSize(), 24);
}

TEST(IconTile, FallsBackToThePhoneImageOrTheSmiley)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    // No icon at all and an icon that is present but empty are different cases: the first gives
    // the phone image in the hint colour, the second the smiley.
    const IconTileLook none = resolveIconTile(std::nullopt, std::nullopt, true);
    EXPECT_EQ(none.content, IconTileLook::Content::image);
    EXPECT_TRUE(none.icon.endsWith(QStringLiteral("cate_phone.png")));
    EXPECT_EQ(none.color, currentTheme().color(ColorRole::Hint));
    const IconTileLook empty = resolveIconTile(QString(), QColor(0xFF00A497), true);
    EXPECT_EQ(empty.content, IconTileLook::Content::smiley);
    // The card is a tint at 15 percent of the chosen colour; the tolerance allows for rounding in
    // the stored alpha. An image icon gets the full colour instead, as the last check shows.
    EXPECT_NEAR(empty.card.alphaF(), 0.15, 0.01);
    const IconTileLook emoji = resolveIconTile(QStringLiteral("🐷"), QColor(0xFF00A497), true);
    EXPECT_EQ(emoji.content, IconTileLook::Content::text);
    const IconTileLook image = resolveIconTile(QStringLiteral("https://r/x.png"), QColor(0xFF00A497), true);
    EXPECT_EQ(image.card, QColor(0xFF00A497));
}

class IconPickerTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        // Five rows make two groups. Rows h1 and h2 carry a group name and open a group without
        // being listed as icons; rice and tea fall under the first and bus under the second. Row
        // order therefore matters.
        for (const auto &[group, name] : std::vector<std::pair<const char *, const char *>> {
                 { "餐饮", "h1" }, { "", "rice" }, { "", "tea" }, { "交通", "h2" }, { "", "bus" } }) {
            Json row { { "name", name }, { "icon", std::string("e-") + name } };
            if (*group)
                row["groupname"] = group;
            putRow(QStringLiteral("category_icon"), row);
        }
        // Marks the icon list as just refreshed, so opening the picker sends no request to the
        // server.
        recordExpire(CategoryIconPresenter::kRefreshKey);
        host = std::make_unique<QWidget>();
        host->resize(420, 760);
        host->show();
    }
    void TearDown() override
    {
        // The host takes the picker with it, and this must happen before the base class tears down
        // what the picker works with.
        host.reset();
        pumpEvents(5);
        PresenterFixture::TearDown();
    }
    IconPickerWidget *open(std::optional<QString> icon, std::optional<QColor> color)
    {
        // The host is the parent and owns the picker, so tests do not delete it.
        auto *picker = new IconPickerWidget(
            icon, color,
            [this](std::optional<QString> i, std::optional<QColor> c) {
                confirmed.append({ i, c });
            },
            host.get());
        picker->setGeometry(host->rect());
        picker->show();
        // The groups arrive later, through the event loop; the limit keeps a failed load from
        // hanging the test.
        pumpUntil([&] { return !picker->listPage()->loader()->groups().isEmpty(); }, 2000);
        pumpEvents(20); // the grid lays its cells out
        return picker;
    }
    void tapCell(IconListPage *page, int row)
    {
        QListView *grid = page->grid();
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the view itself.
        QTest::mouseClick(
            grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    }
    void tapGroup(IconListPage *page, int row)
    {
        QListView *list = page->groupList();
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }
    void waitSearch(IconPickerWidget *picker)
    {
        for (int i = 0; i < 60; ++i) {
            pumpEvents(10);
            // Before the typing pause is over nothing is loading yet, so loading() alone would end
            // the wait too early. The round count must first pass the pause, at ten to a round
            // plus a small margin, and 60 rounds are the limit.
            if (!picker->listPage()->loader()->loading() && i > IconPickerWidget::kSearchPauseMs / 10 + 2)
                break;
        }
    }

    std::unique_ptr<QWidget> host;
    QList<std::pair<std::optional<QString>, std::optional<QColor>>> confirmed;
};

TEST_F(IconPickerTest, TappedIconsReachThePreviewAndConfirm)
{
    auto *picker = open(QStringLiteral("e-rice"), QColor(0xFF00A497));
    IconListPage *page = picker->listPage();
    ASSERT_EQ(page->loader()->groups().size(), 2);
    EXPECT_EQ(server.requestsTo("/category/iconlist").size(), 0) << "refreshed just now";
    // Only the two icons of the first group, rice and tea, are shown at the start.
    EXPECT_EQ(page->gridModel()->rowCount(), 2);
    tapCell(page, 0); // the icon the picker held: nothing
    EXPECT_EQ(picker->currentIcon(), QStringLiteral("e-rice"));
    tapCell(page, 1);
    EXPECT_EQ(picker->currentIcon(), QStringLiteral("e-tea"));
    EXPECT_EQ(picker->preview()->look().icon, QStringLiteral("e-tea"));
    // Another group's icon at the same position is another icon.
    tapGroup(page, 1);
    EXPECT_EQ(page->loader()->groupIndex(), 1);
    tapCell(page, 0);
    EXPECT_EQ(picker->currentIcon(), QStringLiteral("e-bus"));

    QTest::mouseClick(picker->colorRow()->items()[5], Qt::LeftButton);
    QTest::mouseClick(picker->findChild<DVButtonV2 *>(QStringLiteral("icon_picker_confirm")), Qt::LeftButton);
    // The taps above reported nothing to the owner: the single entry comes from the confirm button
    // and carries the last icon and colour together.
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0].first, QStringLiteral("e-bus"));
    EXPECT_EQ(confirmed[0].second, QColor(0xFF6D24DA));
    EXPECT_TRUE(picker->isVisible()) << "the caller closes the sheet";
}

TEST_F(IconPickerTest, TypingSearchesAfterThePauseAndBlanksShowTheGroups)
{
    auto *picker = open(std::nullopt, std::nullopt);
    IconListLoader *loader = picker->listPage()->loader();
    picker->searchField()->setFocus();
    QTest::keyClicks(picker->searchField(), QStringLiteral("ric"));
    EXPECT_FALSE(loader->groups().isEmpty()) << "nothing before the pause";
    waitSearch(picker);
    // A search result replaces the groups, so an empty group list shows that the search has run.
    EXPECT_TRUE(loader->groups().isEmpty());
    ASSERT_EQ(loader->searchResult().size(), 1);
    EXPECT_EQ(loader->searchResult()[0].name, QStringLiteral("rice"));

    // Text of blanks only counts as no search and brings both groups back.
    picker->searchField()->setText(QStringLiteral("   "));
    waitSearch(picker);
    EXPECT_EQ(loader->groups().size(), 2);
    EXPECT_TRUE(picker->listPage()->groupList()->isVisibleTo(picker));
}

TEST(IconGrid, ColumnsByWindowClass)
{
    // The number of columns follows the window size: 3 for the small phone, 4 for the larger one
    // and 5 for the tablet.
    EXPECT_EQ(IconGridSettings::forWindow(QSizeF(360, 560)).columns, 3);
    EXPECT_EQ(IconGridSettings::forWindow(QSizeF(420, 800)).columns, 4);
    const auto tablet = IconGridSettings::forWindow(QSizeF(900, 700));
    EXPECT_EQ(tablet.columns, 5);
    EXPECT_EQ(tablet.iconSize, 42);
}

} // namespace
