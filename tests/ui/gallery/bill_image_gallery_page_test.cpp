/*
 * Drives the bill image gallery and the single-image preview as live widgets inside a host window.
 * The gallery tests store any bills they need through BillDao first, then call openGallery(),
 * which hands back the page once its first load has settled. From there they act on the page or
 * send events on the event bus, and compare the loader's items with what the grid, the filter and
 * the named child widgets show. The preview test builds its items by hand, and the last test
 * checks a file name without any widget.
 */
#include "core/eventbus/event_bus.h"
#include "core/search/bill_image_loader.h"
#include "core/search/bill_image_source.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/base/animations.h"
#include "ui/base/host_window.h"
#include "ui/gallery/bill_image_gallery_page.h"
#include "ui/gallery/bill_image_gallery_view.h"
#include "ui/gallery/bill_image_preview_page.h"
#include "ui/theme/theme_state.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {

class BillImageGalleryPageTest : public HostWindow<PresenterFixture> {
protected:
    // Set in the constructor so that the size is known before SetUp() runs.
    BillImageGalleryPageTest() { hostSize = QSize(420, 760); }
    void SetUp() override
    {
        HostWindow<PresenterFixture>::SetUp();
        Animations::setInstant(true);
    }
    void TearDown() override
    {
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        HostWindow<PresenterFixture>::TearDown();
    }

    // Writes bills with ids from 500 upwards, each one day (86400 s) later than the one before, so
    // the highest index is the newest: a count of 80 gives ids 500 to 579. The keys name bill and
    // image, "key3_0" being the first image of the fourth bill. Call it before openGallery(),
    // whose first load reads these rows.
    void saveImageBills(int count, int imagesEach = 1)
    {
        std::vector<Bill> rows;
        for (int i = 0; i < count; ++i) {
            Bill b;
            b.id = 500 + i;
            b.userid = uid;
            b.bookId = -1;
            b.status = Bill::StatusSynced;
            b.time = 1709625600 + qint64(i) * 86400;
            b.money = 10 + i;
            b.remark = QStringLiteral("note %1").arg(i);
            QStringList images;
            for (int k = 0; k < imagesEach; ++k)
                images << QStringLiteral("key%1_%2").arg(i).arg(k);
            b.images = images;
            rows.push_back(b);
        }
        awaitTask(BillDao().saveAll(std::move(rows)));
    }

    // The book id has to be the -1 that saveImageBills() gives its rows, otherwise the gallery
    // would be asked for a book without images.
    static BillImageGalleryArgs defaultBookArgs()
    {
        BillImageGalleryArgs a;
        Book b;
        b.bookId = -1;
        a.books = { b };
        return a;
    }

    BillImageGalleryPage *openGallery()
    {
        auto *page = new BillImageGalleryPage(defaultBookArgs(), host.get());
        page->setGeometry(host->rect());
        page->show();
        // Both marks are awaited, the page's and the loader's, so a test never starts in the
        // middle of the first load. It is an EXPECT because gtest's ASSERT macros cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(pumpUntil([page] { return !page->isLoading() && !page->loader()->loading(); }));
        return page;
    }
};

} // namespace

TEST_F(BillImageGalleryPageTest, EmptyCriteriaShowTheEmptyViewWithoutLoadMore)
{
    BillImageGalleryPage *page = openGallery();
    // isVisibleTo(page) asks about visibility relative to the page, so the result does not hang on
    // the host window itself being on screen.
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("bill_image_gallery_empty"))->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("bill_image_gallery"))->isVisibleTo(page));
}

TEST_F(BillImageGalleryPageTest, AFailedFirstLoadEndsTheLoadingMarkWithAMessage)
{
    BillImageGalleryPage *page = openGallery();
    // The first load has already succeeded here; the failing query only serves the loadInitial()
    // below. The co_return after the throw is never reached, but it makes the lambda a coroutine,
    // so the exception travels inside the task instead of leaving the call at once.
    page->loader()->setQuery([](SearchCriteria) -> QCoro::Task<QList<Bill>> {
        throw std::runtime_error("disk I/O error");
        co_return QList<Bill>();
    });
    page->loadInitial();
    ASSERT_TRUE(pumpUntil([page] { return !page->isLoading(); }));
    EXPECT_TRUE(page->loadFailed());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("bill_image_gallery_loading"))->isVisibleTo(page));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("bill_image_gallery_failure"))->isVisibleTo(page));
}

TEST_F(BillImageGalleryPageTest, SearchCollapseDeleteAndEditFollowTheLoadedImages)
{
    saveImageBills(80);
    BillImageGalleryPage *page = openGallery();
    EXPECT_EQ(page->loader()->allItems().size(), 50) << "the first 50 bills";
    page->setQuery(QStringLiteral("note 7"));
    // Only loaded images are searched: note 7 and those of note 70 to 79 that are loaded.
    int expected = 0;
    // Counted from the loaded items, so the test does not depend on which notes the first 50 bills
    // hold. The check for at least one match keeps 0 == 0 from passing as a working search.
    for (const BillImageItem &i : page->loader()->allItems())
        expected += i.remark && i.remark->contains(QStringLiteral("note 7")) ? 1 : 0;
    EXPECT_GE(expected, 1);
    EXPECT_EQ(page->filteredItems().size(), expected);
    auto *found = page->findChild<QLabel *>(QStringLiteral("bill_image_gallery_found_count"));
    EXPECT_TRUE(found->isVisibleTo(page));
    page->setQuery(QString());
    EXPECT_FALSE(found->isVisibleTo(page));

    // Remembered before the section is collapsed, to be compared with the first section after the
    // reload at the end.
    const QString firstKey = page->grid()->sections().first().key;
    page->toggleSection(firstKey);
    // The second load brings the remaining 30 bills: 50 + 30 = 80, which also ends the paging.
    page->loadMore();
    ASSERT_TRUE(pumpUntil([page] { return !page->loader()->loading(); }));
    EXPECT_TRUE(page->loader()->finished());
    EXPECT_EQ(page->loader()->allItems().size(), 80);

    // Index 79 has id 500 + 79. The event carries a bill with just its id filled in, and the size
    // is checked without pumping, so the removal must happen while the event is being sent.
    Bill gone;
    gone.id = 579; // the newest bill
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(gone));
    EXPECT_EQ(page->loader()->allItems().size(), 79) << "removed without a reload";

    // An edit event without a bill makes the gallery start over from its first 50 bills. Waiting
    // for the size as well as the loading mark matters, because the mark alone could still be
    // false before the reload begins.
    eventBus().sendEvent(QStringLiteral("bill.edit"), QVariant());
    ASSERT_TRUE(
        pumpUntil([page] { return !page->loader()->loading() && page->loader()->allItems().size() == 50; }));
    EXPECT_EQ(
        page->grid()->sections().isEmpty() ? QString() : page->grid()->sections().first().key, firstKey);
}

TEST_F(BillImageGalleryPageTest, PreviewRefusesLocalPathsOutsideTheCacheAndClosesWhenItsBillsAreGone)
{
    // The file really exists, so the failed image below cannot be put down to a missing path.
    QFile outside(dir.filePath(QStringLiteral("private.jpg")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("not for the gallery");
    outside.close();
    BillImageItem a;
    a.key = QStringLiteral("1_0");
    a.billId = 1;
    a.largeUrl = outside.fileName();
    // Both images belong to bill 1, which this test never stores; that is what leads to the
    // "deleted" card. With two items, the start index 5 ends up as 1.
    BillImageItem b = a;
    b.key = QStringLiteral("1_1");
    b.imageIndex = 1;
    int changes = 0;
    auto *page = new BillImagePreviewPage(
        { a, b }, 5, [&changes] { ++changes; }, host.get());
    page->setGeometry(host->rect());
    page->show();
    EXPECT_EQ(page->currentIndex(), 1) << "the start index is limited to the list";
    EXPECT_TRUE(page->imageFailed()) << "a path from bill data outside the app's cache is not opened";
    // The bill is looked up in the background, so the card text is final only after this wait.
    ASSERT_TRUE(pumpUntil([page] { return !page->isCurrentBillLoading(); }));
    EXPECT_EQ(page->cardText(), S::bill_image_gallery_bill_deleted());
    EXPECT_FALSE(page->cardTappable());
    page->toggleBarsVisible();
    EXPECT_FALSE(page->barsShown());
    page->toggleBarsVisible();
    EXPECT_TRUE(page->barsShown());
}

TEST(BillImagePreviewName, CarriesTheMomentOfSaving)
{
    // Built in local time, so the expected date in the name holds in whatever zone the test runs.
    const qint64 at = QDateTime(QDate(2024, 3, 5), QTime(9, 0)).toSecsSinceEpoch();
    EXPECT_EQ(bill_image_source::fileNameAt(at),
        QStringLiteral("Dovane_2024-03-05_") + QString::number(at) + QStringLiteral(".jpg"));
}
