#include "../chooser/account_sheet_pick.h"
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/bill/bill_delete_operation.h"
#include "core/chooser/choose_asset_list.h"
#include "core/core/bill/bill_entry_fixture.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/routes/route_names.h"
#include "core/startup/session_wiring.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/image_upload_trace_recorder.h"
#include "core/upload/qiniu_file_uploader.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "peer/storage_peer.h"
#include "support/scoped_clock.h"
#include "ui/asset/detail/asset_detail_page.h"
#include "ui/asset/submit/asset_grid_widget.h"
#include "ui/base/dv_tappable.h"
#include "ui/billentry/bill_date_text.h"
#include "ui/billentry/category/choose_category_grid_model.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/chips/add_bill_action_chip.h"
#include "ui/billentry/chips/entry_option_chip_widgets.h"
#include "ui/billentry/submit_bill_asset_widget.h"
#include "ui/billentry/submit_bill_page.h"
#include "ui/billentry/transfer/transfer_asset_card.h"
#include "ui/billentry/transfer/transfer_page.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/navigator/nav_host.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/datepicker/date_picker_widget.h"
#include "ui/widget/image/image_panel_widget.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// The entry page as the app opens it: by its route name, over the fixture's
// database, accounts and stand-in server, with the categories stored where
// the grids read them. Saves are seen through the events every page hears.
class BillEntryFlowTest : public NavHost<BillEntryFixture> {
protected:
    BillEntryFlowTest() { hostSize = QSize(900, 760); }

    void SetUp() override
    {
        NavHost::SetUp();
        UserApiConfigs::updateUserSwitch(QStringLiteral("baoxiaoon"), 1);
        Json user = Json::object();
        user["id"] = uid.toStdString();
        // Signs in with the same uid the categories are stored under.
        AccountManager::instance().onPreLogin(user, heldToken());
        // The categories belong to the current book, one for spending and one for income, so that
        // the entry page finds something to show.
        const qint64 book = BookManager::instance().currentBook().bookId;
        putCategory(category(kSpendCate, 0, book));
        putCategory(category(kIncomeCate, 1, book));
        // Toast texts are kept because a save that does not happen usually explains itself there;
        // many checks print them on failure.
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
        onAdd = eventBus().addListener(QStringLiteral("bill.add"), [this](const QVariant &v) {
            // An event whose payload is not a bill is ignored, so the size of adds is the number
            // of bills announced.
            if (v.canConvert<Bill>())
                adds << v.value<Bill>();
        });
        onEdit = eventBus().addListener(QStringLiteral("bill.edit"), [this](const QVariant &v) {
            if (v.canConvert<Bill>())
                edits << v.value<Bill>();
        });
        host->activateWindow();
        // Without an active window there is no focus widget, and the key helpers below would have
        // nowhere to send their keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // Again refuses a press within 300 ms of the last one: the clock moves
    // on as a user's hand would.
    void again(SubmitBillPage *page)
    {
        // The manual clock jumps 1000 ms, well past the 300 ms limit, without any real waiting.
        clock.clock->advanceMs(1000);
        QTest::mouseClick(key(page, "amount_key_record_more"), Qt::LeftButton);
    }
    void pickInSheet(qint64 id) { pickAccountInSheet(nav, id); }
    void TearDown() override
    {
        // The listeners capture this fixture, so they have to be off the shared bus before it is
        // destroyed.
        eventBus().removeListener(QStringLiteral("bill.add"), onAdd);
        eventBus().removeListener(QStringLiteral("bill.edit"), onEdit);
        setToastSink(nullptr);
        // The window goes while the account state and database still exist, and the pumped events
        // let deferred deletions finish before those are taken down.
        host.reset();
        pumpEvents(5);
        AccountManager::resetForTest();
        NavHost::TearDown();
    }

    void putCategory(Category c)
    {
        c.userid = uid;
        // Level 1 with parent -1 makes it a top-level category.
        c.level = 1;
        c.parentId = -1;
        ASSERT_TRUE(awaitTask(CategoryDao().insertOrReplace(c)));
    }

    // The entry page the route put on top, once it has loaded.
    SubmitBillPage *openEntry(const QVariantMap &args)
    {
        NamedRoutes::push(Routes::kSubmitBill, args, nav);
        return waitEntry();
    }
    // Ready means that the page has loaded and that each visible category grid has finished and
    // holds at least one row. On a timeout this records a failure but still returns what it found,
    // possibly null, so callers assert on the result.
    SubmitBillPage *waitEntry()
    {
        QPointer<SubmitBillPage> page;
        const bool ready = waitFor([&] {
            // Looked up anew on each pass, because the route may still be putting the page in
            // place.
            page = topEntry();
            if (!page || !page->ready())
                return false;
            for (ChooseCategoryPage *g : page->findChildren<ChooseCategoryPage *>())
                if (g->isVisible() && (g->loading() || g->gridModel()->rowCount() == 0))
                    return false;
            return true;
        });
        EXPECT_TRUE(ready) << topName().toStdString();
        // Focus on the page itself lets the digits typed next go into the amount.
        if (page)
            page->setFocus();
        return page;
    }
    // The navigator entry may hold the page directly or inside a wrapper, so both are tried. Null
    // when something else is on top.
    SubmitBillPage *topEntry() const
    {
        if (!nav->top() || nav->top()->name() != "SubmitBillPage")
            return nullptr;
        QWidget *content = nav->top()->content();
        auto *page = qobject_cast<SubmitBillPage *>(content);
        return page ? page : content->findChild<SubmitBillPage *>();
    }
    // Searches the first tab only, so the id must belong to that tab; with another id the wait
    // runs out after 10 seconds. The helper does not scroll, so the cell must be in view.
    void chooseCategory(SubmitBillPage *page, qint64 id)
    {
        auto *grid = qobject_cast<ChooseCategoryPage *>(page->tabPage(0));
        ASSERT_NE(grid, nullptr);
        // The grid fills from its own read; on a loaded machine that lands late.
        QPointer<ChooseCategoryPage> g = grid;
        ASSERT_TRUE(pumpUntil([&] { return g && g->gridModel()->indexOfCategory(id) >= 0; }, 10000));
        const int at = grid->gridModel()->indexOfCategory(id);
        ASSERT_GE(at, 0);
        const QRect cell = grid->gridView()->visualRect(grid->gridModel()->index(at));
        QTest::mouseClick(grid->gridView()->viewport(), Qt::LeftButton, {}, cell.center());
        // The click may leave focus in the grid, and amounts typed afterwards have to reach the
        // page.
        page->setFocus();
    }
    // Keys go where the window's focus is, as a user's would.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Looked up for each key, since the key before may have moved the focus, as when the date
        // sheet changes from days to time.
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, mods);
        pumpEvents(3);
    }
    // Sends one character at a time and finds the focus again for each, so a key that moves focus
    // does not strand the rest.
    static void typeKeys(const QString &keys)
    {
        for (const QChar c : keys) {
            QWidget *target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClicks(target, QString(c));
        }
    }
    static DVTappable *key(SubmitBillPage *page, const char *id)
    {
        return page->findChild<DVTappable *>(QString::fromLatin1(id));
    }
    // Counts from the start of the test, not from this call: after a second save the number to
    // pass is 2.
    bool waitAdds(qsizetype n)
    {
        return waitFor([&] { return adds.size() >= n; });
    }
    DatePickerSheetV2 *waitDateSheet()
    {
        DatePickerSheetV2 *sheet = nullptr;
        waitFor([&] {
            // Keys start on the calendar's days.
            sheet = find<DatePickerSheetV2>(QStringLiteral("date_picker_sheet"));
            // Being visible is not enough: until the day grid has focus, a key would go to some
            // other widget. The result is the sheet last seen, or null if none appeared.
            return sheet && sheet->isVisible() && sheet->picker() && sheet->picker()->calendar()
                && QApplication::focusWidget() == sheet->picker()->calendar()->grid();
        });
        return sheet;
    }

    // Starts at the real present and then moves when a test advances it, so the limit on repeated
    // presses can be passed at will.
    ScopedManualClock clock { QDateTime::currentMSecsSinceEpoch() };
    QStringList shown;
    QList<Bill> adds;
    QList<Bill> edits;
    EventListener onAdd;
    EventListener onEdit;
};

TEST_F(BillEntryFlowTest, TheDateChipSetsTheTimeOfDayByKeysOrTakesAChosenDayAtOnce)
{
    // With the time of day on: a day, then hour and minute, all by keys.
    UserApiConfigs::updateUserSwitch(QStringLiteral("billtimeon"), 1);
    SubmitBillPage *page = openEntry({});
    ASSERT_NE(page, nullptr);
    // Kept from before the sheet opens, to show later that setting the time leaves the day alone.
    const QDate today = QDateTime::fromSecsSinceEpoch(page->presenter()->time()).date();
    chooseCategory(page, kSpendCate);
    typeKeys(QStringLiteral("12"));
    page->timeChip()->setFocus();
    QTest::keyClick(page->timeChip(), Qt::Key_Return);
    DatePickerSheetV2 *sheet = waitDateSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleLabel()->text(), S::select_time());
    press(Qt::Key_Space); // the day shown first: the bill's
    ASSERT_EQ(sheet->picker()->mode(), DatePickerWidget::Mode::time);
    // Four digits fill the time without a separator: 2 and 1 give hour 21, 3 and 0 give minute 30.
    for (Qt::Key k : { Qt::Key_2, Qt::Key_1, Qt::Key_3, Qt::Key_0 })
        press(k);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !find<DatePickerSheetV2>(QStringLiteral("date_picker_sheet")); }));
    const QDateTime chosen = QDateTime::fromSecsSinceEpoch(page->presenter()->time());
    EXPECT_EQ(chosen.date(), today);
    EXPECT_EQ(chosen.time().hour(), 21);
    EXPECT_EQ(chosen.time().minute(), 30);
    EXPECT_TRUE(page->timeChip()->text().endsWith(QStringLiteral(" 21:30")))
        << page->timeChip()->text().toStdString();
    // Sent to whatever has focus once the sheet is gone, so this also shows that focus returns to
    // where Enter saves.
    press(Qt::Key_Return); // saves
    ASSERT_TRUE(waitAdds(1)) << shown.join(';').toStdString();
    // The local name hides the fixture's method, hence the explicit this.
    const auto stored = this->stored(adds[0].id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(stored->time).time().toString("HH:mm"), "21:30");

    // Without it the day chosen is the answer: the sheet closes on it.
    UserApiConfigs::updateUserSwitch(QStringLiteral("billtimeon"), 0);
    page = openEntry({});
    ASSERT_NE(page, nullptr);
    const QDateTime before = QDateTime::fromSecsSinceEpoch(page->presenter()->time());
    page->timeChip()->setFocus();
    QTest::keyClick(page->timeChip(), Qt::Key_Return);
    sheet = waitDateSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleLabel()->text(), S::select_date());
    // One step left is one day back. The check uses addDays, so it also holds on the first of a
    // month.
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !find<DatePickerSheetV2>(QStringLiteral("date_picker_sheet")); }));
    const QDateTime after = QDateTime::fromSecsSinceEpoch(page->presenter()->time());
    EXPECT_EQ(after.date(), before.date().addDays(-1));
    // Choosing a day replaces the date alone and keeps the bill's time of day.
    EXPECT_EQ(after.time(), before.time());
}

// The stand-in object storage behind the upload queue, for images handed
// to the page.
class BillEntryImageFlowTest : public BillEntryFlowTest {
protected:
    static QString token()
    {
        const QByteArray policy = QByteArray(R"({"scope":"bills","deadline":4102444800})");
        return QStringLiteral("ak1:sig:")
            + QString::fromLatin1(policy.toBase64(QByteArray::Base64UrlEncoding));
    }
    void SetUp() override
    {
        BillEntryFlowTest::SetUp();
        // The environment belongs to the whole process, so the old value is kept for TearDown to
        // put back.
        oldDataDir = qgetenv("DOVANE_DATA_DIR");
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        // Started before its base address is read for the upload host below.
        ASSERT_TRUE(storageServer.start());
        storage = std::make_unique<StoragePeer>(storageServer, token());
        DeploySettings::overrideForTest(QStringLiteral("qiniu_upload_host"), storageServer.baseUrl());
        DeploySettings::overrideForTest(
            QStringLiteral("bill_image_host"), QStringLiteral("https://img.test/"));
        // Clients, logs and traces are static and could carry over from an earlier test, so they
        // are cleared here and again in TearDown.
        QiniuFileUploader::clearClientsForTest();
        FileUploadLogManager::clearForTest();
        ImageUploadTraceRecorder::clearForTest();
        SessionWiring::install();
        // The app asks for an upload token before it sends a picture; this answers with the one
        // the storage was set up with.
        peer->addOperation("common/uploadtoken", [](const PeerRequest &, const QString &) {
            Json data = Json::object();
            data["v"] = token().toStdString();
            return apiOk(data);
        });
    }
    void TearDown() override
    {
        // Uploads run in the background and use the wiring, the servers and the data folder, so
        // they are allowed to finish before any of those go.
        waitFor([] { return FireAndForget::running() == 0; });
        SessionWiring::removeForTest();
        QiniuFileUploader::clearClientsForTest();
        FileUploadLogManager::clearForTest();
        ImageUploadTraceRecorder::clearForTest();
        BillEntryFlowTest::TearDown();
        // Built on the storage server, so released before that server stops.
        storage.reset();
        storageServer.stop();
        qputenv("DOVANE_DATA_DIR", oldDataDir);
    }
    // Writes a real image file into the temporary folder. The extension in the name decides the
    // format.
    QString picture(const QString &name)
    {
        const QString path = dir.filePath(name);
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 200));
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // Takes a function instead of a list because the items change while waiting. An empty list
    // counts as not done; otherwise the wait could end before any picture was queued.
    bool waitUploaded(const std::function<QList<FileItemPtr>()> &items)
    {
        return waitFor([&] {
            const QList<FileItemPtr> list = items();
            if (list.isEmpty())
                return false;
            for (const FileItemPtr &i : list)
                if (i->status != FileItem::STATUS_UPLOADED)
                    return false;
            return true;
        });
    }

    StandInServer storageServer;
    std::unique_ptr<StoragePeer> storage;
    QByteArray oldDataDir;
};

TEST_F(BillEntryImageFlowTest, ImagesHandedToThePageUploadAndRecordMoreStartsTheNextBillWithoutThem)
{
    const QString first = picture(QStringLiteral("a.png"));
    const QString second = picture(QStringLiteral("b.png"));
    SubmitBillPage *page = openEntry({ { QStringLiteral("initImagePaths"), QStringList { first, second } } });
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->imageChip(), nullptr);
    // The chip shows the number of pictures: two paths handed over give (2).
    EXPECT_EQ(page->imageChip()->text(), S::image() + "(2)");
    ASSERT_TRUE(waitUploaded([page] { return page->imageItems(); })) << "images handed over upload at once";

    chooseCategory(page, kSpendCate);
    typeKeys(QStringLiteral("5"));
    // Record more saves the bill but keeps the page open, so the same page pointer serves for the
    // next one.
    again(page);
    ASSERT_TRUE(waitAdds(1)) << shown.join(';').toStdString();
    auto bill = stored(adds[0].id);
    ASSERT_TRUE(bill.has_value());
    ASSERT_TRUE(bill->images.has_value());
    EXPECT_EQ(bill->images->size(), 2);
    // Two pictures, two stored objects: none was sent twice.
    EXPECT_EQ(storage->objectKeys().size(), 2);

    // The next bill starts without them, and takes only its own.
    EXPECT_EQ(page->imageChip()->text(), S::image());
    EXPECT_TRUE(page->imageItems().isEmpty());
    QTest::mouseClick(page->imageChip(), Qt::LeftButton);
    ImagePanelWidget *panel = page->imagePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->images().isEmpty());
    // Hands the path straight to the panel, so no file dialog is needed.
    panel->_processImage({ picture(QStringLiteral("c.png")) });
    ASSERT_TRUE(waitUploaded([page] { return page->imageItems(); }));
    // The key is noted before the save, because saving empties the page's picture list.
    const QString third = *page->imageItems().at(0)->fileKey;
    // The chip toggles: the first click opened the panel and this one closes it.
    QTest::mouseClick(page->imageChip(), Qt::LeftButton);
    ASSERT_EQ(page->imagePanel(), nullptr) << shown.join(';').toStdString();
    page->setFocus();
    typeKeys(QStringLiteral("7"));
    again(page);
    ASSERT_TRUE(waitAdds(2)) << shown.join(';').toStdString();
    bill = stored(adds[1].id);
    ASSERT_TRUE(bill.has_value());
    // Compared as a whole list, so a picture left over from the first bill would fail it.
    EXPECT_EQ(bill->images, QStringList { third });
    EXPECT_EQ(page->imageChip()->text(), S::image());
}

// Offline a receipt cannot upload: the bill is saved without it and the
// page says that the picture was removed, not nothing.
TEST_F(BillEntryImageFlowTest, AReceiptThatCouldNotUploadOfflineIsRemovedWithAWord)
{
    storageServer.stop();
    // Both servers stop: one takes the pictures, the other hands out the upload token.
    server.stop();
    SubmitBillPage *page = openEntry(
        { { QStringLiteral("initImagePaths"), QStringList { picture(QStringLiteral("r.png")) } } });
    ASSERT_NE(page, nullptr);
    // The failure has to be settled before saving; otherwise the save would meet an upload still
    // under way.
    ASSERT_TRUE(waitFor([page] {
        const QList<FileItemPtr> items = page->imageItems();
        return !items.isEmpty() && items.at(0)->status == FileItem::STATUS_FAILED;
    })) << "the upload fails offline";
    chooseCategory(page, kSpendCate);
    typeKeys(QStringLiteral("5"));
    // Earlier toasts are dropped so that the removal message must come from the save itself.
    shown.clear();
    again(page);
    ASSERT_TRUE(waitAdds(1)) << shown.join(';').toStdString();
    EXPECT_TRUE(shown.contains(S::bill_image_upload_failed_removed())) << shown.join(';').toStdString();
    const auto bill = stored(adds[0].id);
    ASSERT_TRUE(bill.has_value());
    // A missing list and an empty one both mean that no picture was kept.
    EXPECT_TRUE(!bill->images || bill->images->isEmpty());
}

TEST_F(BillEntryFlowTest, ACopyOfARefundedBillCanBeDeletedWithoutTouchingTheSourcesRefund)
{
    Bill source;
    source.id = 5001;
    source.userid = uid;
    source.type = Bill::Spend;
    source.money = 30;
    source.time = nowSeconds() - 3600;
    source.bookId = BookManager::instance().currentBook().bookId;
    source.cateid = kSpendCate;
    source.category = category(kSpendCate, 0, source.bookId);
    source.assetid = A;
    source.packId = 77;
    source.extra.emplace();
    source.extra->refundid = 6001;
    source.extra->refundv = 10;
    Bill refund;
    refund.id = 6001;
    refund.userid = uid;
    refund.type = Bill::Refund;
    refund.money = 10;
    refund.time = source.time + 60;
    refund.bookId = source.bookId;
    refund.assetid = A;
    refund.extra.emplace();
    // The two bills point at each other, the source by refundid and the refund by refundsid. The
    // copy must not inherit its end of that link.
    refund.extra->refundsid = source.id;
    // Written straight through the DAO, which leaves the account balance at its starting 100.
    ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(source)));
    ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(refund)));

    // The source is passed as for an edit; isCopy makes the save add a new bill with its own id
    // instead of changing this one.
    SubmitBillPage *page = openEntry(
        { { QStringLiteral("editBill"), QVariant::fromValue(source) }, { QStringLiteral("isCopy"), true } });
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->titleText(), S::copy_bill_title());
    ASSERT_NE(key(page, "amount_key_record_more"), nullptr);
    EXPECT_FALSE(key(page, "amount_key_record_more")->isEnabled()) << "a copy is saved once";
    chooseCategory(page, kSpendCate);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitAdds(1)) << shown.join(';').toStdString();
    const auto copy = stored(adds[0].id);
    ASSERT_TRUE(copy.has_value());
    EXPECT_NE(copy->id, source.id);
    // -1 means no pack; the source's 77 is not carried over, and the refund link below is cleared
    // the same way.
    EXPECT_EQ(copy->packId, -1);
    ASSERT_TRUE(copy->extra.has_value());
    EXPECT_EQ(copy->extra->refundid, -1);
    // The copied expense of 30 is booked in its own right: 100 - 30 = 70.
    EXPECT_EQ(balance(A), 70);

    ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(*copy)));
    // 70 + 30 = 100. If deleting the copy had also undone the refund of 10, the balance would
    // differ.
    EXPECT_EQ(balance(A), 100) << "only the copy's own amount comes back";
    const auto refundAfter = stored(refund.id);
    ASSERT_TRUE(refundAfter.has_value()) << "the source's refund stays";
    EXPECT_NE(refundAfter->status, Bill::StatusDeleted);
    const auto sourceAfter = stored(source.id);
    ASSERT_TRUE(sourceAfter.has_value() && sourceAfter->extra.has_value());
    EXPECT_EQ(sourceAfter->extra->refundid, refund.id);
    EXPECT_EQ(sourceAfter->packId, 77);
}

// The account chooser the entry page opens is used by keys alone, as tiles
// and as a list: Tab reaches the accounts through shown stops only, the
// current one is marked, the arrows move it and Enter chooses it.
TEST_F(BillEntryFlowTest, TheAccountChooserIsUsedByKeysAsTilesAndAsAList)
{
    for (const int mode : { ChooseAssetSheetV2::kModeGrid, ChooseAssetSheetV2::kModeList }) {
        const bool tiles = mode == ChooseAssetSheetV2::kModeGrid;
        SCOPED_TRACE(tiles ? "tiles" : "list");
        // The mode is read from the user's settings, so it is stored before the sheet opens.
        KV::saveUserInt(ChooseAssetSheetV2::modeKey(), mode);
        recordExpire(ChooseAssetLoader::refreshKey());
        SubmitBillPage *page = openEntry({});
        ASSERT_NE(page, nullptr);
        auto *chip = page->findChild<AddBillActionChip *>(QStringLiteral("account_picker"));
        ASSERT_NE(chip, nullptr);
        chip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chip, Qt::Key_Return);
        ChooseAssetSheetV2 *sheet = nullptr;
        // More than one item is needed for Down to have somewhere to go, and the tile grid may
        // appear later than the sheet.
        ASSERT_TRUE(waitFor([&] {
            sheet = accountSheetOn(nav);
            return sheet && sheet->isVisible() && !sheet->loading() && sheet->items().size() > 1
                && (!tiles || sheet->gridWidget());
        }));
        // The cast gives both branches the same type, so the Tab loop serves either view.
        QWidget *accounts = tiles ? static_cast<QWidget *>(sheet->gridWidget()) : sheet->listView();
        QStringList stops;
        bool reached = QApplication::focusWidget() == accounts;
        // The limit of 16 turns a focus ring that misses the accounts into a failure instead of an
        // endless loop.
        for (int i = 0; i < 16 && !reached; ++i) {
            QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : sheet;
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            ASSERT_NE(f, nullptr);
            stops << f->objectName();
            reached = f == accounts;
            EXPECT_TRUE(f->isVisible()) << "a stop that is not shown: " << stops.join(' ').toStdString();
        }
        ASSERT_TRUE(reached) << stops.join(' ').toStdString();

        // A placeholder; both branches below replace it with the id of the marked account.
        qint64 expected = -2;
        if (tiles) {
            auto *grid = sheet->gridWidget();
            // Home gives a known starting tile, whatever account was current, and Down then goes
            // to the section below.
            QTest::keyClick(grid, Qt::Key_Home);
            QTest::keyClick(grid, Qt::Key_Down);
            ASSERT_TRUE(grid->cursor().has_value());
            // The cursor is a pair of indexes: a section among those shown, then a tile within it.
            const AssetGridSection &s = grid->shownSections().at(grid->cursor()->section);
            ASSERT_EQ(s.kind, AssetGridSection::Kind::accounts) << "Down leaves No Account for an account";
            expected = s.assets.at(grid->cursor()->tile).assetId;
        } else {
            ListSheetView *list = sheet->listView();
            EXPECT_TRUE(list->showsFocusRing()) << "the current row is marked";
            const int first = list->currentIndex().row();
            ASSERT_GE(first, 0);
            QTest::keyClick(list, Qt::Key_Down);
            ASSERT_EQ(list->currentIndex().row(), first + 1) << "Down moves to the next row";
            // List rows and items line up one to one, so the row number picks the item.
            const ChooseAssetItem &item = sheet->items().at(list->currentIndex().row());
            ASSERT_TRUE(item.asset.has_value());
            expected = item.asset->assetId;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return accountSheetOn(nav) == nullptr; })) << "Enter chooses and closes";
        // The choice may reach the presenter after the sheet has closed, so it is waited for too.
        EXPECT_TRUE(waitFor([&] {
            const Asset *chosen = page->presenter()->chooseAsset();
            return chosen && chosen->assetId == expected;
        })) << "chosen "
            << (page->presenter()->chooseAsset() ? page->presenter()->chooseAsset()->assetId : -1)
            << ", marked " << expected;
        // Leaves without saving and waits until the page is gone, or the next round could pick up
        // the old page instead of its own.
        nav->pop();
        ASSERT_TRUE(
            waitFor([&] { return topEntry() == nullptr && !nav->top()->findChild<SubmitBillPage *>(); }));
    }
}

TEST_F(BillEntryFlowTest, TheFullBalanceGoesIntoTheAmountWhileTheFeeInputIsOpen)
{
    KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
    recordExpire(ChooseAssetLoader::refreshKey());
    // Opens as a transfer with account A already set as the paying side.
    SubmitBillPage *page = openEntry(
        { { QStringLiteral("initType"), int(Bill::Transfer) }, { QStringLiteral("initAssetId"), A } });
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->transferPage(), nullptr);
    ASSERT_TRUE(waitFor([page] {
        QAbstractButton *fill = page->transferPage()->fillAllButton();
        return fill && fill->isVisible();
    }));
    QTest::mouseClick(page->transferPage()->inCard(), Qt::LeftButton);
    pickInSheet(B);
    ASSERT_TRUE(page->presenter()->inAsset().has_value());
    QTest::mouseClick(page->feeChip(), Qt::LeftButton);
    ASSERT_TRUE(page->presenter()->feeOpen());
    page->setFocus();
    // With the fee input open, digits go to the fee, so this types a fee of 3.
    typeKeys(QStringLiteral("3"));
    // Fills in the whole balance of A, 100. It must land in the amount although the fee input is
    // the active one.
    QTest::mouseClick(page->transferPage()->fillAllButton(), Qt::LeftButton);
    EXPECT_EQ(CalculatePanelState::calculateValue(page->presenter()->moneyText()), 100);
    EXPECT_EQ(CalculatePanelState::calculateValue(page->presenter()->feeText()), 3);
    EXPECT_TRUE(page->presenter()->feeOpen());
    page->setFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitAdds(1)) << shown.join(';').toStdString();
    const auto bill = stored(adds[0].id);
    ASSERT_TRUE(bill.has_value());
    // The 100 includes the fee: 100 - 3 = 97 is transferred.
    EXPECT_EQ(bill->money, 97);
    ASSERT_TRUE(bill->extra.has_value());
    EXPECT_EQ(bill->extra->transfee, 3);
    EXPECT_EQ(balance(A), 0);
    // A pays 97 + 3 and ends at 0; B starts at 50 and receives 97, giving 147. The fee does not
    // reach B.
    EXPECT_EQ(balance(B), 147);
}

TEST_F(BillEntryFlowTest, AnAccountPageUnderTheEntryPageFollowsBillsAddedAgainAndABillMovedAway)
{
    KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
    recordExpire(ChooseAssetLoader::refreshKey());
    // A slow push: the page must not need the reload after a synchronisation.
    server.setFault("/bill/syncall", PeerFault::Delay, -1, 3000);
    // Counts finished synchronisations. It has to stay 0 while the list is checked, or a reload
    // could have supplied the bills.
    int syncs = 0;
    EventListener onSync = eventBus().addListener(
        QStringLiteral("bill.on_sync_success"), [&syncs](const QVariant &) { ++syncs; });
    NamedRoutes::push(Routes::kAssetDetail, { { QStringLiteral("id"), QString::number(A) } }, nav);
    QPointer<AbsAssetDetailPage> details;
    ASSERT_TRUE(waitFor([&] {
        details = find<AbsAssetDetailPage>();
        return details && details->isVisible() && !details->loading();
    }));
    // Sorted, so the comparison is about which bills are shown and not their order.
    auto shownIds = [&] {
        QList<qint64> ids;
        for (const Bill &b : details->model()->list().bills())
            ids << b.id;
        std::sort(ids.begin(), ids.end());
        return ids;
    };

    tap(find(QStringLiteral("asset_detail_add_bill")));
    SubmitBillPage *page = waitEntry();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->presenter()->chooseAsset(), nullptr);
    EXPECT_EQ(page->presenter()->chooseAsset()->assetId, A);
    chooseCategory(page, kSpendCate);
    // The category is picked once and serves both bills, as record more keeps it for the next.
    for (const char *amount : { "5", "7" }) {
        typeKeys(QString::fromLatin1(amount));
        again(page);
        ASSERT_TRUE(waitAdds(amount[0] == '5' ? 1 : 2)) << shown.join(';').toStdString();
    }
    QList<qint64> both { adds[0].id, adds[1].id };
    std::sort(both.begin(), both.end());
    // A synchronisation also ends this wait, so a list filled only by the reload is caught by the
    // checks that follow.
    EXPECT_TRUE(waitFor([&] { return shownIds() == both || syncs > 0; }));
    EXPECT_EQ(shownIds(), both) << "bills added while the page was covered";
    EXPECT_EQ(syncs, 0);
    // 100 - 5 - 7 = 88.
    EXPECT_TRUE(waitFor([&] { return details->asset().money == 88; })) << details->asset().money;
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !topEntry(); }));

    // The first bill moves to another account: both accounts are told.
    const auto first = stored(adds[0].id);
    ASSERT_TRUE(first.has_value());
    page = openEntry({ { QStringLiteral("editBill"), QVariant::fromValue(*first) } });
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(key(page, "account_picker"), Qt::LeftButton);
    pickInSheet(B);
    // The sheet hands over its choice a little later; saving before that would store the bill with
    // account A again.
    ASSERT_TRUE(waitFor([page] {
        const Asset *chosen = page->presenter()->chooseAsset();
        return chosen && chosen->assetId == B;
    }));
    page->setFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return edits.size() == 1; })) << shown.join(';').toStdString();
    // Only the second bill stays on A's page, although the edit event carries a bill that now
    // belongs to B.
    EXPECT_TRUE(waitFor([&] { return shownIds() == QList<qint64> { adds[1].id }; }));
    EXPECT_TRUE(waitFor([&] { return details->asset().money == 93; }))
        << "the account the bill left is announced too: " << details->asset().money;
    EXPECT_EQ(balance(A), 93);
    // The moved bill of 5 goes back to A, 88 + 5 = 93, and is taken from B, 50 - 5 = 45.
    EXPECT_EQ(balance(B), 45);
    // The listener refers to a local counter, so it must be off the bus before this function
    // returns.
    eventBus().removeListener(QStringLiteral("bill.on_sync_success"), onSync);
}

} // namespace
