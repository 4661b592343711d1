/*
 * Tests the export page from its option rows to the finished workbook. The fixture signs a user
 * in, selects a ledger and replaces the save dialog and the toasts by hooks that record into
 * members, so a run needs no real dialog and its effects can be compared. Options are read back
 * through the rows' accessible names, filter sheets are found in the top route, and a written file
 * is opened again and checked cell by cell. Several hooks and settings are process-wide, so what
 * SetUp or a test installs has to be undone before the next test.
 */
#include "core/routes/route_names.h"
#include "ui/export/export_page.h"

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/records/record_services.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "support/xlsx_reader.h"
#include "ui/base/animations.h"
#include "ui/base/dv_tappable.h"
#include "ui/export/export_filter_sheets.h"
#include "ui/export/export_image_confirm_dialog.h"
#include "ui/navigator/nav_host.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"

#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

// Opens the page with a signed-in user and ledger 7, and keeps what the page reports: toasts,
// suggested file names and the path the save dialog answers with.
class ExportPageTest : public NavHost<PresenterFixture> {
protected:
    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        // Sheets open and close without a transition to wait for.
        Animations::setInstant(true);
        Navigator::setMain(nav);
        // A resolver already in place is kept; otherwise a bill title is simply its key.
        if (!RecordServices::instance().text)
            RecordServices::instance().text = [](const QString &key) { return key; };
        // Signed in by default, because the filter choosers refuse to open without a user. The
        // token is a placeholder; a test that needs the server's answer sets a known one.
        AccountManager::instance().onPreLogin(
            Json { { "id", uid.toStdString() }, { "name", "Amy" } }, QStringLiteral("tok"));
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        // Stands in for the system's save dialog: it notes the name the page suggests and answers
        // with savePath, where an empty optional means the user closed the dialog.
        ImageFileDialogs::setSaveFile([this](QWidget *, QString name) -> QCoro::Task<std::optional<QString>> {
            suggested << name;
            co_return std::optional<QString>(savePath); // a copy: the member stays
        });
        Book home(7, uid);
        home.name = QStringLiteral("Home");
        // The page starts with the current ledger selected, so this has to come before it is
        // opened.
        BookManager::instance().switchBook(home, false);
        savePath = dir.filePath(QStringLiteral("chosen.xlsx"));
    }
    void TearDown() override
    {
        // This hook and the toast sink capture the fixture, so they are removed before it is
        // destroyed.
        ImageFileDialogs::setSaveFile({});
        setToastSink(nullptr);
        Navigator::setMain(nullptr);
        AccountManager::resetForTest();
        NavHost<PresenterFixture>::TearDown();
    }

    // Gives null when the page did not come up, so tests assert on the result before using it.
    ExportPage *open()
    {
        NamedRoutes::push(Routes::kExport, {}, nav);
        waitFor([this] { return topName() == "ExportPage"; });
        return nav->top() ? nav->top()->findChild<ExportPage *>() : nullptr;
    }
    // A row's accessible name reads "title, value", which checks both at once. An unknown id gives
    // "<missing>", so the comparison fails with a readable text instead of a crash.
    QString row(ExportPage *page, const char *id) const
    {
        auto *r = page->findChild<DVTappable *>(QString::fromLatin1(id));
        return r ? r->accessibleName() : QStringLiteral("<missing>");
    }
    // Bills count up from id 500 and amount 10.25, one second apart, so the last one is the
    // newest: with three, that is 502 with 12.25. Images go to the first, the oldest.
    void saveBills(int count, std::optional<QStringList> images = std::nullopt)
    {
        std::vector<Bill> bills;
        for (int i = 0; i < count; ++i) {
            Bill b;
            b.id = 500 + i;
            b.userid = uid;
            b.bookId = 7;
            b.type = Bill::Spend;
            b.money = 10.25 + i;
            b.time = 1709626150 + i;
            b.status = Bill::StatusSynced;
            if (i == 0)
                b.images = images;
            bills.push_back(b);
        }
        awaitTask(BillDao().saveAll(bills));
    }
    // The navigator is given the host's new size by hand, so both change together.
    void resizeHost(QSize s)
    {
        host->resize(s);
        nav->setGeometry(QRect(QPoint(0, 0), s));
    }
    // Looks in the top route, so null means not open yet or closed again; the tests wait on both.
    template<typename T> T *sheet() const { return nav->top() ? nav->top()->findChild<T *>() : nullptr; }

    QStringList toasts;
    QStringList suggested;
    // The save dialog's answer; empty stands for a cancel.
    std::optional<QString> savePath;
};

TEST_F(ExportPageTest, AFirstVisitShowsEveryOptionAtAll)
{
    ExportPage *page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(row(page, "export_sort"), "Bill Sorting, Sort by time (Desc)");
    EXPECT_EQ(row(page, "export_books"), "Export from Which Ledger, Home");
    for (const char *id : { "export_date", "export_type", "export_asset", "export_tags", "export_category" })
        EXPECT_TRUE(row(page, id).endsWith(", All")) << id << " " << row(page, id).toStdString();
    // isVisibleTo asks whether the widget would show with the page, so the answer does not depend
    // on the window being on screen.
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("export_currency"))->isVisibleTo(page))
        << "multi-currency is off";
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("export_result_card"))->isVisibleTo(page));
    EXPECT_EQ(
        page->findChild<DVButtonV2 *>(QStringLiteral("export_start"))->accessibleName(), "Start Export");

    // One tap reverses the order from newest first, and the row's text follows at once.
    tap(page->findChild<DVTappable *>(QStringLiteral("export_sort")));
    EXPECT_EQ(row(page, "export_sort"), "Bill Sorting, Sort by time");
}

TEST_F(ExportPageTest, AdvancedChoosersNeedASignedInUser)
{
    ExportPage *page = open();
    ASSERT_NE(page, nullptr);
    // The user is signed out after the page has opened, so the check has to happen on each tap and
    // not just on opening.
    AccountManager::resetForTest();
    const int depth = nav->depth();
    for (const char *id :
        { "export_date", "export_type", "export_asset", "export_tags", "export_category" }) {
        toasts.clear();
        tap(page->findChild<DVTappable *>(QString::fromLatin1(id)));
        // Gives a sheet that was pushed with a delay the time to appear before the depth is
        // compared.
        pumpEvents(5);
        EXPECT_EQ(toasts, QStringList { "Please log in first" }) << id;
        EXPECT_EQ(nav->depth(), depth) << id;
    }
}

TEST_F(ExportPageTest, TheBillTypeSheetTicksAndHandsBackItsFilter)
{
    ExportPage *page = open();
    ASSERT_NE(page, nullptr);
    page->chooseBillType();
    ASSERT_TRUE(waitFor([this] { return sheet<ExportBillTypeSheetV2>() != nullptr; }));
    ExportBillTypeSheetV2 *s = sheet<ExportBillTypeSheetV2>();
    // Row 0 is All, and rows 1 to 7 are the separate types.
    ASSERT_EQ(s->rowCount(), 8);
    EXPECT_TRUE(s->isTicked(0));
    // All and the separate types exclude each other: ticking one clears All, and clearing the last
    // one brings it back.
    s->toggle(1); // Expense
    EXPECT_FALSE(s->isTicked(0));
    EXPECT_TRUE(s->isTicked(1));
    s->toggle(1);
    EXPECT_TRUE(s->isTicked(0)) << "unticking the last type ticks All";
    s->toggle(1);
    s->toggle(2); // Income
    s->confirm();
    ASSERT_TRUE(waitFor([this] { return sheet<ExportBillTypeSheetV2>() == nullptr; }));
    // The titles are joined by a comma without a space, in the order Expense, Income.
    EXPECT_EQ(row(page, "export_type"),
        QStringLiteral("Bill Type, ") + Bill::getBillTitle(Bill::Spend, std::nullopt, -1, QString(), false)
            + QLatin1Char(',') + Bill::getBillTitle(Bill::Income, std::nullopt, -1, QString(), false));

    // Seven separate types stay seven, not All.
    ExportBillTypeSheetV2 lone(
        QStringLiteral("t"), [](std::optional<TypesFilter>) {}, std::nullopt);
    // Ticks all seven types one by one. The filter must keep them as a list of seven and not fold
    // them into All.
    for (int r = 1; r < 8; ++r)
        lone.toggle(r);
    ASSERT_TRUE(lone.workingFilter());
    EXPECT_FALSE(lone.workingFilter()->isAll());
    EXPECT_EQ(lone.workingFilter()->types.size(), 7);
    // Ticking All replaces the seven entries with the single value -1.
    lone.toggle(0);
    EXPECT_EQ(lone.workingFilter()->types, QList<int> { -1 });
}

TEST_F(ExportPageTest, TheCurrencySheetDropsTheAllEntryAndCancelReportsNothing)
{
    // The filter handed in holds two entries, one of them the "all" marker. The sheet keeps the
    // real currency alone, so its size goes from 2 to 1.
    CurrencyFilter passed;
    Currency all;
    all.symbol = QStringLiteral("all");
    Currency usd;
    usd.symbol = QStringLiteral("USD");
    usd.name = QStringLiteral("US Dollar");
    passed.add(all);
    passed.add(usd);
    int calls = 0;
    std::optional<CurrencyFilter> got;
    ExportCurrencySheetV2 s(
        QStringLiteral("Currency"),
        [&](CurrencyFilter f) {
            ++calls;
            got = f;
        },
        passed);
    ASSERT_TRUE(waitFor([&] { return !s.isLoading(); }));
    EXPECT_EQ(s.workingFilter().currencies.size(), 1);
    EXPECT_EQ(s.workingFilter().currencies.first().symbol, "USD");
    ASSERT_GE(s.rowCount(), 1);
    EXPECT_FALSE(s.isTicked(0)) << "a chosen currency unticks All";
    // The sheet is a local object and was never pushed, so it can still be used after cancel() to
    // check confirm() too.
    s.cancel();
    EXPECT_EQ(calls, 0);
    s.toggle(0);
    EXPECT_TRUE(s.isAllSelected());
    s.confirm();
    ASSERT_TRUE(got);
    // All is handed back as an empty filter, not as an "all" entry.
    EXPECT_TRUE(got->isEmpty());
}

// The book's categories were never downloaded here (a book made or joined
// since): the category sheet asks the server for them, both kinds.
TEST_F(ExportPageTest, TheCategorySheetDownloadsABookWithoutLocalRows)
{
    holdAccount(uid, peer->issueToken(uid)); // a token the server knows
    const char *names[] = { "Meals", "Transport", "Salary" };
    // The first two are of type 0 and the third of type 1, so a request for one kind alone would
    // miss some.
    for (int i = 0; i < 3; ++i)
        peer->putItem(uid, "categories",
            Json { { "id", 2001 + i }, { "name", names[i] }, { "bookid", 7 }, { "parentid", -1 },
                { "level", 1 }, { "userid", uid.toStdString() }, { "type", i == 2 ? 1 : 0 }, { "sort", i },
                { "icon", "food" }, { "editable", 1 } });
    ExportPage *page = open();
    ASSERT_NE(page, nullptr);
    page->chooseCategory();
    // The sheet opens before its rows have arrived, so the wait covers the loading as well.
    ASSERT_TRUE(waitFor(
        [this] { return sheet<ExportCategorySheetV2>() && !sheet<ExportCategorySheetV2>()->isLoading(); }));
    QStringList listed;
    for (const Category &c : sheet<ExportCategorySheetV2>()->categories())
        listed << c.name.value_or(QString());
    EXPECT_EQ(listed, (QStringList { S::all(), "Meals", "Transport", "Salary" }));
    const auto asked = server.requestsTo("/category/listv2");
    // How many requests are made is left open, but there must be one, and none may ask for another
    // book.
    EXPECT_FALSE(asked.isEmpty());
    for (const PeerRequest &r : asked)
        EXPECT_EQ(r.formField(QStringLiteral("bookid")), QStringLiteral("7"));
}

TEST_F(ExportPageTest, ARunWritesTheBooksBillsAndShowsTheResult)
{
    saveBills(3);
    ExportPage *page = open();
    ASSERT_NE(page, nullptr);
    tap(page->findChild<DVButtonV2 *>(QStringLiteral("export_start")));
    ASSERT_TRUE(waitFor([page] { return page->resultPath().has_value(); }));
    EXPECT_FALSE(page->exporting());
    EXPECT_EQ(*page->resultPath(), *savePath);
    EXPECT_EQ(toasts.last(), "Export Completed!");
    ASSERT_EQ(suggested.size(), 1);
    EXPECT_TRUE(suggested.first().startsWith(QLatin1String("Dovane_Home_")))
        << suggested.first().toStdString();
    EXPECT_TRUE(suggested.first().endsWith(QLatin1String(".xlsx")));
    EXPECT_EQ(
        page->findChild<QLabel *>(QStringLiteral("export_result_title"))->text(), "Export Result(3 txns)");
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("export_start"))->isVisibleTo(page));

    // "View" with no app to open the workbook says so, with where it is.
    QList<QUrl> launched;
    // Answering false plays a system without a program for the file. The lambda refers to a local
    // list, so it is removed right after the tap.
    setUrlLauncher([&](const QUrl &u) {
        launched << u;
        return false;
    });
    tap(page->findChild<QWidget *>(QStringLiteral("export_result_view")));
    setUrlLauncher(nullptr);
    EXPECT_EQ(launched, QList<QUrl> { QUrl::fromLocalFile(*savePath) });
    EXPECT_EQ(toasts.last(), S::common_open_file_failed(QDir::toNativeSeparators(*savePath)));

    XlsxReadBack book(*savePath);
    ASSERT_TRUE(book.ok());
    // One heading row and three bills.
    EXPECT_EQ(book.rowCount, 4);
    // Row 0 is the heading, so row 1 is the newest bill, 500 + 2, whose amount below is 10.25 + 2
    // = 12.25.
    EXPECT_EQ(book.text(1, 0), "dv502") << "newest first";
    EXPECT_EQ(book.text(1, 2), "Home");
    EXPECT_EQ(book.cell(1, 6)->value, "12.25");

    // Any change of an option brings the start button back.
    page->toggleSort();
    // Two toggles restore the same order, and the result is still gone: a change drops it, without
    // comparing the options with those of the run.
    page->toggleSort();
    EXPECT_FALSE(page->resultPath());
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("export_start"))->isVisibleTo(page));
}

TEST_F(ExportPageTest, ClosingTheSaveDialogIsACancelNotAFailure)
{
    saveBills(2);
    savePath.reset();
    ExportPage *page = open();
    ASSERT_NE(page, nullptr);
    // Runs the export to its end, so the state can be checked at once without a wait.
    awaitTask(page->startExport());
    EXPECT_FALSE(page->exporting());
    EXPECT_FALSE(page->resultPath());
    EXPECT_FALSE(toasts.contains("Export Failed!"));
    EXPECT_EQ(
        page->findChild<DVButtonV2 *>(QStringLiteral("export_start"))->accessibleName(), "Start Export");
}

TEST_F(ExportPageTest, NoBillsSaysNoDataAndAskedImagesCanGoAsLinks)
{
    ExportPage *page = open();
    ASSERT_NE(page, nullptr);
    awaitTask(page->startExport());
    EXPECT_EQ(toasts.last(), "No data");
    // The run stops before the save dialog, so no name is suggested for an empty export.
    EXPECT_TRUE(suggested.isEmpty());

    DeploySettings::overrideForTest("bill_image_host", "https://img.invalid/");
    saveBills(2, QStringList { QStringLiteral("k1"), QStringLiteral("k2") });
    // The run pauses at the image question until it is answered below, so it is started without
    // waiting; awaiting it here would never get to the answer.
    fireAndForget(page->startExport(), "test run");
    ASSERT_TRUE(waitFor([this] { return sheet<ExportImageConfirmDialog>() != nullptr; }));
    auto *dialog = sheet<ExportImageConfirmDialog>();
    EXPECT_EQ(
        dialog->findChild<QLabel *>(QStringLiteral("export_image_dialog_title"))->text(), "Image Export");
    tap(dialog->findChild<DVTappable *>(QStringLiteral("export_image_links")));
    ASSERT_TRUE(waitFor([page] { return page->resultPath().has_value(); }));
    XlsxReadBack book(*savePath);
    // Newest first puts the bill with the images second, in row 2. Its cell has one link per line,
    // made of the host, the image key and a fixed ending.
    EXPECT_EQ(book.text(2, 17), "https://img.invalid/k1!webporigin\nhttps://img.invalid/k2!webporigin");
    EXPECT_TRUE(book.pictures.isEmpty());
}

// Pictures for review: the page and each filter sheet, written only when
// EXPORT_SHOT_DIR names a folder.
TEST_F(ExportPageTest, Pictures)
{
    const QString out = qEnvironmentVariable("EXPORT_SHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "EXPORT_SHOT_DIR not set";
    resizeHost(QSize(420, 820));
    // Switched on before the page is built, so that the currency row is part of the pictures; the
    // last line of the test switches it off again.
    SessionContext::instance().setMultiCurrency(true);
    ExportPage *page = open();
    ASSERT_NE(page, nullptr);
    pumpEvents(50);
    host->grab().save(out + QStringLiteral("/export_page.png"));
    page->chooseBillType();
    ASSERT_TRUE(waitFor([this] { return sheet<ExportBillTypeSheetV2>() != nullptr; }));
    sheet<ExportBillTypeSheetV2>()->toggle(1);
    sheet<ExportBillTypeSheetV2>()->toggle(4);
    pumpEvents(50);
    host->grab().save(out + QStringLiteral("/export_type_sheet.png"));
    sheet<ExportBillTypeSheetV2>()->cancel();
    // Each sheet has to be gone before the next chooser opens, because the lookup sees just the
    // top route.
    ASSERT_TRUE(waitFor([this] { return sheet<ExportBillTypeSheetV2>() == nullptr; }));
    const char *names[] = { "Meals", "Transport", "Shopping", "Salary" };
    // The rows are in the table before the category sheet opens and loads.
    for (int i = 0; i < 4; ++i)
        putRow(QStringLiteral("category"),
            Json { { "id", 1001 + i }, { "name", names[i] }, { "bookid", 7 }, { "parentid", -1 },
                { "level", 1 }, { "userid", uid.toStdString() }, { "type", i == 3 ? 1 : 0 }, { "sort", i } });
    page->chooseCategory();
    ASSERT_TRUE(waitFor(
        [this] { return sheet<ExportCategorySheetV2>() && !sheet<ExportCategorySheetV2>()->isLoading(); }));
    sheet<ExportCategorySheetV2>()->toggle(1);
    pumpEvents(50);
    host->grab().save(out + QStringLiteral("/export_category_sheet.png"));
    sheet<ExportCategorySheetV2>()->cancel();
    ASSERT_TRUE(waitFor([this] { return sheet<ExportCategorySheetV2>() == nullptr; }));
    page->chooseCurrency();
    ASSERT_TRUE(waitFor(
        [this] { return sheet<ExportCurrencySheetV2>() && !sheet<ExportCurrencySheetV2>()->isLoading(); }));
    pumpEvents(50);
    host->grab().save(out + QStringLiteral("/export_currency_sheet.png"));
    sheet<ExportCurrencySheetV2>()->cancel();
    ASSERT_TRUE(waitFor([this] { return sheet<ExportCurrencySheetV2>() == nullptr; }));
    auto answer = std::make_shared<std::optional<bool>>();
    // The page is passed as an argument and not captured: the lambda object is gone after this
    // statement, while the coroutine still runs and keeps its own copy of the parameter.
    fireAndForget(
        [](QWidget *ctx) -> QCoro::Task<> { co_await ExportImageConfirmDialog::show(ctx, 120, true); }(page),
        "shot dialog");
    ASSERT_TRUE(waitFor([this] { return sheet<ExportImageConfirmDialog>() != nullptr; }));
    pumpEvents(50);
    host->grab().save(out + QStringLiteral("/export_image_dialog.png"));
    // Answering the dialog lets the waiting coroutine finish before the test ends.
    tap(sheet<ExportImageConfirmDialog>()->findChild<DVTappable *>(QStringLiteral("export_image_cancel")));
    SessionContext::instance().setMultiCurrency(false);
}

// Checks that the route is registered; the page itself is opened through it by the other tests.
TEST_F(ExportPageTest, TheAppLinkOpensThePage)
{
    ASSERT_TRUE(NamedRoutes::has(Routes::kExport));
}

} // namespace
