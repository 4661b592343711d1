/*
 * Drives the asset account, loan, debt and adjustment forms as a user would, with mouse clicks and
 * key presses, then checks the database rows, the server requests and the toasts that result. Most
 * tests share one fixture: a 420 by 800 host window holds a navigator with a plain base page, and
 * a form is shown or pushed on top of it. A typical test waits for its form, fills it in, saves,
 * waits for the form object to be destroyed and reads the stored rows back. Saving and reading
 * finish later through the event loop, so results are polled with a time limit. The tests outside
 * the fixture build one widget directly and check its layout rules and picks.
 */
#include "ui/asset/submit/submit_asset_common_widget.h"

#include "common/json/json.h"
#include "core/config/user_api_configs.h"
#include "core/database/database.h"
#include "core/functions.h"
#include "core/startup/service_wiring.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/asset/debtloan/append_debt_page.h"
#include "ui/asset/debtloan/submit_loan_page.h"
#include "ui/asset/diff/asset_diff_page.h"
#include "ui/asset/submit/asset_form_image_row.h"
#include "ui/asset/submit/asset_grid_widget.h"
#include "ui/asset/submit/asset_type_group_widget.h"
#include "ui/asset/submit/credit_day_sheets.h"
#include "ui/asset/submit/set_credit_limit_widget.h"
#include "ui/billpreview/bill_flag_dialog.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dv_option_item.h"
#include "ui/widget/dv_process_button.h"
#include "utils/money/dv_money_formatter.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include <future>

#include <gtest/gtest.h>

namespace {

// The forms in a narrow window (pushed as pages) over a fresh database and
// the API stand-in.
class AssetFormTest : public PresenterFixture {
protected:
    // The fixture's own set-up runs first, before the theme, routes and window are built on it.
    // The base page stays at the bottom of the navigator, so a test can pop its form and show the
    // next one from the same place.
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        DVMoneyFormatter::initFromNative();
        // The forms open through the app's route table.
        registerAppRoutes();
        host = std::make_unique<QWidget>();
        host->resize(420, 800);
        // The navigator is a child of the host, so destroying the host destroys it and the pages
        // it holds.
        nav = new Navigator(host.get());
        nav->setGeometry(0, 0, 420, 800);
        base = new QWidget;
        nav->pushPage(base, QStringLiteral("base"));
        host->show();
        pumpEvents(3);
    }
    void TearDown() override
    {
        // The window goes before the fixture is torn down, and the pumping between them lets
        // events left by the closing pages run while the fixture still exists.
        host.reset();
        pumpEvents(3);
        PresenterFixture::TearDown();
    }

    // Searches the whole tree below the navigator and returns the first visible widget of the
    // type. That is child order, not stacking order, so a test should keep one visible form of a
    // kind at a time. Null means none is visible.
    template<typename T> T *top() const
    {
        for (T *w : nav->findChildren<T *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The form opens through its route; a loaded machine takes longer to show it.
    template<typename T> QPointer<T> openedForm() const
    {
        // The result of the wait is ignored on purpose: after a timeout the search below gives
        // null, and the caller's own assertion reports it.
        pumpUntil([&] { return top<T>(); }, 3000);
        return top<T>();
    }
    // Looks through all descendants by object name, so nested rows are reached. A missing name, or
    // one that belongs to a widget of another type, gives null.
    template<typename T> T *find(QWidget *in, const char *name) const
    {
        return in->findChild<T *>(QString::fromLatin1(name));
    }
    void tap(QWidget *w)
    {
        // A fatal assertion returns from this helper alone. The test is marked as failed but
        // continues with its next line, so code after a tap can't assume that the click took
        // place.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        pumpEvents(5);
    }
    // Adds to the text already in the field instead of replacing it: " Two" typed into a field
    // that holds "Cash" gives "Cash Two".
    void type(QWidget *in, const char *field, const QString &text)
    {
        auto *edit = find<QLineEdit>(in, field);
        ASSERT_TRUE(edit) << field;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void tapDay(AssetDayGrid *grid, int day)
    {
        ASSERT_TRUE(grid);
        // The rectangle of a day is in the grid's own coordinates, which is what the click
        // expects, so no mapping is needed.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dayRect(day).center());
        pumpEvents(5);
    }
    // Waits until the form has left the navigator.
    template<typename T> bool waitClosed(const QPointer<T> &form)
    {
        // The pointer turns null when the form object is destroyed. Closed therefore means
        // deleted, and a form that is merely hidden still counts as open. The parameter is a
        // reference, so the caller's own pointer is watched.
        pumpUntil([&] { return !form; }, 3000);
        return !form;
    }
    // Reads from the database and not from a form, so the checks cover what a save really wrote.
    std::vector<Asset> stored() { return awaitTask(AssetDao().listAllAssets(uid, -1, std::nullopt, true)); }

    std::unique_ptr<QWidget> host;
    // Becomes null by itself once the host has deleted the navigator.
    QPointer<Navigator> nav;
    QWidget *base = nullptr;
};

// Icon and colour are fixed, so a test can tell that a stored icon was taken from the chosen type.
// The name is read as UTF-8.
AssetType typeOf(int type, int stype, const char *name)
{
    AssetType t;
    t.type = type;
    t.stype = stype;
    t.name = QString::fromUtf8(name);
    t.icon = QStringLiteral("ic_x");
    t.c = QStringLiteral("#123456");
    return t;
}

TEST_F(AssetFormTest, CreatesACashAccountByKeysAndClicks)
{
    // The second argument is the type of a new account and the fourth is an account to edit. Here
    // there is a type and no account, so the form creates one.
    SubmitAssetCommonWidget::show(base, typeOf(1, 11, "Cash"), std::nullopt, std::nullopt);
    QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->titleText(), S::asset_submit_create() + QStringLiteral("-Cash"));
    // Saving without a name is refused and keeps the form.
    tap(find<ProcessButton>(form, "asset_save_button"));
    // The form pointer would be null by now if the refused save had closed the page.
    EXPECT_TRUE(form);
    type(form, "asset_name_input", QStringLiteral("Wallet"));
    type(form, "asset_money_input", QStringLiteral("12.5"));
    tap(find<ProcessButton>(form, "asset_save_button"));
    ASSERT_TRUE(waitClosed(form));
    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, QStringLiteral("Wallet"));
    EXPECT_DOUBLE_EQ(all[0].money, 12.5);
    // This switch was not touched, so 1 is what a new account starts with.
    EXPECT_EQ(all[0].incount, 1);
    EXPECT_EQ(all[0].type, 1);
    EXPECT_EQ(all[0].stype, 11);
    EXPECT_EQ(all[0].icon, std::optional<QString>(QStringLiteral("ic_x")));
    // Type 1 is not a credit type, so no credit data may be attached to the row.
    EXPECT_FALSE(all[0].creditInfo);
}

// Enter in a field saves, as the save button does; a refused save keeps the form.
TEST_F(AssetFormTest, EnterInAFieldSavesTheForm)
{
    SubmitAssetCommonWidget::show(base, typeOf(1, 11, "Cash"), std::nullopt, std::nullopt);
    QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    QApplication::setActiveWindow(host.get());
    auto *money = find<QLineEdit>(form, "asset_money_input");
    ASSERT_TRUE(money);
    money->setFocus();
    QTest::keyClick(money, Qt::Key_Return);
    pumpEvents(5);
    EXPECT_TRUE(form) << "without a name the save is refused";
    type(form, "asset_name_input", QStringLiteral("Wallet"));
    // Qt reports the main Return key and the keypad Enter as two different keys. The refused save
    // above used the first and this one uses the second, so both are covered.
    QTest::keyClick(find<QLineEdit>(form, "asset_name_input"), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(waitClosed(form));
    // The money field was left empty, so a name alone is enough for a save to be accepted.
    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, QStringLiteral("Wallet"));
}

// The server took the account but this device could not store it: the form
// says so once, closes instead of offering a save that would send a second
// account, and a sync brings the account.
TEST_F(AssetFormTest, AnAcceptedAccountThatCannotBeStoredClosesTheFormAndSyncs)
{
    QStringList shown;
    setToastSink([&shown](const ToastRequest &r) { shown << r.text; });
    // Writes to the account table fail from here on while the server still answers normally, which
    // is how the account ends up accepted but not stored.
    failWritesOn(QStringLiteral("user_asset"));
    SubmitAssetCommonWidget::show(base, typeOf(1, 11, "Cash"), std::nullopt, std::nullopt);
    QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    type(form, "asset_name_input", QStringLiteral("Wallet"));
    type(form, "asset_money_input", QStringLiteral("12.5"));
    tap(find<ProcessButton>(form, "asset_save_button"));
    ASSERT_TRUE(waitClosed(form));
    // The sink holds a reference to the local list, so it must not outlive this test body.
    setToastSink({});
    // Comparing the whole list checks that the message came exactly once and that no other toast
    // was shown with it.
    EXPECT_EQ(shown, QStringList { S::write_saved_not_stored() });
    EXPECT_EQ(server.requestsTo("/asset/submit").size(), 1);
    // The sync may be requested a moment after the form has gone, so it is waited for.
    EXPECT_TRUE(pumpUntil([this] { return syncForced(); }, 3000));
}

// Compares real pixels with the theme's card colour. A field that kept a background from the
// previous theme would pass a check of its settings but show up in the picture.
TEST_F(AssetFormTest, TextRowsTakeTheCardColourOfEachThemeAsItChanges)
{
    SubmitAssetCommonWidget::show(base, typeOf(2, 23, "Card"), std::nullopt, std::nullopt);
    QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    // The form stays open while the theme changes under it.
    for (const QString &theme : { kThemeIdDark, kThemeIdLight, kThemeIdDark }) {
        // The fixture starts in the light theme, so dark, light, dark makes each step a real
        // change, including a return to a theme that was shown before.
        ThemeState::instance().setThemeId(theme);
        pumpEvents(5);
        for (const char *name : { "asset_name_input", "asset_remark_input", "asset_money_input" }) {
            auto *field = find<QLineEdit>(form, name);
            ASSERT_TRUE(field) << name;
            QWidget *row = field->parentWidget();
            // The row is grabbed rather than the field, so the picture shows the field as drawn
            // over its row. The field's geometry is relative to this same row and can be used as a
            // position in the image.
            const QImage shot = row->grab().toImage();
            // Left in the field, where the right-aligned text never reaches.
            const QPoint blank = field->geometry().topLeft() + QPoint(4, field->height() / 2);
            // The image is in device pixels. A field at (100, 10) that is 40 high has its blank
            // point at (104, 30), and with a pixel ratio of 2 the colour is read at (208, 60).
            EXPECT_EQ(shot.pixelColor(blank * shot.devicePixelRatio()).rgb(),
                currentTheme().color(ColorRole::Card).rgb())
                << name << " in " << theme.toStdString();
        }
    }
    // The theme state is shared by the whole process, and the tests without the fixture don't set
    // it, so it is put back to light.
    ThemeState::instance().setThemeId(kThemeIdLight);
}

// Fills in a card through its two day sheets and the switch row, then checks that each choice
// reached the stored credit data.
TEST_F(AssetFormTest, CreatesACreditCardWithStatementAndRepaymentDays)
{
    SubmitAssetCommonWidget::show(base, typeOf(2, 23, "Card"), std::nullopt, std::nullopt);
    QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    type(form, "asset_name_input", QStringLiteral("Visa"));
    type(form, "asset_money_input", QStringLiteral("-300"));

    tap(find<OptionItem>(form, "asset_state_date_row"));
    // If the sheet didn't open, a null grid is passed and the helper reports a failure instead of
    // the test reading through a null pointer.
    tapDay(top<ChooseDateSheet>() ? top<ChooseDateSheet>()->grid() : nullptr, 5);
    EXPECT_EQ(form->stateDate(), 5);

    tap(find<OptionItem>(form, "asset_pay_date_row"));
    SetCreditPayDateSheet *pay = top<SetCreditPayDateSheet>();
    ASSERT_TRUE(pay);
    // In this mode the chosen number is stored with a "d" behind it, so tapping 20 gives "20d". In
    // the other mode the value is the plain number.
    tap(find<QWidget>(pay, "pay_date_mode_days"));
    EXPECT_EQ(pay->payMode(), 1);
    tapDay(pay->grid(), 20);
    EXPECT_EQ(form->payDate(), std::optional<QString>(QStringLiteral("20d")));
    EXPECT_FALSE(top<SetCreditPayDateSheet>()) << "a tapped number closes the sheet";

    // One tap switches this row on, which is saved as a statein of 1.
    tap(find<OptionItem>(form, "asset_state_in_row"));
    tap(find<ProcessButton>(form, "asset_save_button"));
    ASSERT_TRUE(waitClosed(form));
    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(all[0].creditInfo);
    EXPECT_EQ(all[0].creditInfo->statedate, 5);
    EXPECT_EQ(all[0].creditInfo->paydate, std::optional<QString>(QStringLiteral("20d")));
    EXPECT_EQ(all[0].creditInfo->statein, 1);
    // No limit was entered. That is stored as -1 and not as a missing value, and the limit widget
    // shows -1 as not set.
    EXPECT_EQ(all[0].creditInfo->limit, std::optional<double>(-1));
    EXPECT_DOUBLE_EQ(all[0].money, -300);
}

TEST_F(AssetFormTest, ACardsStatementDayAndRepaymentDateCanBeClearedAgain)
{
    SubmitAssetCommonWidget::show(base, typeOf(2, 23, "Card"), std::nullopt, std::nullopt);
    QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    // The sheet may still be on its way in under load, and its first read
    // rebuilds every row when it lands; rows added to a shown form show a
    // moment later. Wait for all that before using the rows.
    const auto ready = [&] {
        if (!form || !form->isVisible() || !form->loaded())
            return false;
        for (const char *row : { "asset_state_date_row", "asset_pay_date_row" }) {
            QWidget *w = find<QWidget>(form, row);
            if (!w || !w->isVisible())
                return false;
        }
        return true;
    };
    pumpUntil(ready, 3000);
    ASSERT_TRUE(ready());
    // Pairs the object name of a row's clear icon with a check that reads the form's own value, so
    // both rows go through the same steps.
    struct Row {
        const char *clear;
        std::function<bool()> isSet;
    } rows[] = {
        { "asset_state_date_row_clear", [&] { return form->stateDate() >= 1; } },
        { "asset_pay_date_row_clear", [&] { return form->payDate().has_value(); } },
    };
    // Nothing set: no clear icon.
    for (const Row &r : rows) {
        QWidget *clear = find<QWidget>(form, r.clear);
        ASSERT_TRUE(clear) << r.clear;
        // Asks whether the icon would show if the form did, so the state of the windows around the
        // form has no influence.
        EXPECT_FALSE(clear->isVisibleTo(form)) << r.clear;
    }
    // The values are set directly, without the sheets, because this test is about clearing them.
    form->setStateDate(5);
    form->setPayDate(QStringLiteral("20d"));
    for (const Row &r : rows) {
        // A guarded pointer, because the tap may rebuild the rows and delete the icon that was
        // tapped.
        QPointer<QWidget> clear = find<QWidget>(form, r.clear);
        ASSERT_TRUE(clear && clear->isVisibleTo(form)) << r.clear;
        ASSERT_TRUE(r.isSet());
        tap(clear);
        EXPECT_FALSE(r.isSet()) << r.clear;
        // Clearing may rebuild the rows: look the icon up again.
        clear = find<QWidget>(form, r.clear);
        EXPECT_FALSE(clear && clear->isVisibleTo(form)) << r.clear;
    }
    // The loop accepts any value below 1 as cleared. This pins the exact one: an unset statement
    // day is -1.
    EXPECT_EQ(form->stateDate(), -1);
}

// The statement day and the repayment date by keys alone: each sheet's days
// have the keyboard as soon as it opens, the arrows, Home and End move the
// mark (never off the month), and Enter or Space chooses.
TEST_F(AssetFormTest, TheDaySheetsArePickedByKeys)
{
    SubmitAssetCommonWidget::show(base, typeOf(2, 23, "Card"), std::nullopt, std::nullopt);
    QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    // The first read rebuilds the rows, so tapping before it is done could hit a row that is about
    // to be replaced.
    pumpUntil([&] { return form->loaded(); }, 3000);
    // Qt gives keyboard focus to a widget in the active window, and the test finds the grid by
    // asking for the focus widget.
    QApplication::setActiveWindow(host.get());
    struct Case {
        const char *row;
        QList<Qt::Key> keys;
        std::function<QString()> chosen;
        QString expected;
    } cases[] = {
        // From day 1: right 4 times (5), down a week (12), left past nothing.
        { "asset_state_date_row",
            { Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return },
            [&] { return QString::number(form->stateDate()); }, QStringLiteral("12") },
        // Up from the first week stays; End is the 31st, up a week the 24th.
        { "asset_pay_date_row", { Qt::Key_Up, Qt::Key_End, Qt::Key_Down, Qt::Key_Up, Qt::Key_Space },
            [&] { return form->payDate().value_or(QString()); }, QStringLiteral("24") },
    };
    // The second case also presses Down on the last day, which must stay there: 1, Up 1, End 31,
    // Down 31, Up 24. Its result has no "d" because a new card's sheet opens in the plain day
    // mode.
    for (const Case &c : cases) {
        tap(find<OptionItem>(form, c.row));
        // The sheet may take the focus a little after the tap, so the focus widget is read again
        // on each round of the wait until it is a visible day grid.
        auto *grid = qobject_cast<AssetDayGrid *>(QApplication::focusWidget());
        pumpUntil(
            [&] {
                grid = qobject_cast<AssetDayGrid *>(QApplication::focusWidget());
                return grid && grid->isVisible();
            },
            3000);
        ASSERT_TRUE(grid) << c.row << " gave the keys to "
                          << (QApplication::focusWidget()
                                     ? QApplication::focusWidget()->metaObject()->className()
                                     : "nothing");
        // The last key closes the sheet and may delete the grid, so each key is sent through a
        // guarded pointer.
        QPointer<AssetDayGrid> held = grid;
        for (Qt::Key k : c.keys)
            if (held)
                QTest::keyClick(held, k);
        pumpUntil([&] { return !held || !held->isVisible(); }, 3000);
        EXPECT_FALSE(held && held->isVisible()) << c.row << ": the chosen day closes the sheet";
        EXPECT_EQ(c.chosen(), c.expected) << c.row;
    }
}

// Typed before the form's first read arrives: the read rebuilds the rows,
// and the field being typed in keeps the focus and the caret, so the next
// keys land after the first ones (a new card and an edited one, whose read
// takes longer).
TEST_F(AssetFormTest, TypingBeforeTheFirstReadKeepsTheFieldAndCaret)
{
    // This record is passed straight to the form and is not written to the database.
    Asset edited(uid);
    edited.assetId = 61;
    edited.name = QStringLiteral("Old");
    edited.type = Asset::typeCredit;
    edited.stype = 23;
    edited.creditInfo = CreditInfo();
    struct Case {
        const char *name;
        std::optional<AssetType> type;
        std::optional<Asset> asset;
        const char *field;
        // The expected text is what the field starts with, then the keys typed before the read,
        // then those typed after it. The edited card starts with "Old", so " Vi" and "sa" give
        // "Old Visa".
        QString before, after, expected;
    } cases[] = {
        { "new card, name", typeOf(2, 23, "Card"), std::nullopt, "asset_name_input", QStringLiteral("Vi"),
            QStringLiteral("sa"), QStringLiteral("Visa") },
        { "new card, remark", typeOf(2, 23, "Card"), std::nullopt, "asset_remark_input", QStringLiteral("da"),
            QStringLiteral("ily"), QStringLiteral("daily") },
        { "edited card, name", std::nullopt, edited, "asset_name_input", QStringLiteral(" Vi"),
            QStringLiteral("sa"), QStringLiteral("Old Visa") },
    };
    QApplication::setActiveWindow(host.get());
    for (const Case &c : cases) {
        // The database thread waits until the keys are typed.
        auto gate = std::make_shared<std::promise<void>>();
        // A shared future can be copied, so the posted job can hold its own copy and doesn't
        // depend on the lifetime of this variable.
        std::shared_future<void> open = gate->get_future().share();
        // The job blocks the database thread, so the form's first read, queued behind it, can't
        // finish until the gate opens.
        ASSERT_TRUE(DBProvider::db().post([open] { open.wait(); }));
        // Opens the gate once, either when called or at the end of the loop body. The destructor
        // matters when an assertion returns early: without it the database thread would wait for
        // good. The flag is needed because setting a promise twice throws.
        struct Release {
            std::shared_ptr<std::promise<void>> gate;
            bool done = false;
            void operator()()
            {
                if (!done)
                    gate->set_value();
                done = true;
            }
            ~Release() { (*this)(); }
        } release { gate };

        SubmitAssetCommonWidget::show(base, c.type, std::nullopt, c.asset);
        QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
        ASSERT_TRUE(form) << c.name;
        // Confirms that the gate holds. If the read had already arrived, the case would pass
        // without testing anything.
        ASSERT_FALSE(form->loaded()) << c.name;
        auto *first = find<QLineEdit>(form, c.field);
        ASSERT_TRUE(first) << c.name;
        first->setFocus();
        // Moves the caret to the end without selecting, so the keys are added to the existing text
        // and don't replace it.
        first->end(false);
        QTest::keyClicks(first, c.before);

        release();
        pumpUntil([&] { return form && form->loaded(); }, 3000);
        ASSERT_TRUE(form && form->loaded()) << c.name;
        // The field is taken from the current focus and not from the earlier pointer, because the
        // rebuild may have deleted the widget that was typed in.
        auto *typing = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(typing && form->isAncestorOf(typing)) << c.name;
        EXPECT_EQ(typing->objectName(), QString::fromLatin1(c.field)) << c.name;
        // Focus and caret are deliberately not set again. If the caret had jumped back to the
        // start, "Vi" followed by "sa" would read "saVi".
        QTest::keyClicks(typing, c.after);
        pumpEvents(3);
        EXPECT_EQ(find<QLineEdit>(form, c.field)->text(), c.expected) << c.name;
        nav->pop();
        // The old form has to be gone before the next case, or the search for a visible form could
        // find this one again.
        pumpUntil([&] { return !form; }, 3000);
    }
}

// The statement-day sheet in a wide window and a narrow one: the sheet stays
// shorter than the window and day 31 lies inside its panel.
TEST_F(AssetFormTest, TheDaySheetShowsEveryDayWideAndNarrow)
{
    for (const QSize size : { QSize(1400, 800), QSize(500, 900) }) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        host->resize(size);
        nav->setGeometry(QRect(QPoint(), size));
        // The callback does nothing because only the layout is looked at, and no day is chosen.
        auto *sheet = new ChooseDateSheet(QStringLiteral("Day"), 31, 3, [](int) {});
        OverlayOptions o;
        o.routeName = QStringLiteral("ChooseDateSheet");
        Route *route = pushOverlay(base, OverlayKind::Sheet, sheet, o);
        // Puts the sheet at the end of its way in, so the panel is measured in its final place and
        // not while it is still moving.
        route->setProgress(1);
        pumpEvents(5);
        auto *grid = sheet->findChild<AssetDayGrid *>();
        ASSERT_TRUE(grid);
        const QRect panel = route->panelRect();
        // The limit is three quarters of the window height: below 600 for the 800 high window and
        // below 675 for the 900 high one.
        EXPECT_LT(panel.height(), size.height() * 3 / 4) << "not the whole window";
        // The panel rectangle is in the route's coordinates, so the corner of the day is mapped
        // there first. Mapping between these widgets shifts a point without scaling it, so the
        // size can be used as it is.
        const QRect last(grid->mapTo(route, grid->dayRect(31).topLeft()), grid->dayRect(31).size());
        EXPECT_TRUE(panel.contains(last)) << "day 31 inside the panel";
        const QRect first(grid->mapTo(route, grid->dayRect(1).topLeft()), grid->dayRect(1).size());
        EXPECT_TRUE(panel.contains(first));
        nav->pop();
        pumpEvents(5);
    }
}

// A trailing "d" selects mode 1 and a plain number mode 0. A missing or unreadable value opens in
// mode 0 with the number 0. Changing the mode sets the number to -1 in each case, because a number
// picked in one mode doesn't carry over to the other.
TEST(SetCreditPayDateSheetTest, OpensOnItsValueAndSwitchingClearsTheMark)
{
    struct Case {
        std::optional<QString> value;
        int mode, marked;
    } cases[] = { { QStringLiteral("5d"), 1, 5 }, { QStringLiteral("12"), 0, 12 }, { std::nullopt, 0, 0 },
        { QStringLiteral("x"), 0, 0 } };
    for (const Case &c : cases) {
        SetCreditPayDateSheet sheet(c.value, {});
        EXPECT_EQ(sheet.payMode(), c.mode) << c.value.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(sheet.selectedNumber(), c.marked);
        // The modes are 0 and 1, so this expression gives the other one.
        sheet.setPayMode(1 - c.mode);
        EXPECT_EQ(sheet.selectedNumber(), -1);
    }
}

// Opens the loan page directly with its route name, fills in a name and an amount, and checks the
// account that the save creates.
TEST_F(AssetFormTest, OpensALoanByKeysAndClicks)
{
    auto *page = new SubmitLoanPage(Asset::stypeLoan, std::nullopt);
    nav->pushPage(page, Routes::kSubmitLoan);
    pumpEvents(5);
    // The page is deleted when it closes. This pointer notices that, and the raw one must not be
    // used after the save.
    QPointer<QWidget> held = page;
    EXPECT_EQ(page->titleText(), S::title_add_loan());
    type(page, "debt_name_input", QStringLiteral("Ann"));
    type(page, "debt_money_input", QStringLiteral("250.5"));
    tap(find<ProcessButton>(page, "debt_save_button"));
    ASSERT_TRUE(waitClosed(held));
    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, Asset::typeDebtLoan);
    EXPECT_EQ(all[0].stype, Asset::stypeLoan);
    EXPECT_DOUBLE_EQ(all[0].money, 250.5);
    ASSERT_TRUE(all[0].loanInfo);
    // The amount is kept in two places, as the account's money and in its loan data, and both have
    // to agree.
    EXPECT_DOUBLE_EQ(all[0].loanInfo->money.value_or(0), 250.5);
    // No date was entered, so the form fills in a start date itself.
    EXPECT_TRUE(all[0].loanInfo->startdate);
}

// The form must work on its own copy: after a refused save neither the record it was opened with
// nor the stored row may show the new name, while the typed text stays ready for another try.
TEST_F(AssetFormTest, AFailedSaveKeepsTheCallersRecordAndTheForm)
{
    Asset cash(uid);
    cash.assetId = 5;
    cash.name = QStringLiteral("Cash");
    cash.money = 20;
    cash.currency = QStringLiteral("USD");
    cash.icon = QString();
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(cash)));
    // The failure is set for the next request to this address, so the second save further down
    // goes through.
    peer->failNext("/asset/submit", ApiFault::EmptyMessage);
    SubmitAssetCommonWidget::show(base, std::nullopt, std::nullopt, cash);
    QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    type(form, "asset_name_input", QStringLiteral(" Two"));
    tap(find<ProcessButton>(form, "asset_save_button"));
    // Ends when saving is over or the form is gone, so a form that closed wrongly is reported by
    // the assertion below and not read through a null pointer.
    pumpUntil([&] { return !(form && form->isSaving()); }, 1000);
    ASSERT_TRUE(form) << "the form stays open";
    EXPECT_FALSE(form->isSaving());
    EXPECT_EQ(form->editAsset()->name, QStringLiteral("Cash"));
    EXPECT_FALSE(toasts.isEmpty()) << "the failure is told";
    EXPECT_EQ(stored().front().name, QStringLiteral("Cash"));
    // Trying again with the server back saves; multi-currency is off, so the
    // account keeps its currency.
    tap(find<ProcessButton>(form, "asset_save_button"));
    ASSERT_TRUE(waitClosed(form));
    EXPECT_EQ(stored().front().name, QStringLiteral("Cash Two"));
    EXPECT_EQ(stored().front().currency, std::optional<QString>(QStringLiteral("USD")));
}

// The type of an edited account is looked up by its numbers in the local type table, and a
// bank-bound type also needs its icon to match a bank row. Without a match the label falls back to
// the general type name.
TEST_F(AssetFormTest, AnEditedAccountTakesItsTypeFromTheLocalTable)
{
    const auto typeRow = [](const char *name, int type, int stype) {
        AssetType t;
        t.type = type;
        t.stype = stype;
        t.name = QString::fromUtf8(name);
        t.icon = QStringLiteral("ic_type");
        t.c = QStringLiteral("#00ff00");
        // The type column holds the type as JSON text, not as a nested object, so it is turned
        // into a string first.
        return Json { { "name", "section" }, { "type", dumpJsonText(t.toJson()).toStdString() } };
    };
    putRow(QStringLiteral("asset_type"), typeRow("Cash", 1, 11));
    putRow(QStringLiteral("asset_type"), typeRow("Debit card", 1, 12));
    putRow(QStringLiteral("bank"), Json { { "name", "ICBC" }, { "icon", "ic_icbc" }, { "c", "#ff0000" } });
    struct Case {
        const char *name;
        int stype;
        QString icon;
        std::optional<QString> typeName;
        std::optional<QString> bank;
        QString shown;
    } cases[] = {
        { "plain type found", 11, QStringLiteral("ic_old"), QStringLiteral("Cash"), std::nullopt,
            QStringLiteral("Cash") },
        { "bank-bound with a known icon", 12, QStringLiteral("ic_icbc"), QStringLiteral("Debit card"),
            QStringLiteral("ICBC"), QStringLiteral("ICBC") },
        { "bank-bound with an unknown icon", 12, QStringLiteral("ic_none"), std::nullopt, std::nullopt,
            AssetType::getTypeName(1) },
        { "not in the table", 13, QStringLiteral("ic_old"), std::nullopt, std::nullopt,
            AssetType::getTypeName(1) },
    };
    for (const Case &c : cases) {
        Asset a(uid);
        a.assetId = 40 + c.stype;
        a.name = QStringLiteral("Acc");
        a.type = 1;
        a.stype = c.stype;
        a.icon = c.icon;
        SubmitAssetCommonWidget::show(base, std::nullopt, std::nullopt, a);
        QPointer<SubmitAssetCommonWidget> form = openedForm<SubmitAssetCommonWidget>();
        ASSERT_TRUE(form) << c.name;
        // The type and bank are known after the form's read, so checking earlier would see the
        // values from before the lookup.
        pumpUntil([&] { return form->loaded(); }, 3000);
        pumpEvents(20);
        EXPECT_EQ(form->selectedType().name, c.typeName) << c.name;
        EXPECT_EQ(form->bank() ? std::optional<QString>(form->bank()->name) : std::nullopt, c.bank) << c.name;
        EXPECT_EQ(find<QLabel>(form, "asset_type_row_value")->text(), c.shown) << c.name;
        ASSERT_TRUE(form->typeIcon());
        // The icon follows the best match: the bank's icon if a bank was found, then the icon from
        // the type table, and otherwise the one stored with the account.
        EXPECT_EQ(form->typeIcon()->iconPath(),
            c.bank           ? QStringLiteral("ic_icbc")
                : c.typeName ? QStringLiteral("ic_type")
                             : c.icon)
            << c.name;
        nav->pop();
        pumpEvents(10);
    }
}

// A limit of 0 is a real limit and is shown as an amount, while -1 and a missing value both read
// as not set. With a shared card the widget shows the card's name and its limit, counting a
// missing limit as 0.
TEST(SetCreditLimitWidgetTest, ShowsTheOwnLimitTheSharedCardOrNotSet)
{
    Asset shared(QStringLiteral("u"));
    shared.name = QStringLiteral("Owner");
    shared.creditInfo = CreditInfo();
    // A copy with its own credit data, so setting the limit here leaves the first card without
    // one.
    Asset limited = shared;
    limited.creditInfo->limit = 5000;
    struct Case {
        std::optional<double> limit;
        std::optional<Asset> card;
        QStringList texts;
    } cases[] = {
        { 0, std::nullopt, { formatMoney(0.0) } },
        { -1, std::nullopt, { S::common_not_set() } },
        { std::nullopt, std::nullopt, { S::common_not_set() } },
        { std::nullopt, shared,
            { QStringLiteral("Owner"),
                S::account_credit_limit() + QStringLiteral(": ") + formatMoney(0.0) } },
        { std::nullopt, limited,
            { QStringLiteral("Owner"),
                S::account_credit_limit() + QStringLiteral(": ") + formatMoney(5000.0) } },
    };
    for (const Case &c : cases) {
        SetCreditLimitWidget w;
        w.setValues(c.limit, c.card);
        // The number -99 marks a case without a limit in the failure message.
        EXPECT_EQ(w.texts(), c.texts) << c.limit.value_or(-99);
    }
}

TEST_F(AssetFormTest, DebtFormsCarryTheirImages)
{
    ServiceWiring::install();
    // A new loan without images sends the text "null".
    auto *page = new SubmitLoanPage(Asset::stypeLoan, std::nullopt);
    nav->pushPage(page, Routes::kSubmitLoan);
    pumpEvents(5);
    QPointer<QWidget> held = page;
    ASSERT_TRUE(page->images());
    EXPECT_FALSE(page->images()->isOpen());
    tap(page->images()->row());
    EXPECT_TRUE(page->images()->isOpen()) << "a tap on the row opens the panel";
    type(page, "debt_name_input", QStringLiteral("Ann"));
    type(page, "debt_money_input", QStringLiteral("10"));
    tap(find<ProcessButton>(page, "debt_save_button"));
    ASSERT_TRUE(waitClosed(held));
    // The extra field is itself JSON text inside the form data, so it has to be parsed before its
    // entries can be read.
    const Json extra = Json::parse(last("asset/submit").formField(QStringLiteral("extra")).toStdString());
    // This is the four-letter text and not a JSON null. A missing entry would read as an empty
    // string and fail here.
    EXPECT_EQ(extra.value("images", std::string()), "null");

    // Editing a borrowing opens with its images as uploaded items and keeps them.
    const Asset debt = stored().front();
    Bill bill = Bill::newInstance(uid, Bill::DebtBorrow, std::nullopt, 1700000000, 100,
        QStringList { QStringLiteral("k1"), QStringLiteral("k2") });
    // The bill is tied to the account created above, so the debt page has a stored account to work
    // with.
    bill.assetid = debt.assetId;
    ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(bill)));
    auto *edit = new AppendDebtPage(std::nullopt, bill);
    nav->pushPage(edit, Routes::kAppendDebt);
    pumpEvents(20);
    ASSERT_TRUE(edit->images());
    // The panel is open without a tap because the bill already has images. On the new loan above
    // it started closed.
    EXPECT_TRUE(edit->images()->isOpen());
    EXPECT_TRUE(edit->images()->isPrepared());
    EXPECT_EQ(edit->images()->imageKeys(),
        std::optional<QStringList>({ QStringLiteral("k1"), QStringLiteral("k2") }));
    QPointer<AppendDebtPage> editing = edit;
    // Saves with nothing changed, so images lost on the way would be the form's doing.
    edit->onSave();
    pumpUntil([&] { return !editing || !editing->isSaving(); }, 5000);
    const std::optional<Bill> saved = awaitTask(BillDao().findById(QVariant(bill.id)));
    ASSERT_TRUE(saved);
    // List comparison includes the order, so the images must come back in the same sequence.
    EXPECT_EQ(saved->images, std::optional<QStringList>({ QStringLiteral("k1"), QStringLiteral("k2") }));
}

TEST_F(AssetFormTest, AdjustmentTakesItsMarksFromTheFlagDialog)
{
    // Two levels are needed: the outer one tells whether the callback ran at all, the inner one
    // whether it delivered an adjustment.
    std::optional<std::optional<AssetDiffParams>> answer;
    // Set before the page is opened, so that the page is built with bill images off.
    UserApiConfigs::_save(QStringLiteral("billimageon"), Json(0));
    AssetDiffPage::show(
        base, [&answer](std::optional<AssetDiffParams> p) { answer = p; }, 150, 100);
    QPointer<AssetDiffPage> page = openedForm<AssetDiffPage>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->flagShown());
    EXPECT_FALSE(page->images()) << "no image row while bill images are off";
    // An adjustment starts left out of income and expense.
    EXPECT_EQ(find<QLabel>(page, "asset_diff_flag_value")->text(), S::bill_flag_not_count_short());
    // The dialog's answer: the marks, and whether the row stays.
    tap(find<OptionItem>(page, "asset_diff_flag"));
    QPointer<BillFlagDialog> dialog;
    // The dialog may appear some time after the tap, so it is looked for in up to 100 rounds of
    // event handling.
    for (int i = 0; i < 100 && !dialog; ++i) {
        dialog = nav->findChild<BillFlagDialog *>(QStringLiteral("bill_flag_dialog"));
        pumpEvents(5);
    }
    ASSERT_TRUE(dialog);
    tap(dialog->notCountRow());
    tap(dialog->findChild<QWidget *>(QStringLiteral("bill_flag_confirm")));
    ASSERT_TRUE(waitClosed(dialog));
    // Tapping the mark it started with clears it.
    EXPECT_EQ(find<QLabel>(page, "asset_diff_flag_value")->text(), S::common_not_select());
    // Switching the feature off in the dialog removes the row.
    page->setFlag(false, 1);
    // The row is hidden and not deleted, so it can still be found by name.
    EXPECT_TRUE(find<OptionItem>(page, "asset_diff_flag")->isHidden());
    page->generate();
    pumpEvents(10);
    ASSERT_TRUE(answer && *answer);
    // The mark passed in with the switched-off row still reaches the result, so hiding the row
    // doesn't reset it.
    EXPECT_EQ((*answer)->billflag, 1);
    EXPECT_FALSE((*answer)->images) << "no images: none";
}

// A new section starts whenever the type differs from the entry before, and equal types further
// apart are not joined. Types 1, 1, 2, 1 after the none entry give the none section, then accounts
// 1 and 2, then 3, then 4.
TEST(AssetGridWidgetTest, SectionsFollowTheEntriesAndTypes)
{
    const auto account = [](qint64 id, int type) {
        Asset a(QStringLiteral("u"));
        a.assetId = id;
        a.type = type;
        return ChooseAssetItem::of(a);
    };
    using Kind = AssetGridSection::Kind;
    const QList<AssetGridSection> s = AssetGridWidget::sections(
        { ChooseAssetItem::none(), account(1, 1), account(2, 1), account(3, 2), account(4, 1) });
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0].kind, Kind::none);
    EXPECT_EQ(s[1].assets.size(), 2);
    EXPECT_EQ(s[2].assets.size(), 1);
    EXPECT_EQ(s[2].assets[0].assetId, 3);
    EXPECT_EQ(s[3].assets[0].assetId, 4);
    const QList<AssetGridSection> empty = AssetGridWidget::sections({ ChooseAssetItem::placeholder() });
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0].kind, Kind::empty);
    ChooseAssetItem prepared;
    prepared.grid = ChooseAssetItemGrid();
    // Reading through value gives a default section if the list is empty, so a wrong result fails
    // the check instead of reading out of range.
    EXPECT_EQ(AssetGridWidget::sections({ prepared }).value(0).kind, Kind::error)
        << "a section with no account";

    // The pairs sit on both sides of each limit: 500, 768 and 1100 already belong to the next
    // range, and from 1100 on the count goes back to 4.
    struct Width {
        double width;
        int columns;
    } widths[] = { { 499, 4 }, { 500, 6 }, { 767, 6 }, { 768, 8 }, { 1099, 8 }, { 1100, 4 } };
    for (const Width &w : widths)
        EXPECT_EQ(AssetGridWidget::columnCount(w.width), w.columns) << w.width;
    // Past what the width's count allows, a wide sheet shows more columns
    // rather than tiles wider than a phone's.
    const Width shown[] = { { 499, 4 }, { 767, 6 }, { 1000, 8 }, { 1099, 8 }, { 1100, 8 }, { 1400, 10 } };
    for (const Width &w : shown) {
        EXPECT_EQ(AssetGridWidget::shownColumns(w.width), w.columns) << w.width;
        // With 24 taken off for the margins, a tile may be at most 140 wide. At 1100, four columns
        // would make tiles of 269, so eight are shown at 134.5 each. At 1400, ten columns give
        // 137.6.
        EXPECT_LE((w.width - 24) / AssetGridWidget::shownColumns(w.width), 140.0) << w.width;
    }
    EXPECT_DOUBLE_EQ(AssetGridWidget::childAspectRatio(499, true), 1.3);
    EXPECT_DOUBLE_EQ(AssetGridWidget::childAspectRatio(500, true), 1.6);
    EXPECT_DOUBLE_EQ(AssetGridWidget::childAspectRatio(500, false), 1.1);
}

// A tile is addressed by its section and its place in it. The none entry is section 0, accounts 1
// and 2 form section 1 and account 3 is section 2, so (1, 1) is account 2 and (2, 0) is account 3.
TEST(AssetGridWidgetTest, ATapPicksTheTileUnderIt)
{
    const auto account = [](qint64 id, int type) {
        Asset a(QStringLiteral("u"));
        a.assetId = id;
        a.type = type;
        a.name = QStringLiteral("A%1").arg(id);
        return ChooseAssetItem::of(a);
    };
    QList<std::optional<Asset>> picked;
    AssetGridWidget::Options o;
    o.chooserItems = { ChooseAssetItem::none(), account(1, 1), account(2, 1), account(3, 2) };
    o.onChooseAsset = [&picked](std::optional<Asset> a) { picked << a; };
    AssetGridWidget grid(o);
    // The height is computed for this width so that the tiles of all sections fit inside the
    // widget and can be clicked.
    grid.resize(420, grid.heightForWidth(420));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.tileRect(0, 0).center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.tileRect(1, 1).center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.tileRect(2, 0).center());
    ASSERT_EQ(picked.size(), 3);
    // Picking the none entry also calls the callback, with an empty value, so choosing no account
    // can be told apart from not choosing.
    EXPECT_FALSE(picked[0]);
    EXPECT_EQ(picked[1]->assetId, 2);
    EXPECT_EQ(picked[2]->assetId, 3);
}

// Checks the column count and cell shape for both values of the language switch, the text for a
// type without a name, and that a click reports the type in that cell.
TEST(AssetTypeGroupWidgetTest, ColumnsByLanguageAndCellsPickTheirType)
{
    EXPECT_EQ(AssetTypeGroupWidget::columnCount(true), 5);
    EXPECT_EQ(AssetTypeGroupWidget::columnCount(false), 4);
    EXPECT_DOUBLE_EQ(AssetTypeGroupWidget::childAspectRatio(true), 1.0);
    EXPECT_DOUBLE_EQ(AssetTypeGroupWidget::childAspectRatio(false), 1.5);
    AssetType nameless;
    nameless.type = 1;
    EXPECT_EQ(AssetTypeGroupWidget::cellName(nameless), QStringLiteral("Error"));
    AssetTypeGroup group;
    group.title = QStringLiteral("Bank");
    AssetType a = nameless;
    a.stype = 11;
    a.name = QStringLiteral("Cash");
    // Both types have the same name and differ in stype alone, so the check at the end proves
    // which cell was hit.
    AssetType b = a;
    b.stype = 12;
    group.types = QList<AssetType> { a, b };
    std::optional<AssetType> chosen;
    AssetTypeGroupWidget w(
        group, [&chosen](const AssetType &t) { chosen = t; }, QColor());
    w.resize(400, w.heightForWidth(400));
    QTest::mouseClick(&w, Qt::LeftButton, {}, w.cellRect(1).center());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->stype, 12);
}

} // namespace
