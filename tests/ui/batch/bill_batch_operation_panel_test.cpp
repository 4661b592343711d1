/*
 * Checks the action panel that the list hook shows while bills are being selected, and the picture
 * exports started from it. Selecting a bill brings the panel up; its buttons act on the shared
 * selection, and ending the selection takes the panel away. The exports are called directly as
 * tasks, with downloads and the folder picker replaced by small functions, so their results can be
 * read from temporary folders. Those replacements are static on the panel class and have to be
 * undone after each test.
 */
#include "ui/batch/bill_batch_operation_panel.h"

#include "ui/base/dv_tappable.h"
#include "ui/batch/batch_ui_fixture.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/toast/toast_overlay.h"

#include <QDir>
#include <QListView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BillBatchPanelTest : public BatchUiFixture {
protected:
    void SetUp() override
    {
        BatchUiFixture::SetUp();
        view = new QListView(home);
        view->setGeometry(0, 0, 420, 700);
        model = new PlainBillRowsModel({}, view);
        proxy = new BillBatchRowsProxy(view);
        proxy->setSourceModel(model);
        view->setModel(proxy);
        view->setItemDelegate(new BillListDelegate(view));
        hook = new BillBatchListHook(view);
        view->show();
        // No network is used: an address containing "bad" yields nothing, as a failed download
        // would, and another one yields its own text as the file's bytes.
        BillBatchOperationPanel::setFetch([](QString url) -> QCoro::Task<std::optional<QByteArray>> {
            if (url.contains(QLatin1String("bad")))
                co_return std::nullopt;
            co_return url.toUtf8();
        });
        // The folder is named but not created here, so finding it absent after an export means the
        // export removed whatever it put there.
        BillBatchOperationPanel::setWorkingFolder(work.filePath(QStringLiteral("Dovane-imgs")));
    }
    void TearDown() override
    {
        // Static settings outlive the fixture, and the working folder path points into a temporary
        // directory that is about to vanish.
        BillBatchOperationPanel::setFetch({});
        BillBatchOperationPanel::setPickFolder({});
        BillBatchOperationPanel::setWorkingFolder(QString());
        BatchUiFixture::TearDown();
    }

    // The pack is a wrapper with id -1. Counts go by its inner bills: a pack of two adds 2 to the
    // selection, an empty one adds 0.
    Bill pack(QList<Bill> inner)
    {
        Bill p = bill(-1, Bill::BaoxiaoPack, 0, 500);
        for (const Bill &b : inner)
            p.addPackBill(b);
        return p;
    }
    // No folder stands for a cancelled picker. The value is captured by copy because the picker
    // runs after this helper has returned.
    void pickFolder(std::optional<QString> folder)
    {
        BillBatchOperationPanel::setPickFolder(
            [folder](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return folder; });
    }

    QTemporaryDir work;
    QTemporaryDir target;
    QListView *view = nullptr;
    PlainBillRowsModel *model = nullptr;
    BillBatchRowsProxy *proxy = nullptr;
    BillBatchListHook *hook = nullptr;
};

TEST_F(BillBatchPanelTest, ThePanelShowsWhileSelectingAndCountsAPacksInnerBills)
{
    Bill r1 = bill(1, Bill::BaoxiaoRecord, 5, 100);
    Bill r2 = bill(2, Bill::BaoxiaoRecord, 6, 101);
    Bill c = bill(3, Bill::Spend, 7, 102);
    const Bill p = pack({ r1, r2 });
    model->setBills({ p, c });
    EXPECT_EQ(hook->panel(), nullptr);

    billBatchProvider().enterSelectionMode(p);
    ASSERT_TRUE(hook->panel());
    BillBatchOperationPanel *panel = hook->panel();
    // The same button is read again after the clicks below, so its label has to follow the
    // selection in place.
    DVTappable *all = panel->action(QStringLiteral("batch_select_all"));
    EXPECT_EQ(all->accessibleName(), QStringLiteral("All(2)"));
    EXPECT_FALSE(panel->allSelected());
    EXPECT_LE(panel->width(), BillBatchOperationPanel::kMaxWidth);
    // Every action is laid out with room for its icon and title.
    for (const char *id :
        { "batch_select_all", "batch_download_pic", "batch_delete", "batch_modify", "batch_close" }) {
        const DVTappable *a = panel->action(QString::fromLatin1(id));
        ASSERT_TRUE(a) << id;
        EXPECT_GE(a->height(), 58) << id;
        EXPECT_GE(a->width(), 40) << id;
    }

    all->click();
    // The pack's 2 inner bills and the single expense make 3, though the list has two entries.
    EXPECT_EQ(billBatchProvider().state().selectedCount(), 3);
    EXPECT_TRUE(panel->allSelected());
    EXPECT_EQ(all->accessibleName(), QStringLiteral("All(3)"));
    // Everything selected: the toggling host ends the selection.
    all->click();
    EXPECT_FALSE(billBatchProvider().state().isSelectionMode());
    // The state changes at once, but the panel may leave a little later, so its removal is waited
    // for.
    EXPECT_TRUE(waitFor([&] { return !hook->panel(); }));

    billBatchProvider().enterSelectionMode(c);
    ASSERT_TRUE(hook->panel());
    hook->panel()->action(QStringLiteral("batch_close"))->click();
    EXPECT_FALSE(billBatchProvider().state().isSelectionMode());
}

TEST_F(BillBatchPanelTest, NothingSelectableNeverCountsAsEverythingSelected)
{
    const Bill empty = pack({});
    model->setBills({ empty });
    billBatchProvider().enterSelectionMode(empty);
    ASSERT_TRUE(hook->panel());
    // Nothing is ticked and nothing can be ticked; a bare comparison of the counts, 0 with 0,
    // would wrongly report everything as selected.
    EXPECT_FALSE(hook->panel()->allSelected());
    // Select all never takes "nothing selectable" for "everything selected",
    // so a second tap selects again instead of ending the selection.
    for (int tap = 0; tap < 2; ++tap) {
        hook->panel()->action(QStringLiteral("batch_select_all"))->click();
        ASSERT_TRUE(billBatchProvider().state().isSelectionMode()) << tap;
        // The panel is asked for again on each round instead of being kept, since a pointer from
        // before the tap could be stale.
        ASSERT_TRUE(hook->panel());
        EXPECT_FALSE(hook->panel()->allSelected());
    }
    // Select all on an empty list ends the selection.
    model->setBills({});
    hook->panel()->action(QStringLiteral("batch_select_all"))->click();
    EXPECT_FALSE(billBatchProvider().state().isSelectionMode());
}

TEST_F(BillBatchPanelTest, TheZipLandsInThePickedFolderAndNoWorkingFolderStays)
{
    pickFolder(target.path());
    awaitTask(BillBatchOperationPanel::goSaveAsZip(home, { "k1", "k2" }));
    const QStringList zips = QDir(target.path()).entryList({ "*.zip" }, QDir::Files);
    ASSERT_EQ(zips.size(), 1);
    EXPECT_TRUE(zips.first().startsWith(QStringLiteral("Dovane-批量导出图片-")));
    EXPECT_FALSE(QDir(BillBatchOperationPanel::workingFolder()).exists());
    // The host's own page is named "/", so finding it on top shows that the loading overlay has
    // closed.
    EXPECT_TRUE(waitFor([&] { return nav->top() && nav->top()->name() == QStringLiteral("/"); }));
}

TEST_F(BillBatchPanelTest, EveryWayOutOfTheZipExportEmptiesTheWorkingFolder)
{
    struct Case {
        const char *name;
        QStringList keys;
        bool cancel;
    };
    // The first case has good downloads but no folder; the second has a folder but one failed
    // download out of two. Neither may leave a zip, so a partial download gives no partial
    // archive.
    for (const Case &c :
        { Case { "cancelled picker", { "k1" }, true }, Case { "failed download", { "k1", "bad" }, false } }) {
        SCOPED_TRACE(c.name);
        pickFolder(c.cancel ? std::nullopt : std::optional<QString>(target.path()));
        awaitTask(BillBatchOperationPanel::goSaveAsZip(home, c.keys));
        EXPECT_FALSE(QDir(BillBatchOperationPanel::workingFolder()).exists());
        EXPECT_TRUE(QDir(target.path()).entryList({ "*.zip" }, QDir::Files).isEmpty());
        // The loading overlay is gone on every path.
        EXPECT_TRUE(waitFor([&] { return nav->top() && nav->top()->name() == QStringLiteral("/"); }));
    }
}

TEST_F(BillBatchPanelTest, SingleImagesGoToThePickedFolder)
{
    pickFolder(target.path());
    awaitTask(BillBatchOperationPanel::goSaveAllImages(home, { "k1", "bad", "k3" }));
    // Unlike the zip, saving single images tolerates a failure: three keys with one bad leave 2
    // files.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(BillBatchPanelTest, DeleteEndsTheSelectionFirstAndOpensTheDeletePage)
{
    const Bill c = stored(bill(3, Bill::Spend, 7, 102));
    model->setBills({ c });
    billBatchProvider().enterSelectionMode(c);
    ASSERT_TRUE(hook->panel());
    hook->panel()->action(QStringLiteral("batch_delete"))->click();
    // Checked straight after the click and before waiting for the page, which pins the order:
    // selection first, page second.
    EXPECT_FALSE(billBatchProvider().state().isSelectionMode());
    EXPECT_TRUE(waitFor([&] { return find(QStringLiteral("bill_batch_delete_page")) != nullptr; }));
}

} // namespace
