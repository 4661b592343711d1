/*
 * Drives the import of a bill file through the real pages, from choosing the file to deleting the
 * imported pack, against local servers that run inside the test. The fixture signs an account in,
 * puts the desktop home at the bottom of the navigator and replaces the file dialog and the toast
 * display with its own hooks. A test sets the chosen file, taps rows and buttons, and waits until
 * the page, the database or the home shows the result. The work is asynchronous, so conditions are
 * polled with waitFor, and pages are looked up again from the top of the navigator.
 */
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/records/record_services.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/core/snyc/sync_fixture.h"
#include "core/functions.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "core/routes/route_names.h"
#include "core/startup/service_wiring.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "peer/import_peer.h"
#include "peer/storage_peer.h"
#include "support/bill_rows.h"
#include "support/import_column_words.h"
#include "ui/bill/list/pack/bill_list_by_pack_page.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/import/import_file_dialog.h"
#include "ui/import/import_list.h"
#include "ui/import/import_page.h"
#include "ui/import/import_platform_list_sheet.h"
#include "ui/import/import_preview_page.h"
#include "ui/import/import_success_sheet.h"
#include "ui/navigator/nav_host.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/dv_listtile_long_trailing.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTest>

namespace {

// With DOVANE_SHOT_DIR set, the window as it is now goes there as a picture.
void saveShot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
    if (!dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + name);
}

QString uploadToken()
{
    // The token has three parts joined by colons, and the last one is the policy as URL-safe
    // Base64, which keeps plus signs and slashes out of it.
    const QByteArray policy = QByteArray(R"({"scope":"imports","deadline":4102444800})");
    return QStringLiteral("ak1:sig:") + QString::fromLatin1(policy.toBase64(QByteArray::Base64UrlEncoding));
}

// The import page as the app opens it, over the stand-in server, storage and
// sync, with the desktop home at the bottom of the stack.
class ImportPageFlowTest : public NavHost<SyncFixture> {
protected:
    ImportPageFlowTest()
    {
        // Both values are set in the constructor because the base SetUp already needs them; the
        // base adds no home, since this fixture pushes its own.
        hostSize = QSize(1000, 760);
        withHome = false;
    }
    void SetUp() override
    {
        NavHost::SetUp();
        ASSERT_TRUE(storageServer.start());
        // The storage peer is built on the running storage server, and the import peer on the
        // storage peer, so this order of creation is fixed.
        storage = std::make_unique<StoragePeer>(storageServer, uploadToken());
        imports = std::make_unique<ImportPeer>(*peer, *sync, *storage);
        // The tests rely on these two entries and their order: the source sheet must count 2
        // items, and its first row must be Other app.
        imports->setPlatforms(Json::array({ Json { { "id", 3 }, { "name", "Other app" }, { "icon", "" } },
            Json { { "id", 66 }, { "name", "Alipay" }, { "icon", "" } } }));
        DeploySettings::overrideForTest(QStringLiteral("qiniu_upload_host"), storageServer.baseUrl());
        peer->addOperation("common/uploadtoken", [](const PeerRequest &, const QString &) {
            return apiOk(Json { { "v", uploadToken().toStdString() } });
        });
        // The sink captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
        // Bill titles read the record texts as the shipped wiring gives them.
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        // The providers are reset before the home page is created, so that it cannot start with
        // the period or the bills of an earlier test.
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        DataSyncerV2::instance().reset();
        // Signed in as the app signs in: the home reads the account's own
        // bills of the default book, which the session alone does not name.
        Json record = Json::object();
        record["id"] = uid.toStdString();
        record["name"] = "Amy";
        AccountManager::instance().onPreLogin(record, heldToken());
        // The home shows the default book, where the server puts files sent without a book.
        Book book(-1, uid);
        book.name = QStringLiteral("Default");
        book.cover = QStringLiteral("-");
        bookManager().switchBook(book, false);
        imports->setDefaultBook(-1);
        home = new HomePageForPC(false);
        nav->pushPage(home, "/");
        // The home's first refresh is awaited here, so a test starts with a loaded home instead of
        // racing against it.
        awaitTask(homePage()->autoRefresh());
        // The hook reads the chosen path when the dialog would open, so a test must set it before
        // tapping the file row; an empty optional stands for no file.
        ImportFileDialog::setOpen(
            [this](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return chosen; });
    }
    void TearDown() override
    {
        ImportFileDialog::setOpen({});
        setToastSink(nullptr);
        // The widgets are destroyed before the providers and the account are reset, so no page is
        // left to react to those resets.
        host.reset();
        pumpEvents(5);
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        AccountManager::resetForTest();
        storageServer.stop();
        NavHost::TearDown();
        // Only once the servers have stopped: a late request would otherwise
        // reach the operations of a freed peer.
        imports.reset();
        storage.reset();
    }
    // The cast is unchecked; it holds because SetUp stores a HomePageForPC in that member and the
    // tests here do not replace it.
    HomePageForPC *homePage() const { return static_cast<HomePageForPC *>(home); }
    QList<qint64> homeIds() const
    {
        return billRowValues(homePage()->billList()->model(), [](const Bill &b) { return b.id; });
    }
    // Searches only below the content of the top route, because findChild does not test the object
    // it is called on; use topPage when the content itself may be the page.
    template<typename T> T *top() const
    {
        return nav->top() ? nav->top()->content()->findChild<T *>() : nullptr;
    }
    template<typename T> T *topPage() const
    {
        if (!nav->top())
            return nullptr;
        // The content itself is tried first, then its children, so a page is found whether it was
        // pushed directly or inside a frame.
        if (auto *p = qobject_cast<T *>(nav->top()->content()))
            return p;
        return nav->top()->content()->findChild<T *>();
    }
    // Writes a UTF-8 CSV with a header and three rows, two expenses and one income, into the
    // test's directory and returns its path. With today as 2025-03-09, the first row reads
    // "2025-03-09 00:05,支出,12.5,餐饮,lunch".
    QString file(const QString &name)
    {
        // Today's bills, so the home's month shows them.
        const QDate today = QDateTime::currentDateTime().date();
        QByteArray text = "时间,类型,金额,分类,备注\n";
        for (const char *row :
            { " 00:05,支出,12.5,餐饮,lunch\n", " 00:10,支出,7,餐饮,coffee\n", " 00:15,收入,30,工资,gift\n" })
            text += today.toString(Qt::ISODate).toUtf8() + row;
        const QString path = dir.filePath(name);
        // The file object is local, so it is flushed and closed on return, before the importer
        // opens the path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    void tapRow(ImportPage *page, const char *id)
    {
        ListTileWithLongTrailing *row = nullptr;
        // The row may not exist yet, as the page adds rows while its state changes, so the lookup
        // is repeated until it succeeds; a missing row ends the helper with its id in the message.
        ASSERT_TRUE(waitFor([&] { return (row = page->row(QString::fromLatin1(id))) != nullptr; })) << id;
        tap(row);
    }

    StandInServer storageServer;
    std::unique_ptr<StoragePeer> storage;
    std::unique_ptr<ImportPeer> imports;
    std::optional<QString> chosen;
    QStringList shown;
};

// Before a file is chosen the page names the columns the importer reads, in
// the words of each catalogue language, wrapped inside the page.
TEST_F(ImportPageFlowTest, BeforeAFileThePageNamesTheColumnsItReads)
{
    TextStateGuard texts;
    for (const ImportColumnWords &w : importColumnWords()) {
        SCOPED_TRACE(std::string(w.language) + "_" + w.country);
        // The language is loaded before the page is pushed, so that the page builds its texts in
        // it.
        S::load(AppLocale::of(w.language, QString::fromLatin1(w.country)));
        NamedRoutes::push(Routes::kImport, {}, nav);
        // A QPointer is used because the end of the round waits for it to turn null, which shows
        // that the page was really destroyed.
        QPointer<ImportPage> page;
        ASSERT_TRUE(waitFor([&] { return (page = topPage<ImportPage>()) != nullptr; }));
        pumpEvents(5);
        auto *hint = page->findChild<QLabel *>(QStringLiteral("import_columns_hint"));
        ASSERT_TRUE(hint);
        EXPECT_TRUE(hint->isVisibleTo(page));
        EXPECT_FALSE(page->file().has_value());
        for (const QString &word : w.columns + w.types)
            EXPECT_TRUE(hint->text().contains(word)) << word.toStdString();
        // The hint's rectangle is mapped into page coordinates first, since its parent may be a
        // widget deeper in the page.
        const QRect shown(hint->mapTo(page, QPoint(0, 0)), hint->size());
        EXPECT_TRUE(page->rect().contains(shown)) << "the whole hint inside the page";
        // A wrapped label needs at least this height at its present width; with less, its last
        // lines would be cut off.
        EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
        saveShot(host.get(), QStringLiteral("import_columns_%1_%2.png").arg(w.language, w.country));
        nav->pop();
        // Without this wait the next language could find the page of the previous one and check
        // the wrong texts.
        ASSERT_TRUE(waitFor([&] { return !page; }));
    }
}

// Offline the source sheet says that no server answers instead of standing
// empty, and its retry lists the sources once the server answers.
TEST_F(ImportPageFlowTest, TheSourceSheetOfflineSaysWhyAndRetries)
{
    NamedRoutes::push(Routes::kImport, {}, nav);
    QPointer<ImportPage> page;
    ASSERT_TRUE(waitFor([&] { return (page = topPage<ImportPage>()) != nullptr; }));
    chosen = file(QStringLiteral("bills.csv"));
    tapRow(page, "import_file");
    // The source row appears only once a file has been chosen, so the file has to be in place
    // before that row is tapped.
    ASSERT_TRUE(waitFor([&] { return page->file().has_value(); }));
    // The server stops only now, after the page is set up, so that loading the sources is the step
    // that fails.
    server.stop();
    tapRow(page, "import_source");
    ImportPlatformListSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The sheet pointer is refreshed on each poll, and the wait ends only when loading is over
        // and the notice is visible, not when the sheet has merely opened.
        sheet = nav->top() ? dynamic_cast<ImportPlatformListSheet *>(nav->top()->content()) : nullptr;
        return sheet && !sheet->loading() && sheet->failureNotice()->isVisible();
    })) << topName().toStdString();
    EXPECT_EQ(sheet->itemCount(), 0);
    EXPECT_TRUE(sheet->failureNotice()->text().contains(QStringLiteral("127.0.0.1")));
    const QRect notice(sheet->failureNotice()->mapTo(sheet, QPoint(0, 0)), sheet->failureNotice()->size());
    EXPECT_TRUE(sheet->rect().contains(notice)) << "the whole message inside the sheet";
    if (const QByteArray dir = qgetenv("DOVANE_SHOT_DIR"); !dir.isEmpty())
        host->grab().save(QString::fromUtf8(dir) + QStringLiteral("/import_sources_offline.png"));

    ASSERT_TRUE(server.restart());
    QWidget *retry = sheet->failureNotice()->findChild<QWidget *>(QStringLiteral("server_load_retry"));
    ASSERT_TRUE(retry);
    tap(retry);
    // The same open sheet fills after the retry; the count of 2 matches the platforms registered
    // in SetUp.
    ASSERT_TRUE(waitFor([&] { return !sheet->loading() && sheet->itemCount() == 2; }));
    EXPECT_FALSE(sheet->failureNotice()->isVisible());
    // The title stands on the sheet's own surface, not on the dimmed page.
    const QImage window = host->grab().toImage();
    QWidget *title = sheet->titleView();
    const QPoint beside = title->mapTo(host.get(), QPoint(4, title->height() / 2));
    // The grabbed image is in device pixels while widget positions are logical, so the point is
    // scaled: at a ratio of 2, (30, 20) reads the pixel (60, 40). The sample lies 4 from the
    // title's left edge at half its height.
    EXPECT_EQ(window.pixelColor(beside * window.devicePixelRatio()).rgb(),
        SheetV2Colors::sheetHeaderV2Bg(currentTheme()).rgb());
    if (const QByteArray dir = qgetenv("DOVANE_SHOT_DIR"); !dir.isEmpty())
        window.save(QString::fromUtf8(dir) + QStringLiteral("/import_sources_online.png"));
}

// Follows one file through its whole life. The steps build on each other: the source choice allows
// the upload, the confirmed preview creates the pack, the sync brings its three bills into the
// local database, and the records page then lists the pack and deletes it. The import page from
// the start stays on the stack and is expected again after the success sheet.
TEST_F(ImportPageFlowTest, AFileGoesThroughUploadPreviewConfirmAndSyncIntoItsPackListAndOutAgain)
{
    NamedRoutes::push(Routes::kImport, {}, nav);
    QPointer<ImportPage> page;
    ASSERT_TRUE(waitFor([&] { return (page = topPage<ImportPage>()) != nullptr; }));
    EXPECT_FALSE(page->startButton()->isVisibleTo(page)) << "only the rows until a file is chosen";
    EXPECT_EQ(page->row(QStringLiteral("import_source")), nullptr);

    // Starting without a source says so and sends nothing.
    chosen = file(QStringLiteral("bills.csv"));
    tapRow(page, "import_file");
    ASSERT_TRUE(waitFor([&] { return page->file().has_value(); }));
    tap(page->startButton());
    ASSERT_TRUE(waitFor([&] { return shown.contains(QStringLiteral("请选择导入来源")); }));
    // The toast alone would not prove that nothing was sent, so the calls that reached the import
    // peer are counted as well.
    EXPECT_EQ(imports->calls("submitfile"), 0);

    tapRow(page, "import_source");
    AbsListSheetBase *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = nav->top() ? dynamic_cast<AbsListSheetBase *>(nav->top()->content()) : nullptr;
        return sheet && !sheet->loading() && sheet->itemCount() == 2;
    })) << topName().toStdString();
    ListSheetView *list = sheet->listView();
    list->setFocus();
    // The source is chosen by keyboard: the first row becomes current and Return activates it,
    // which selects Other app.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return page->platform().has_value(); }));
    EXPECT_EQ(page->platform()->name, QStringLiteral("Other app"));
    EXPECT_FALSE(page->enableAssetEntry());
    pumpEvents(5);
    saveShot(host.get(), QStringLiteral("import_page.png"));

    tap(page->startButton());
    ImportPreviewPage *preview = nullptr;
    // Upload and processing lie between the tap and the preview, hence the longer limit; if it
    // runs out, the toasts collected so far are printed to show where it stopped.
    ASSERT_TRUE(waitFor([&] { return (preview = topPage<ImportPreviewPage>()) != nullptr; }, 20000))
        << shown.join(';').toStdString();
    EXPECT_EQ(shown.count(QStringLiteral("上传成功，正在处理中...")), 1);
    EXPECT_FALSE(page->file().has_value()) << "the page is back to its file row";
    ASSERT_NE(preview->model(), nullptr);
    int billRows = 0;
    // The model mixes other kinds of rows with the bills, so only rows of kind Bill are counted;
    // each match adds 1, and the file's three lines must give 3.
    for (int i = 0; i < preview->model()->rowCount(); ++i)
        billRows += preview->model()->rowAt(i).kind == ImportPreviewModel::Kind::Bill;
    EXPECT_EQ(billRows, 3);
    pumpEvents(5);
    saveShot(host.get(), QStringLiteral("import_preview.png"));

    auto *confirm = preview->findChild<QWidget *>(QStringLiteral("import_preview_confirm"));
    ASSERT_NE(confirm, nullptr);
    // The home's own sync at start is more than ten seconds ago.
    ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000));
    // The reset waits until no sync is running, so it does not pull the state from under one, and
    // the sync after the confirmation is not held back as too soon.
    DataSyncerV2::instance().reset();
    // The sync's first answer comes late: the sheet opens while it runs.
    server.setFault("/syncv2/pull", PeerFault::Delay, 1, 300);
    tap(confirm);
    ImportSuccessSheet *success = nullptr;
    ASSERT_TRUE(waitFor([&] { return (success = top<ImportSuccessSheet>()) != nullptr; }, 20000));
    EXPECT_EQ(preview->submitState(), 1);
    // While it runs the header holds a spinner in place of the close button.
    const auto header = [&](const char *name) {
        QWidget *frame = nav->top() ? nav->top()->content() : nullptr;
        return frame ? frame->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return header("dv_bottom_sheet_header_loading") != nullptr; }, 20000));
    EXPECT_EQ(header("dv_bottom_sheet_close_button"), nullptr);
    // The sync brings the bills into the database and the home list shows them.
    ASSERT_TRUE(waitFor(
        [&] {
            int imported = 0;
            // The tests run from left to right: the key must exist and hold an integer before it
            // is read as one, and only a positive pack id counts as imported.
            for (const auto &[id, row] : localRows())
                imported += row.contains("packid") && row["packid"].is_number_integer()
                    && row["packid"].get<qint64>() > 0;
            return imported == 3;
        },
        30000));
    ASSERT_TRUE(waitFor([&] { return success->syncText() == ImportSuccessSheet::kSyncedText; }, 20000));
    // The text and the header are waited for separately, because the spinner may leave the header
    // slightly later than the text changes.
    ASSERT_TRUE(waitFor([&] { return header("dv_bottom_sheet_header_loading") == nullptr; }));
    EXPECT_NE(header("dv_bottom_sheet_close_button"), nullptr) << "the frame's close button is back";
    // The home below shows them in its month, as the sync announced them.
    ASSERT_TRUE(waitFor([&] { return homeIds().size() == 3; }, 20000)) << homeIds().size();
    saveShot(host.get(), QStringLiteral("import_success.png"));
    tap(success->findChild<DVButtonV2 *>(QStringLiteral("import_success_ok")));
    // Comparing with the first pointer shows that the sheet returned to the same import page and
    // did not open a new one.
    ASSERT_TRUE(waitFor([&] { return topPage<ImportPage>() == page; })) << topName().toStdString();

    // The records list the pack; deleting it takes its bills off the home.
    tapRow(page, "import_records");
    ImportList *records = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            records = topPage<ImportList>();
            // The three bills came from one file, so they must appear as a single pack; the wait
            // covers both the opening of the page and its loading.
            return records && records->model()->rowCount() == 1;
        },
        20000));
    EXPECT_FALSE(records->emptyHint()->isVisible());
    // The pack's own list shows its bills.
    records->list()->setFocus();
    records->list()->setCurrentIndex(records->model()->index(0));
    // Return on the current row opens the pack, as it picked the source in the sheet before.
    QTest::keyClick(records->list(), Qt::Key_Return);
    BillListByImportPack *bills = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            bills = topPage<BillListByImportPack>();
            // Being loaded is checked before the count, so the wait does not end on a page that is
            // still filling.
            return bills && bills->loaded() && bills->model()->list().bills().size() == 3;
        },
        20000));
    nav->pop();
    // The same pointer is expected after the pop, as the records page stayed alive beneath the
    // bill list and is used again below.
    ASSERT_TRUE(waitFor([&] { return topPage<ImportList>() == records; }));
    saveShot(host.get(), QStringLiteral("import_records.png"));
    // The deletion is called directly on the page and awaited to its end, so the list and the
    // database can be checked without polling.
    awaitTask(records->onDelete(records->model()->packs().first()));
    EXPECT_EQ(records->model()->rowCount(), 0);
    EXPECT_TRUE(records->emptyHint()->isVisible());
    EXPECT_EQ(localRows().size(), 0u) << "exactly the pack's bills were there, and they are gone";
    // The home is polled, unlike the checks above, because it reloads on its own after the
    // deletion is done.
    EXPECT_TRUE(waitFor([&] { return homeIds().isEmpty(); })) << "and the home follows";
}

} // namespace
