// Sheets and dialogs as a person meets them against dovane-server, wide and
// narrow: each stands in one opaque panel with its title and options inside
// it, sized for the window.
#include "../navigator/panel_checks.h"
#include "core/l10n/language_manager.h"
#include "core/network/api_environment_wiring.h"
#include "generated/l10n/s/account.h"
#include "real_server_app_fixture.h"
#include "ui/asset/submit/asset_type_group_widget.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/book/list/book_list_page.h"
#include "ui/card/card_submit_page.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "ui/widget/simple_option_list_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Signs a user in once per test, then opens the same route at a wide and a narrow window size and
// measures what stands on screen. A round resizes the window, pushes the route, waits for its
// content, puts the opening transition at its end, measures, and pops back until only the home is
// left, which the next round builds on. Rectangles are compared in the route's own coordinates, so
// parts of different parents can be held against one panel. Screenshots are taken along the way,
// mostly ahead of the measuring.
const QSize kSizes[] = { QSize(1400, 800), QSize(500, 900) };

class SheetPanelsServerFlowTest : public RealServerAppFixture {
protected:
    // Signed in on the server, the window active so focus and keys reach it.
    void start(const QString &address)
    {
        // A fatal failure inside a helper returns only from that helper; the wrapper makes this
        // one stop as well.
        ASSERT_NO_FATAL_FAILURE(signUpAndStart(address));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    std::string sizeText() const
    {
        // The window's actual size, not the one asked for, so a message tells what was really
        // measured.
        return std::to_string(window->width()) + "x" + std::to_string(window->height());
    }
    void resizeTo(QSize size)
    {
        window->resize(size);
        // The navigator follows the central widget through layout, so the round goes on only when
        // both have the same size. Measuring earlier would take the old width.
        ASSERT_TRUE(waitFor([&] { return nav()->size() == window->centralWidget()->size(); }));
        pumpEvents(5);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Waits until the route of that name is on top and its content is a T. The wait's own result
    // is dropped because `found` carries it: null after a time-out or for content of another type,
    // so callers assert on the pointer.
    template<typename T> T *topContent(const QString &route)
    {
        T *found = nullptr;
        waitFor([&] {
            found = topName() == route ? dynamic_cast<T *>(nav()->top()->content()) : nullptr;
            return found != nullptr;
        });
        return found;
    }
    // The overlay on top, fully shown: its title and every given part
    // inside its panel, the panel opaque and within the window.
    void expectInsideOnePanel(QWidget *title, const QList<QWidget *> &parts)
    {
        Route *route = nav()->top();
        ASSERT_TRUE(route);
        // Jumps to the end of the opening transition instead of waiting for it, so the panel is
        // measured where it comes to rest.
        route->setProgress(1);
        pumpEvents(3);
        const QRect panel = route->panelRect();
        EXPECT_TRUE(route->rect().contains(panel)) << sizeText();
        ASSERT_TRUE(title);
        EXPECT_TRUE(panel.contains(panel_checks::inRoute(route, title)))
            << sizeText() << " title outside the panel";
        for (QWidget *w : parts)
            EXPECT_TRUE(panel.contains(panel_checks::inRoute(route, w)))
                << sizeText() << " " << w->objectName().toStdString() << " outside the panel";
        // The check answers with text, so a failure prints the points themselves; empty means that
        // none was found.
        EXPECT_EQ(panel_checks::unpaintedPoints(route), "") << sizeText() << " unpainted in the panel";
        // Counted over the whole navigator, not this route alone: a sheet opened over a form must
        // not darken the window twice.
        EXPECT_EQ(panel_checks::dimLayers(nav()), 1) << sizeText();
    }
};

TEST_F(SheetPanelsServerFlowTest, TheAccountTypeSheetHoldsItsTitleAndIconedTypesInOneOpaquePanel)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("types@example.com")));
    // The language is chosen through static calls and not held by the fixture, so it is kept here
    // and put back at the end.
    const AppLocale before = LanguageManager::getCurrentLocaleNoneNull();
    // The fixture keeps its own request environment; the language the
    // requests name is the one the app's start-up wires in.
    const ApiEnvironment shipped = ApiEnvironmentWiring::build();
    // Just these two hooks are taken over. Replacing the whole environment would also drop what
    // the fixture put there, such as its signOut.
    ApiEnvironment::current().languageCode = shipped.languageCode;
    ApiEnvironment::current().countryCode = shipped.countryCode;
    // The two Chinese locales share the language code and differ in the country, which is why the
    // requests need the country hook too.
    const AppLocale locales[]
        = { AppLocale::of(QStringLiteral("en")), AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")),
              AppLocale::of(QStringLiteral("zh"), QStringLiteral("HK")) };
    for (const AppLocale &locale : locales)
        for (const QSize size : kSizes) {
            SCOPED_TRACE(locale.toString().toStdString());
            // The language comes before the push because a switch builds the home again; a sheet
            // already open would not survive as the thing under test.
            ASSERT_FALSE(LanguageManager::chooseLanguage(locale));
            ASSERT_NO_FATAL_FAILURE(resizeTo(size));
            NamedRoutes::push(Routes::kChooseAssetTypeSheetV2);
            auto *sheet = topContent<ChooseAssetTypeSheetV2>(Routes::kChooseAssetTypeSheetV2);
            ASSERT_TRUE(sheet) << topName().toStdString();
            // A list stored in the language before is asked for again.
            ASSERT_TRUE(waitFor([&] { return sheet->groupWidgets().size() == 5 && !sheet->loading(); }))
                << sheet->groupWidgets().size();
            pumpEvents(5);
            auto *area = sheet->findChild<QWidget *>(QStringLiteral("asset_type_sheet_groups"));
            ASSERT_TRUE(area);
            // Taken before the checks, so a failing one still leaves its picture.
            shot(QStringLiteral("asset_type_sheet_%1_%2.png").arg(locale.toString()).arg(size.width()));
            ASSERT_NO_FATAL_FAILURE(expectInsideOnePanel(sheet->titleView(), { area }));
            // Every type of the server's list within the first screen: the
            // cells stay a phone's size however wide the sheet is.
            const QRect shown = panel_checks::inRoute(nav()->top(), area);
            // Counted across all groups and compared at the end; without it, empty groups would
            // pass every check in the loop.
            int types = 0;
            for (AssetTypeGroupWidget *g : sheet->groupWidgets()) {
                const QList<AssetType> list = g->typeGroup().types.value_or(QList<AssetType>());
                for (int i = 0; i < list.size(); ++i, ++types) {
                    // cellRect is in the group's coordinates. Its corner is mapped to the route
                    // and its size kept, which makes it comparable with `shown`.
                    const QRect cell(g->mapTo(nav()->top(), g->cellRect(i).topLeft()), g->cellRect(i).size());
                    // Square cells in Chinese: there the list scrolls.
                    if (locale.languageCode == QStringLiteral("en")) {
                        EXPECT_TRUE(shown.contains(cell))
                            << sizeText() << " " << list[i].name.value_or(QString()).toStdString();
                    }
                    EXPECT_LE(cell.width(), 100) << sizeText();
                    // The whole name, drawn inside its cell under the picture.
                    const AssetTypeGroupWidget::NameLabel label = g->nameLabel(i);
                    // Comparing with the full name also catches a label that was shortened to fit.
                    EXPECT_EQ(label.text, list[i].name.value_or(QString())) << sizeText();
                    // Measures the text with the label's own font, box and flags. The result may
                    // be larger than the box when the text does not fit, which is how an overflow
                    // is noticed.
                    const QRect drawn
                        = QFontMetrics(label.font).boundingRect(label.box, label.flags, label.text);
                    // Both rectangles are in the group's coordinates here, so nothing is mapped.
                    EXPECT_TRUE(g->cellRect(i).contains(drawn))
                        << sizeText() << " " << label.text.toStdString() << " drawn outside its cell";
                    // A floor for the font, so that a long name is not made to fit by shrinking it
                    // until it cannot be read.
                    EXPECT_GE(label.font.pixelSize(), 9) << label.text.toStdString();
                }
            }
            EXPECT_EQ(types, 8);
            nav()->pop();
            // The pop is complete only at depth 1; the next round would otherwise push onto a
            // sheet still leaving.
            ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
        }
    LanguageManager::chooseLanguage(before);
}

TEST_F(SheetPanelsServerFlowTest, TheCreditLimitSheetAndItsDialogStandInOpaquePanelsWithTheirTitles)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("limit@example.com")));
    // Built by hand and passed as a route argument, so the form opens without going through the
    // type sheet.
    AssetType card;
    card.type = 2;
    card.stype = 21;
    card.name = QStringLiteral("Credit Card");
    for (const QSize size : kSizes) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        // The form takes its layout from this flag: 1400 is over 1000 and gives the desktop form,
        // 500 gives the narrow one.
        NamedRoutes::push(Routes::kSubmitAssetCommonWidget,
            { { QStringLiteral("assetType"), QVariant::fromValue(card) },
                { QStringLiteral("desktop"), size.width() > 1000 } });
        ASSERT_TRUE(waitFor([&] { return onTop(QStringLiteral("asset_limit_row")) != nullptr; }))
            << topName().toStdString();
        nav()->top()->setProgress(1);
        // Every row of the form within its page, its value in sight: a long
        // hint wraps instead of widening the form. The form's first load
        // builds its rows anew, laid out a turn of the event loop later,
        // which a loaded machine reaches after the rows were first found.
        const char *const rows[]
            = { "asset_type_row", "asset_limit_row", "asset_currency_row", "asset_incount_row" };
        // Looks the row up afresh on each call, since a pointer from before the form's load could
        // be to a row already replaced. A missing row counts as outside. Only the left and right
        // edges are compared, so a row further down the form still passes.
        auto inPanel = [&](const char *row) {
            QWidget *w = onTop(QString::fromLatin1(row));
            const QRect panel = nav()->top()->panelRect();
            const QRect at = w ? panel_checks::inRoute(nav()->top(), w) : QRect();
            return w && at.left() >= panel.left() && at.right() <= panel.right();
        };
        auto loaded = [&] {
            auto *form = nav()->top()->findChild<SubmitAssetCommonWidget *>();
            return form && form->loaded();
        };
        // The result is dropped on purpose: after a time-out the checks below name the load or the
        // row that failed.
        waitFor([&] { return loaded() && std::all_of(std::begin(rows), std::end(rows), inPanel); });
        EXPECT_TRUE(loaded()) << sizeText();
        for (const char *row : rows) {
            // Tells a row that is missing from one that is too wide, which inPanel alone would
            // report alike.
            ASSERT_TRUE(onTop(QString::fromLatin1(row))) << row;
            EXPECT_TRUE(inPanel(row)) << sizeText() << " " << row << " wider than the form";
        }
        // Home at depth 1 plus the form makes 2. The option sheet and the dialog come on top of
        // that, and both must be gone when this depth is reached again.
        const int formDepth = nav()->depth();
        ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_limit_row")));
        auto *sheet = topContent<SimpleOptionListSheet>(QStringLiteral("credit_limit_options"));
        ASSERT_TRUE(sheet) << topName().toStdString();
        pumpEvents(5);
        shot(QStringLiteral("credit_limit_sheet_%1.png").arg(size.width()));
        ASSERT_NO_FATAL_FAILURE(expectInsideOnePanel(sheet->titleView(), { sheet->listView() }));
        // Equal heights rule out both faults at once: a shorter list would have to scroll, a
        // taller one would leave blank space under the last option.
        EXPECT_EQ(sheet->listView()->height(), sheet->listView()->contentHeight(sheet->listView()->width()))
            << sizeText() << " the three options, no more room";

        // "Set a limit" asks for it in a dialog with its title and a placeholder.
        sheet->listView()->setFocus();
        // Return acts on the current row, so the first option is made current before the key is
        // sent.
        sheet->listView()->setCurrentIndex(sheet->listView()->listModel()->index(0));
        QTest::keyClick(sheet->listView(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("text_field_dialog_v2"); }))
            << topName().toStdString();
        nav()->top()->setProgress(1);
        pumpEvents(5);
        shot(QStringLiteral("credit_limit_dialog_%1.png").arg(size.width()));
        auto *title = qobject_cast<QLabel *>(onTop(QStringLiteral("dialog_v2_title")));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), S::account_credit_limit());
        auto *field = qobject_cast<QLineEdit *>(onTop(QStringLiteral("dv_input_v2_field")));
        ASSERT_TRUE(field);
        field->setFocus();
        // A field gets the focus only in an active window, so the message lists visibility, the
        // active window and the present focus to show which of them was lacking.
        ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }))
            << sizeText() << " visible " << field->isVisible() << " active "
            << (QApplication::activeWindow() == window.get()) << " focus "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
        // The hint shows in the focused, centred field.
        const QString hint = field->placeholderText();
        // With an empty hint the two pictures below would have nothing to differ by.
        EXPECT_FALSE(hint.isEmpty());
        const QImage withHint = field->grab().toImage();
        field->setPlaceholderText(QString());
        // The same field is drawn again without its hint; equal pictures mean that the hint never
        // reached the screen.
        EXPECT_NE(withHint, field->grab().toImage()) << sizeText() << " no hint drawn";
        // Put back so the dialog is measured as the user sees it.
        field->setPlaceholderText(hint);
        ASSERT_NO_FATAL_FAILURE(expectInsideOnePanel(title, { field }));
        QTest::keyClicks(field, QStringLiteral("5000"));
        QTest::keyClick(field, Qt::Key_Return);
        // Confirming the amount has to close the dialog and leave the form on top, not the option
        // sheet.
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == formDepth; })) << topName().toStdString();
        nav()->pop();
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
}

TEST_F(SheetPanelsServerFlowTest, TheCardFormOpensInADialogThatHoldsItWithoutScrollBars)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("cards@example.com")));
    for (const QSize size : kSizes) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        const bool desktop = size.width() > 1000;
        NamedRoutes::push(Routes::kCardSubmit, { { QStringLiteral("desktop"), desktop } });
        auto *page = topContent<CardSubmitPage>(Routes::kCardSubmit);
        ASSERT_TRUE(page) << topName().toStdString();
        Route *route = nav()->top();
        route->setProgress(1);
        pumpEvents(5);
        shot(QStringLiteral("card_form_%1.png").arg(size.width()));
        // At 1400 the form is a dialog over the home, at 500 a page of its own.
        EXPECT_EQ(route->isOverlay(), desktop);
        const QRect panel = route->panelRect();
        EXPECT_TRUE(route->rect().contains(panel)) << sizeText();
        // The smaller of the two, so a window below 480 would only be asked for its own width. At
        // 500 the bound is still 480, and the height bound is 560 at both sizes.
        EXPECT_GE(panel.width(), std::min(480, size.width())) << sizeText();
        EXPECT_GE(panel.height(), std::min(560, size.height())) << sizeText();
        auto *scroll = page->findChild<QScrollArea *>();
        ASSERT_TRUE(scroll);
        // Wide content would bring up the horizontal bar, tall content the vertical one; neither
        // may show at either size.
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << sizeText();
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << sizeText() << " the form fits";
        if (desktop) {
            EXPECT_EQ(panel_checks::unpaintedPoints(route), "") << sizeText();
        }
        nav()->pop();
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
}

TEST_F(SheetPanelsServerFlowTest, TheBookListKeepsItsSearchFieldOneLineHighAndItsTilesACoversSize)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("books@example.com")));
    // Wide as a dialog and as a page, and narrow as a page.
    for (const auto &[size, desktop] :
        { std::pair { kSizes[0], true }, { kSizes[0], false }, { kSizes[1], false } }) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        NamedRoutes::push(Routes::kBookList, { { QStringLiteral("desktop"), desktop } });
        auto *page = topContent<BookListPage>(Routes::kBookList);
        ASSERT_TRUE(page) << topName().toStdString();
        // The new user has exactly one book. The grid is tested first because it may not be there
        // yet.
        ASSERT_TRUE(waitFor([&] { return page->grid() && page->grid()->model()->rowCount() == 1; }));
        nav()->top()->setProgress(1);
        pumpEvents(5);
        // The flag is part of the name, or the second wide round would overwrite the picture of
        // the first.
        shot(QStringLiteral("book_list_%1_%2.png").arg(size.width()).arg(desktop));
        auto *search = qobject_cast<QLineEdit *>(onTop(QStringLiteral("book_search_input")));
        ASSERT_TRUE(search);
        QWidget *box = search;
        // Climbs from the bare line edit to the box drawn around it: it stops at the first
        // ancestor at least 40 high, or at the page's direct child. A 24 high edit in a 44 high
        // box ends at the box.
        while (box->parentWidget() && box->parentWidget() != page && box->height() < 40)
            box = box->parentWidget();
        EXPECT_LE(box->height(), 80) << sizeText() << " the search field";
        // No book matches: the hint shows, the field stays one line high.
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("zzz"));
        // isHidden looks at the grid's own hidden state, whatever its parents do, so it turns true
        // when the page itself puts the grid away.
        ASSERT_TRUE(waitFor([&] { return page->grid()->isHidden(); }));
        pumpEvents(3);
        // The same box is measured again: with the grid gone the layout has room to give away, and
        // the field must not take it.
        EXPECT_LE(box->height(), 80) << sizeText() << " the search field without matches";
        // Selecting everything lets a single Backspace clear the search and bring the grid back.
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        ASSERT_TRUE(waitFor([&] { return !page->grid()->isHidden(); }));
        pumpEvents(3);
        const QRect tile = page->grid()->visualRect(page->grid()->model()->index(0, 0));
        // The upper bounds catch a tile stretched across a wide window, the lower one below a tile
        // that collapsed. Only sizes are compared, so the viewport's coordinates need no mapping.
        EXPECT_LE(tile.width(), 560) << sizeText();
        EXPECT_LE(tile.height(), 240) << sizeText();
        EXPECT_GE(tile.height(), 80) << sizeText();
        nav()->pop();
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
}

} // namespace
