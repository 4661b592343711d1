/*
 * Drives a sheet of selectable options, its title bar's action buttons and coloured option cards,
 * checking picks, accent marks, row heights and part placement. Interactive tests put widgets
 * under the fixture's home and reach them by object name, then send mouse and key events. The
 * option sheet is pushed as an overlay with a callback that records picks in a list shared by the
 * fixture. Layout and painting tests build widgets directly and read sizes, rectangles or pixels
 * without opening an overlay.
 */
#include "ui/theme/theme_state.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/sheet/listsheet/list_sheet_action_button.h"
#include "ui/widget/sheet/sheet_option_colored_item_widget.h"
#include "ui/widget/sheet/sheet_title_widget.h"
#include "ui/widget/simple_option_list_sheet.h"

#include <QImage>
#include <QPainter>

namespace {
class SimpleOptionListSheetTest : public KitFixture {
protected:
    // The callback is installed before the options are moved into the sheet, so an onSelected that
    // a test set itself would be replaced. Picks arrive in order as index and text pairs.
    SimpleOptionListSheet *open(SimpleOptionListSheetOptions o)
    {
        o.onSelected = [this](int i, const QString &text) { picked << qMakePair(i, text); };
        auto *sheet = new SimpleOptionListSheet(std::move(o));
        pushOverlay(home, OverlayKind::Sheet, sheet);
        pumpEvents(5);
        return sheet;
    }
    ListSheetView *list() const
    {
        auto *sheet = find<SimpleOptionListSheet>("simple_option_list_sheet");
        return sheet ? sheet->findChild<ListSheetView *>("list_sheet_list") : nullptr;
    }
    // Dereferences list() unchecked, so a test must first assert that the list was found; list()
    // gives null when the sheet is not open.
    QPoint rowCentre(int row) const { return list()->visualRect(list()->model()->index(row, 0)).center(); }
    QList<QPair<int, QString>> picked;
};

SimpleOptionListSheetOptions threeOptions()
{
    SimpleOptionListSheetOptions o;
    o.title = QStringLiteral("Sort by");
    o.options = { "Time", "Amount", "Category" };
    return o;
}

// Whether the row shows anything in the accent colour (the check mark).
bool rowHasAccent(SimpleOptionListSheet &sheet, int row)
{
    ListSheetView *list = sheet.listView();
    QImage img(360, 56, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read, so the image holds the
        // finished row.
        QPainter p(&img);
        list->listDelegate()->row.paint(p, img.rect(), row);
    }
    // The comparison is exact: blended edge pixels do not count, and one pixel of the pure accent
    // colour is enough.
    const QColor accent = currentTheme().color(ColorRole::Secondary);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == accent)
                return true;
    return false;
}
} // namespace

TEST_F(SimpleOptionListSheetTest, OptionsArePickedByMouseAndByKeyAndTheSheetStaysOpen)
{
    open(threeOptions());
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->model()->rowCount(), 3);
    // Row 1 is "Amount". The click is recorded once, and Enter below must record the same pair
    // again, which gives two equal entries.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCentre(1));
    // The clicked row is the current one for the keys.
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Enter);
    EXPECT_EQ(picked, (QList<QPair<int, QString>> { { 1, "Amount" }, { 1, "Amount" } }));
    // Down moves the current row from 1 to 2, and Space then picks "Category" as the third entry.
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_EQ(picked.last(), qMakePair(2, QString("Category")));
    // The caller closes the sheet, not the tap.
    EXPECT_EQ(nav->top()->content(), find<SimpleOptionListSheet>("simple_option_list_sheet"));
    // Given options: nothing loads and no spinner shows.
    EXPECT_FALSE(find<SimpleOptionListSheet>("simple_option_list_sheet")->loadingShown());
}

TEST_F(SimpleOptionListSheetTest, TheCheckMarkFollowsTheSelectedIndex)
{
    // -1 selects nothing, so all three rows must stay without the accent; 0 and 2 cover the first
    // and last rows.
    for (int selected : { -1, 0, 2 }) {
        SCOPED_TRACE(selected);
        SimpleOptionListSheetOptions o = threeOptions();
        o.selectedIndex = selected;
        SimpleOptionListSheet sheet(o);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(rowHasAccent(sheet, row), row == selected) << row;
    }
}

TEST_F(SimpleOptionListSheetTest, AShortSubtitleListLeavesLaterRowsWithOneLine)
{
    SimpleOptionListSheetOptions o = threeOptions();
    // Two subtitles for three options: rows 0 and 1 get one each, and row 2 is past the end of the
    // list and gets none.
    o.subTitles = QList<QString> { "newest first", "largest first" };
    SimpleOptionListSheet sheet(o);
    EXPECT_EQ(sheet.subTitleAt(1), "largest first");
    EXPECT_FALSE(sheet.subTitleAt(2));
    EXPECT_GT(sheet.itemHeight(1, 360), sheet.itemHeight(2, 360));
    // Screen readers get title and subtitle in one string, joined by a full-width comma.
    EXPECT_EQ(
        sheet.listView()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), "Time，newest first");
    // Shrink-wrapped: the sheet asks for its title and its rows only.
    EXPECT_EQ(sheet.sizeHint().height(),
        SheetTitleWidget::kHeight + 2 * sheet.itemHeight(0, 360) + sheet.itemHeight(2, 360));
}

TEST_F(SimpleOptionListSheetTest, ActionButtonsSizeAndOrderTheirParts)
{
    const QFont font = currentTheme().font(TextRole::BodyMedium);
    ActionItem text;
    text.text = "Edit";
    ActionItem icon;
    icon.icon = QIcon(QPixmap(20, 20));
    // Has both text and icon. Its copy differs in iconAfterText alone, so any change in order
    // comes from that flag.
    ActionItem after = text;
    after.icon = icon.icon;
    after.iconAfterText = true;
    ActionItem before = after;
    before.iconAfterText = false;

    EXPECT_EQ(layoutListSheetAction(text, font).size.height(), 32);
    // The width is a lower bound because the text's own width depends on the font, while the
    // height is fixed at 32.
    EXPECT_GE(layoutListSheetAction(text, font).size.width(), 64);
    EXPECT_TRUE(layoutListSheetAction(text, font).icon.isEmpty());
    // With no text to measure, the icon button has one exact size.
    EXPECT_EQ(layoutListSheetAction(icon, font).size, QSizeF(48, 36));
    EXPECT_TRUE(layoutListSheetAction(icon, font).text.isEmpty());
    // Comparing left edges proves the order without fixing the gap or the text width.
    EXPECT_LT(layoutListSheetAction(after, font).text.left(), layoutListSheetAction(after, font).icon.left());
    EXPECT_LT(
        layoutListSheetAction(before, font).icon.left(), layoutListSheetAction(before, font).text.left());
}

TEST_F(SimpleOptionListSheetTest, TitleActionsAreTappedByMouseAndKey)
{
    int taps = 0;
    ActionItem add;
    add.text = "Add";
    // The identifier doubles as the button's object name, which is how findChild locates it below.
    add.semanticsIdentifier = "list_sheet_add_action";
    add.onTap = [&taps] { ++taps; };
    auto *title = new SheetTitleWidget("Tags", std::nullopt, { add }, home);
    title->setGeometry(0, 0, 400, 56);
    title->show();
    auto *button = title->findChild<ListSheetActionButton *>("list_sheet_add_action");
    ASSERT_NE(button, nullptr);
    tap(button);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    // One tap from the mouse and one from Return; a key press that fired twice would give 3.
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(button->accessibleName(), "Add");
}

TEST_F(SimpleOptionListSheetTest, ColouredOptionCardsLayOutByLookAndSubtitle)
{
    // Builds a fresh card per call. A card used inside a single expectation lives until that
    // statement ends, so its margins and layout can be read in place.
    auto card = [](bool v2, bool last, std::optional<QString> sub) {
        SheetOptionColoredItemOptions o;
        o.title = "Scan a receipt";
        o.subTitle = sub;
        o.color = QColor(0xFF2E98FF);
        o.isV2 = v2;
        o.isLast = last;
        return std::make_unique<SheetOptionColoredItemWidget>(o);
    };
    // A V2 card that is not last has no bottom margin, so stacked cards are 10 apart through the
    // next card's top margin. The last card adds the closing 10 itself.
    EXPECT_EQ(card(true, false, {})->outerMargin(), QMargins(12, 10, 12, 0));
    EXPECT_EQ(card(true, true, {})->outerMargin(), QMargins(12, 10, 12, 10));
    EXPECT_EQ(card(false, true, {})->outerMargin(), QMargins(16, 16, 16, 16));
    const AppTheme &theme = currentTheme();
    EXPECT_EQ(card(false, false, {})->layoutFor(QSize(360, 80), theme).radius, 12);
    EXPECT_EQ(card(true, false, {})->layoutFor(QSize(360, 80), theme).radius, 8);
    // An empty subtitle is the single-line card.
    auto empty = card(false, false, QString());
    // A present but empty string must behave like no subtitle: no second line, an empty rectangle
    // and the same height as the card built with none.
    EXPECT_FALSE(empty->hasSubTitle());
    EXPECT_TRUE(empty->layoutFor(QSize(360, 80), theme).subTitle.isEmpty());
    EXPECT_EQ(empty->sizeHint().height(), card(false, false, {})->sizeHint().height());
    EXPECT_GT(card(false, false, QString("two lines"))->sizeHint().height(), empty->sizeHint().height());
}

TEST_F(SimpleOptionListSheetTest, ColouredOptionCardsAreTappedByMouseAndKey)
{
    int taps = 0;
    SheetOptionColoredItemOptions o;
    o.title = "Import";
    o.color = QColor(0xFF25B87A);
    o.showArrow = true;
    o.semanticsIdentifier = "import_option";
    o.onTap = [&taps] { ++taps; };
    auto *w = new SheetOptionColoredItemWidget(o, home);
    // The card is given its own preferred height, so the tap and the arrow layout below use
    // realistic geometry.
    w->setGeometry(0, 0, 360, w->sizeHint().height());
    w->show();
    auto *found = home->findChild<SheetOptionColoredItemWidget *>("import_option");
    ASSERT_EQ(found, w);
    tap(found);
    found->setFocus();
    QTest::keyClick(found, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
    // showArrow has to reserve a non-empty rectangle at the size the card really has.
    EXPECT_FALSE(found->layoutFor(found->size(), currentTheme()).arrow.isEmpty());
}
