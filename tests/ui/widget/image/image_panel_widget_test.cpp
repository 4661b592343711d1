/*
 * Drives the image panel through a fake upload queue, so that each test decides when an item
 * changes and when the listeners hear of it. The fixture installs that queue, a toast recorder and
 * a signed-in user before a panel is built. Items are shared by pointer between test, queue and
 * panel, so a status written by the test shows in the panel's answers at once, even without a
 * report. Tests without the fixture cover the grid, the look chosen for an item and the app's own
 * queue.
 */
#include "account/account_manager.h"
#include "core/functions.h"
#include "core/routes/route_names.h"
#include "core/upload/file_upload_log.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/main/app_routes.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/image/file_items.h"
#include "ui/widget/image/file_upload_log_sheet.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "ui/widget/image/image_item_widget.h"
#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/image/image_preview_page.h"
#include "ui/widget/image/image_upload_queue.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace {
using Cell = ImagePanelWidget::CellKind;

// A row holds three cells and six images fill the panel, after which the add cell is gone. Only a
// second row that starts with an image is padded: 4 images give image, add, empty, while 3 images
// leave the add cell alone in its row.
TEST(ImagePanelGrid, CellsAndRowsByImageCount)
{
    const Cell i = Cell::image, a = Cell::add, e = Cell::empty;
    const std::vector<std::pair<int, QList<QList<Cell>>>> cases = {
        { 0, { { a } } },
        { 1, { { i, a } } },
        { 3, { { i, i, i }, { a } } },
        { 4, { { i, i, i }, { i, a, e } } },
        { 5, { { i, i, i }, { i, i, a } } },
        { 6, { { i, i, i }, { i, i, i } } },
    };
    for (const auto &[count, rows] : cases)
        EXPECT_EQ(ImagePanelWidget::gridFor(count), rows) << count;
}

// A queue the tests drive: it keeps what it is given and reports when told.
class FakeQueue : public ImageUploadQueue {
public:
    // Only records the items; no status changes here, so an upload moves on when the test writes
    // the fields and calls report(). An empty list is refused with false, as the app's queue does
    // in the last test.
    bool addUploadFiles(QList<FileItemPtr> items) override
    {
        if (items.isEmpty())
            return false;
        for (const FileItemPtr &item : items) {
            // The size is read before the item is appended, so the first item gets trace-0 and the
            // second trace-1.
            item->traceId = QStringLiteral("trace-%1").arg(added.size());
            added << item;
        }
        return true;
    }
    int addCallback(Listener listener) override
    {
        // The counter is raised before use, so handles start at 1 and are not reused after a
        // removal.
        listeners.insert(++next, std::move(listener));
        return next;
    }
    void removeCallback(int handle) override { listeners.remove(handle); }
    bool cancel(const FileItemPtr &item) override
    {
        // The request is noted even for an item that never went through addUploadFiles. Such an
        // item, for example one handed to the panel as already uploading, gets false back but
        // still appears in the cancelled list.
        cancelled << item;
        return added.contains(item);
    }
    std::optional<QList<UploadLogStep>> stepLog(const QString &key) const override
    {
        // A key without a log gives nullopt, which is not the same answer as a log with no steps.
        if (!logs.contains(key))
            return std::nullopt;
        return logs.value(key);
    }
    void report(const FileItemPtr &item)
    {
        // Runs the listeners directly, so their effects are there when report() returns. The loop
        // walks the live hash, so a listener must not add or remove callbacks while it is called.
        for (const auto &l : listeners)
            l(item);
    }

    QList<FileItemPtr> added;
    QList<FileItemPtr> cancelled;
    QHash<int, Listener> listeners;
    QHash<QString, QList<UploadLogStep>> logs;
    int next = 0;
};

// Owns the fake queue, the toast list and the picture folder that the tests work on. Global hooks
// point at these members, so what SetUp installs has to be taken back in TearDown.
class ImagePanelTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        registerAppRoutes();
        // Has to be in place before panel() is called, so that the panel's uploads and callbacks
        // go to the fake.
        ImageUploadQueue::setInstance(&queue);
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        signIn();
    }
    static void signIn()
    {
        AccountManager::instance().onPreLogin(Json { { "id", "u1" } }, QStringLiteral("tok"));
    }
    // Runs before the members are destroyed. The toast sink captures this fixture and the queue
    // instance points into it, so either would dangle in the next test if it stayed set. The
    // dialog stubs hold references to locals of a finished test and go for the same reason.
    void TearDown() override
    {
        setToastSink(nullptr);
        ImageFileDialogs::setOpenImages({});
        ImageUploadQueue::setInstance(nullptr);
        AccountManager::resetForTest();
        KitFixture::TearDown();
    }
    // Builds a shown panel of fixed size under home, which owns it as its Qt parent. The events
    // are pumped once so that work the panel has posted is done before the test looks at it.
    ImagePanelWidget *panel(
        QList<FileItemPtr> images = {}, bool save = false, std::function<void()> onSave = {})
    {
        ImagePanelWidget::Options o;
        o.images = std::move(images);
        o.showSaveButton = save;
        o.onSave = std::move(onSave);
        auto *p = new ImagePanelWidget(o, home);
        p->setGeometry(0, 0, 400, 400);
        p->show();
        pumpEvents(5);
        return p;
    }
    // Writes a real picture and returns its path. The number is the file name, so the same number
    // gives the same path and overwrites the file.
    QString file(int n)
    {
        const QString path = dir.filePath(QStringLiteral("pick%1.png").arg(n));
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::green);
        img.save(path);
        return path;
    }

    QTemporaryDir dir;
    QStringList toasts;
    FakeQueue queue;
};

// The save button was asked for, yet it stays hidden as long as there is no image. An empty panel
// counts as prepared, and its keys are nullopt, not an empty list.
TEST_F(ImagePanelTest, EmptyPanelShowsOnlyTheAddCellLifted)
{
    ImagePanelWidget *p = panel({}, true);
    EXPECT_TRUE(p->addCell()->isVisible());
    EXPECT_FALSE(p->hint()->isVisible());
    EXPECT_FALSE(p->saveButton()->isVisible());
    EXPECT_EQ(p->getImageKeys(), std::nullopt);
    EXPECT_TRUE(p->isImagePrepared());
    EXPECT_FALSE(p->isImageUploading());
    const QRect grid = p->gridRect();
    // The grid sits 10 pixels above the middle. In a parent 400 high with a grid 100 high, the
    // centred top is 150 and the expected top is 140.
    const int centred = (p->addCell()->parentWidget()->height() - grid.height()) / 2;
    EXPECT_EQ(grid.top(), centred - 10);
}

TEST_F(ImagePanelTest, OwnersQuestionsReadTheSharedStatuses)
{
    FileItemPtr stored = keyItem(QStringLiteral("k1"));
    FileItemPtr running = withStatus(localItem(file(1)), FileItem::STATUS_UPLOADING);
    FileItemPtr failed = withStatus(keyItem(QStringLiteral("k3")), FileItem::STATUS_FAILED);
    ImagePanelWidget *p = panel({ stored, running, failed }, true);
    ASSERT_EQ(p->images().size(), 3);
    EXPECT_TRUE(p->hint()->isVisible());
    // The failed item has a key as well, but its status keeps k3 out of the answer. The running
    // one has no key yet.
    EXPECT_EQ(p->getImageKeys(), QStringList({ "k1" }));
    EXPECT_TRUE(p->isImageUploading());
    EXPECT_FALSE(p->isImagePrepared());

    // The queue finishes the running one: the panel sees it without a report.
    running->path.reset();
    running->fileKey = QStringLiteral("k2");
    running->status = FileItem::STATUS_UPLOADED;
    EXPECT_FALSE(p->isImageUploading());
    EXPECT_EQ(p->getImageKeys(), QStringList({ "k1", "k2" }));
    EXPECT_FALSE(p->isImagePrepared()) << "the failed image is not prepared";
    // The result is the number of images removed, so a second call with nothing left to drop gives
    // 0.
    EXPECT_EQ(p->removeFailedImages(), 1);
    EXPECT_TRUE(p->isImagePrepared());
    EXPECT_EQ(p->removeFailedImages(), 0);

    p->clearImages();
    EXPECT_TRUE(p->images().isEmpty());
    EXPECT_EQ(p->getImageKeys(), std::nullopt);
}

// The failed ones end up at positions 1, 3 and 4. The last two are neighbours, which catches a
// removal loop that steps over the item sliding into a freed place.
TEST_F(ImagePanelTest, FailedImagesAllGoInOneCall)
{
    QList<FileItemPtr> images;
    for (int n = 0; n < 4; ++n)
        images << withStatus(keyItem(QStringLiteral("f%1").arg(n)),
            n % 2 ? FileItem::STATUS_FAILED : FileItem::STATUS_UPLOADED);
    images << withStatus(keyItem(QStringLiteral("f4")), FileItem::STATUS_FAILED);
    ImagePanelWidget *p = panel(images);
    EXPECT_EQ(p->removeFailedImages(), 3);
    ASSERT_EQ(p->images().size(), 2);
    EXPECT_EQ(p->itemViews().size(), 2);
    // Views and images must stay in step: after the removal the second view belongs to f2, the
    // second item kept.
    EXPECT_EQ(p->itemViews()[1]->item(), p->images()[1]);
}

TEST_F(ImagePanelTest, SaveButtonWaitsForUploadsThenDropsFailedOnes)
{
    int saved = 0;
    FileItemPtr running = withStatus(localItem(file(1)), FileItem::STATUS_UPLOADING);
    FileItemPtr failed = withStatus(keyItem(QStringLiteral("k3")), FileItem::STATUS_FAILED);
    ImagePanelWidget *p = panel({ running, failed }, true, [&] { ++saved; });
    ASSERT_TRUE(p->saveButton()->isVisible());
    // With an upload still running the tap only brings a toast. The failed image is not removed
    // yet either, so both images are still there afterwards.
    tap(p->saveButton());
    EXPECT_TRUE(toasts.contains(S::bill_image_is_uploading()));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(p->images().size(), 2);

    running->path.reset();
    running->fileKey = QStringLiteral("k2");
    running->status = FileItem::STATUS_UPLOADED;
    // Now nothing is running, so the failed image is dropped with its own toast and onSave is
    // called once for the one image left.
    tap(p->saveButton());
    EXPECT_TRUE(toasts.contains(S::bill_image_upload_failed_removed()));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(p->images().size(), 1);
}

// Covers the four ways a given item can go: a file not yet started is queued, an item with nothing
// in it is dropped, and uploading or uploaded ones are kept as the same objects.
TEST_F(ImagePanelTest, GivenImagesKeepTheirStateOrAreQueuedAnew)
{
    FileItemPtr pending = localItem(file(1), QStringLiteral("external_auto"));
    FileItemPtr noPath = makeFileItem(FileItem::Params());
    FileItemPtr uploading = withStatus(localItem(file(2)), FileItem::STATUS_UPLOADING);
    FileItemPtr done = withStatus(keyItem(QStringLiteral("k")), FileItem::STATUS_UPLOADED);
    ImagePanelWidget *p = panel({ pending, noPath, uploading, done });
    pumpEvents(5);
    ASSERT_EQ(p->images().size(), 3);
    EXPECT_EQ(p->images()[0], uploading);
    EXPECT_EQ(p->images()[1], done);
    // The pending file became a new item of the queue, after the others.
    const FileItemPtr queued = p->images()[2];
    EXPECT_EQ(queue.added, QList<FileItemPtr>({ queued }));
    EXPECT_NE(queued, pending);
    // The new item remembers the picked file in originalPath and takes over the upload source of
    // the item it replaces. Its trace id is the one FakeQueue stamps on what it is given.
    EXPECT_EQ(queued->originalPath, pending->path);
    EXPECT_EQ(queued->uploadSource, QStringLiteral("external_auto"));
    EXPECT_TRUE(queued->traceId.has_value());
}

// Three of the six places are taken and five files are picked, so the first three picks are used
// in their order and the other two are left out.
TEST_F(ImagePanelTest, AddCellOpensTheDialogAndTakesOnlyTheFreePlaces)
{
    QStringList picked;
    for (int n = 0; n < 5; ++n)
        picked << file(n);
    int asked = 0;
    ImageFileDialogs::setOpenImages([&](QWidget *) -> QCoro::Task<QStringList> {
        ++asked;
        co_return QStringList(picked); // a copy: the capture must not be moved from
    });
    QList<FileItemPtr> three;
    for (int n = 0; n < 3; ++n)
        three << keyItem(QStringLiteral("k%1").arg(n));
    ImagePanelWidget *p = panel(three);
    tap(p->addCell());
    pumpEvents(5);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(p->images().size(), 6);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(p->images()[3 + n]->originalPath, picked[n]);
        EXPECT_EQ(p->images()[3 + n]->uploadSource, QStringLiteral("bill_image"));
    }
    EXPECT_EQ(queue.added.size(), 3);
    // Six images leave no room for the add cell, in line with gridFor(6).
    EXPECT_FALSE(p->addCell()->isVisible());
    EXPECT_EQ(nav->depth(), 1) << "the loading dialog is closed";
}

TEST_F(ImagePanelTest, AddNeedsASignedInUserAndSurvivesAFailingDialog)
{
    int asked = 0;
    ImageFileDialogs::setOpenImages([&](QWidget *) -> QCoro::Task<QStringList> {
        ++asked;
        throw std::runtime_error("portal gone");
        // Never reached, but a co_return makes the lambda a coroutine. The exception is therefore
        // kept in the task and comes out where the task is awaited, not from the call that opens
        // the dialog.
        co_return {};
    });
    ImagePanelWidget *p = panel();
    // Signed out after the panel was built, so the login has to be checked at the tap. The dialog
    // must not be asked for at all.
    AccountManager::resetForTest();
    tap(p->addCell());
    pumpEvents(5);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(toasts.contains(S::login_check_not()));

    signIn();
    p->addCell()->setFocus();
    // Space on the focused cell does the same as a tap. This time the dialog is reached and
    // throws, and the panel answers with a toast and stays empty.
    QTest::keyClick(p->addCell(), Qt::Key_Space);
    pumpEvents(5);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(toasts.contains(S::image_pick_failed()));
    EXPECT_TRUE(p->images().isEmpty());
}

TEST_F(ImagePanelTest, RemoveByCrossOrKeyAndLateReportsChangeNothing)
{
    FileItemPtr a = keyItem(QStringLiteral("a"));
    FileItemPtr b = keyItem(QStringLiteral("b"));
    FileItemPtr c = withStatus(localItem(file(1)), FileItem::STATUS_UPLOADING);
    ImagePanelWidget *p = panel({ a, b, c });
    // Takes out b, so the view at index 1 is now that of c. The Delete key below relies on this
    // shift.
    tap(p->itemViews()[1]->removeTarget());
    pumpEvents(5);
    EXPECT_EQ(p->images(), QList<FileItemPtr>({ a, c }));

    EXPECT_TRUE(queue.cancelled.isEmpty()) << "an uploaded image has nothing to stop";

    // Removing an uploading image stops its upload.
    QTest::keyClick(p->itemViews()[1], Qt::Key_Delete);
    pumpEvents(5);
    EXPECT_EQ(p->images(), QList<FileItemPtr>({ a }));
    EXPECT_EQ(queue.cancelled, QList<FileItemPtr>({ c }));

    // The removed upload finishes later.
    c->path.reset();
    c->fileKey = QStringLiteral("c");
    c->status = FileItem::STATUS_UPLOADED;
    // The panel is still listening, but c is no longer among its images. The report must not bring
    // it back or add its key.
    queue.report(c);
    EXPECT_EQ(p->images(), QList<FileItemPtr>({ a }));
    EXPECT_EQ(p->getImageKeys(), QStringList({ "a" }));
}

TEST_F(ImagePanelTest, TapOrEnterOnAnImageOpensThePreviewAtIt)
{
    FileItemPtr a = keyItem(QStringLiteral("a"));
    FileItemPtr b = keyItem(QStringLiteral("b"));
    ImagePanelWidget *p = panel({ a, b });
    tap(p->itemViews()[1]);
    pumpEvents(5);
    auto *preview = find<ImagePreviewPage>(Routes::kImagePreview);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(nav->top()->name(), Routes::kImagePreview);
    EXPECT_EQ(preview->currentIndex(), 1);
    // The preview gets the panel's own items in the same order, so the index of the tapped view is
    // also the page index.
    EXPECT_EQ(preview->images(), p->images());
    nav->pop();
    pumpEvents(5);

    QTest::keyClick(p->itemViews()[0], Qt::Key_Return);
    pumpEvents(5);
    // Looked up again, because the pointer from before belongs to the page that was popped.
    preview = find<ImagePreviewPage>(Routes::kImagePreview);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->currentIndex(), 0);
}

TEST_F(ImagePanelTest, FailedItemShowsItsLookAndAsksForItsLog)
{
    FileItemPtr failed = withStatus(keyItem(QStringLiteral("k")), FileItem::STATUS_FAILED);
    ImagePanelWidget *p = panel({ failed });
    ImageItemWidget *view = p->itemViews()[0];
    EXPECT_EQ(view->look(), ImageItemWidget::Look::failed);
    tap(view);
    pumpEvents(5);
    EXPECT_FALSE(nav->contains(Routes::kImagePreview)) << "a failed image does not open";
    // The tap asks for the upload log of the failed item. The fake holds none for it, so a toast
    // says so.
    EXPECT_TRUE(toasts.contains(S::image_no_log()));
}

// Shows which field wins. A failed status comes before everything else, then a local path gives
// localFile even during an upload, then a key or an address gives uploaded, and an item with none
// of them gives error.
TEST(ImageItemLook, ChosenFromStatusAndFields)
{
    struct Case {
        FileItemPtr item;
        int status;
        ImageItemWidget::Look look;
    };
    const QString path = QStringLiteral("/x.png");
    const std::vector<Case> cases = {
        { localItem(path), FileItem::STATUS_NONE, ImageItemWidget::Look::localFile },
        { localItem(path), FileItem::STATUS_UPLOADING, ImageItemWidget::Look::localFile },
        { localItem(path), FileItem::STATUS_FAILED, ImageItemWidget::Look::failed },
        { keyItem(QStringLiteral("k")), FileItem::STATUS_UPLOADED, ImageItemWidget::Look::uploaded },
        { keyItem(QStringLiteral("k")), FileItem::STATUS_FAILED, ImageItemWidget::Look::failed },
        { urlItem(QStringLiteral("https://x/y")), FileItem::STATUS_NONE, ImageItemWidget::Look::uploaded },
        { makeFileItem(FileItem::Params()), FileItem::STATUS_NONE, ImageItemWidget::Look::error },
    };
    for (const Case &c : cases) {
        // The helpers set no status, so it is written here just before the look is asked for.
        c.item->status = c.status;
        EXPECT_EQ(ImageItemWidget::lookFor(*c.item), c.look) << c.item->toString().toStdString();
    }
}

TEST_F(ImagePanelTest, QueueReportsMoveTheRightItemThroughItsStates)
{
    FileItemPtr a = localItem(file(1));
    FileItemPtr b = localItem(file(2));
    ImagePanelWidget *p = panel();
    // Called directly with the paths, which leaves out the dialog and the login check.
    p->_processImage({ *a->path, *b->path });
    ASSERT_EQ(queue.added.size(), 2);
    const FileItemPtr first = queue.added[0], second = queue.added[1];
    // Both pointers are still used after the panel has rebuilt, so a rebuild must keep the views
    // of the images that stay.
    ImageItemWidget *v1 = p->itemViews()[0], *v2 = p->itemViews()[1];
    int changes = 0;
    // The connection ends with the panel, which is deleted below while the counter it writes to
    // still exists.
    QObject::connect(p, &ImagePanelWidget::changed, [&] { ++changes; });

    second->status = FileItem::STATUS_UPLOADING;
    queue.report(second);
    EXPECT_EQ(v2->shownStatus(), FileItem::STATUS_UPLOADING);
    EXPECT_EQ(v1->shownStatus(), FileItem::STATUS_NONE);
    second->percent = 0.5; // progress alone
    queue.report(second);
    // Neither the start of the upload nor its progress emits changed; the first signal comes with
    // the failure.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(p->isImageUploading());

    // Failed: the item shows it, the panel rebuilds; it cannot be retried.
    second->status = FileItem::STATUS_FAILED;
    second->path.reset();
    queue.report(second);
    EXPECT_EQ(v2->look(), ImageItemWidget::Look::failed);
    EXPECT_EQ(changes, 1);

    // A failed item elsewhere with no path nor key is not mistaken for it.
    first->status = FileItem::STATUS_FAILED;
    first->path.reset();
    // By now both items are failed and have neither path nor key. Comparing those two fields would
    // make them equal and could update the wrong view.
    queue.report(first);
    EXPECT_EQ(v1->shownStatus(), FileItem::STATUS_FAILED);

    // A panel that has gone hears nothing.
    delete p;
    // The panel has to remove its callback when it is destroyed, or the next report would call
    // into a deleted object.
    EXPECT_TRUE(queue.listeners.isEmpty());
}

TEST_F(ImagePanelTest, UploadingItemShowsItsStepLogOnLongPress)
{
    FileItemPtr running = withStatus(localItem(file(1)), FileItem::STATUS_UPLOADING);
    // The step log is found by the item's key, so this must equal the key the log is inserted
    // under. The item stays local and uploading all the same.
    running->fileKey = QStringLiteral("key1");
    queue.logs.insert(QStringLiteral("key1"), { { 1709582400000, QStringLiteral("开始上传图片") } });
    ImagePanelWidget *p = panel({ running });
    // The Menu key is the keyboard's way to the long press.
    QTest::keyClick(p->itemViews()[0], Qt::Key_Menu);
    pumpEvents(5);
    auto *sheet = find<FileUploadLogSheet>(QStringLiteral("file_upload_log_sheet"));
    ASSERT_NE(sheet, nullptr);
    pumpEvents(5);
    ASSERT_EQ(sheet->items().size(), 1);
    EXPECT_TRUE(FileUploadLogSheet::stepLine(sheet->items()[0]).endsWith(QStringLiteral(" 开始上传图片")));
}

TEST_F(ImagePanelTest, IndicatorCountsTheImages)
{
    EXPECT_EQ(ImagePanelWidget::imageIndicatorText(nullptr), QString());
    ImagePanelWidget *p = panel({ keyItem(QStringLiteral("a")) });
    EXPECT_EQ(ImagePanelWidget::imageIndicatorText(p), QStringLiteral("1") + S::bill_image_count_suffix());
    // With true the indicator is built without the count text, with false it has it. The caller
    // owns the returned widget, hence the unique_ptr.
    std::unique_ptr<QWidget> opened(ImagePanelWidget::buildImageIndicator(p, true));
    EXPECT_EQ(opened->findChild<QWidget *>(QStringLiteral("bill_image_indicator_text")), nullptr);
    std::unique_ptr<QWidget> closed(ImagePanelWidget::buildImageIndicator(p, false));
    EXPECT_NE(closed->findChild<QWidget *>(QStringLiteral("bill_image_indicator_text")), nullptr);
}

} // namespace

namespace {
// The app's queue is the upload processor: its step logs and its refusal of
// items it does not hold come through.
TEST(AppImageUploadQueue, ReadsTheProcessorsStepLogs)
{
    // No fixture here, so this is the app's own queue. It depends on the fixture's TearDown having
    // set the instance back to null after the tests above.
    ImageUploadQueue &app = ImageUploadQueue::instance();
    auto log = std::make_shared<FileUploadLog>();
    log->addStep(QStringLiteral("开始上传图片"));
    FileUploadLogManager::updateLog(QStringLiteral("app-key"), log);
    const auto steps = app.stepLog(QStringLiteral("app-key"));
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 1);
    EXPECT_EQ(steps->at(0).text, QStringLiteral("开始上传图片"));
    EXPECT_EQ(app.stepLog(QStringLiteral("other-key")), std::nullopt);
    // The logs are kept in static state, so they are cleared for the tests that run later.
    FileUploadLogManager::clearForTest();

    EXPECT_FALSE(app.addUploadFiles({}));
    EXPECT_FALSE(app.cancel(keyItem(QStringLiteral("not-queued"))));
    int heard = 0;
    const int handle = app.addCallback([&](const FileItemPtr &) { ++heard; });
    EXPECT_GE(handle, 0);
    // The listener refers to a local counter, so it must be removed before the test returns.
    app.removeCallback(handle);
    EXPECT_EQ(heard, 0);
}
} // namespace
