/*
 * Follows bill images from the stored bills to the gallery: the mapper makes one item per image,
 * the grouper gathers items into months, the filter narrows them by a typed text, and the loader
 * shows them page by page. The loader gets its query as a coroutine, so a test can feed it
 * numbered bills, hold an answer back or throw. The gallery arguments turn a search into the
 * criteria of that query. The last test decides which addresses may be opened as an image.
 */
#include "core/search/bill_image_loader.h"
#include "core/search/bill_image_source.h"

#include "support/await.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Noon in local time keeps the date well away from midnight, so the month is the expected one in
// whichever time zone the tests run.
qint64 localSecs(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch();
}

// One image by default, so that the number of items equals the number of bills.
Bill imageBill(qint64 id, qint64 time, QStringList images = { QStringLiteral("k") })
{
    Bill b;
    b.id = id;
    b.time = time;
    b.money = 1;
    b.images = images;
    return b;
}

// The key has the form the mapper gives to a bill's first image: the bill's id and position 0.
// Without a remark the field is left unset.
BillImageItem galleryItem(qint64 billId, qint64 time, double money = 1, const char *remark = nullptr)
{
    BillImageItem i;
    i.billId = billId;
    i.key = QString::number(billId) + QStringLiteral("_0");
    i.time = time;
    i.money = money;
    if (remark)
        i.remark = QString::fromUtf8(remark);
    return i;
}

QStringList keysOf(const QList<BillImageItem> &items)
{
    QStringList out;
    for (const BillImageItem &i : items)
        out << i.key;
    return out;
}

} // namespace

TEST(BillImageMapper, SkipsEmptyKeysAndOrdersNewestThenIdThenPosition)
{
    const qint64 t = localSecs(2024, 3, 5);
    // Bill 6 is a minute newer and comes first; bill 5 is as new but has no images. Bills 4 and 9
    // share a time, so the lower id leads. The empty key of bill 9 is skipped without renumbering,
    // so its third image stays 9_2.
    const QList<Bill> bills { imageBill(9, t, { "k1", "", "k3" }), imageBill(4, t, { "a" }),
        imageBill(5, t + 60, {}), imageBill(6, t + 60) };
    EXPECT_EQ(keysOf(BillImageMapper::fromBills(bills)), (QStringList { "6_0", "4_0", "9_0", "9_2" }));
}

TEST(BillImageMonthGrouper, MonthsNewestFirstWithCountedChineseTitles)
{
    const QList<BillImageItem> items { galleryItem(1, localSecs(2024, 5, 20)),
        galleryItem(2, localSecs(2024, 5, 2)), galleryItem(3, localSecs(2024, 3, 9)) };
    const auto sections = BillImageMonthGrouper::group(items);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].key, QStringLiteral("2024-05"));
    EXPECT_EQ(sections[0].title, QStringLiteral("2024年5月 · 2 张"));
    EXPECT_EQ(sections[1].key, QStringLiteral("2024-03"));
    EXPECT_EQ(sections[1].title, QStringLiteral("2024年3月 · 1 张"));
    EXPECT_TRUE(BillImageMonthGrouper::group({}).isEmpty());
}

TEST(BillImageSearchFilter, TextsIgnoreCaseAndAmountsMatchPlainOrTwoDecimalForms)
{
    const qint64 t = localSecs(2024, 3, 5);
    QList<BillImageItem> items { galleryItem(1, t, 12.0), galleryItem(2, t, 12.5), galleryItem(3, t, 112),
        galleryItem(4, t, 12.05), galleryItem(5, t, 3, "lunch with Tom"), galleryItem(6, t, 4, "a, b") };
    items[0].tagNames = { QString(), QStringLiteral("Travel") };
    struct Case {
        const char *query;
        QList<qint64> expected;
    };
    // The currency sign is ignored, and 12 is found anywhere in an amount, so 112 matches as well.
    // 12.50 finds only the amount 12.5 in its two-decimal form. A lone comma finds just the remark
    // that contains one, and a lone currency word finds nothing, so a query without digits does
    // not match every amount.
    const std::vector<Case> cases {
        { "", { 1, 2, 3, 4, 5, 6 } },
        { "¥12", { 1, 2, 3, 4 } },
        { "12.50", { 2 } },
        { "LUNCH", { 5 } },
        { "travel", { 1 } },
        { ",", { 6 } },
        { " 元 ", {} },
    };
    for (const Case &c : cases) {
        QList<qint64> ids;
        for (const BillImageItem &i : BillImageSearchFilter::filter(items, QString::fromUtf8(c.query)))
            ids << i.billId;
        EXPECT_EQ(ids, c.expected) << c.query;
    }
}

namespace {
// Each bill is one second older than the one before it, so the order by time is also the order of
// the ids.
QList<Bill> numberedBills(int count, int firstId = 1)
{
    QList<Bill> out;
    for (int i = 0; i < count; ++i)
        out << imageBill(firstId + i, 1000000 - i);
    return out;
}
} // namespace

TEST(BillImageLoader, PagesFiftyBillsAtATimeAndRemovalKeepsThePlace)
{
    BillImageLoader loader(BillImageGalleryArgs {});
    int queries = 0;
    loader.setQuery([&queries](SearchCriteria c) -> QCoro::Task<QList<Bill>> {
        ++queries;
        // The -9 stands for a missing filter, which makes the check fail instead of reading an
        // empty optional.
        EXPECT_EQ(c.imageFilter ? c.imageFilter->value : -9, 1) << "the gallery asks for bills with images";
        co_return numberedBills(120);
    });
    awaitTask(loader.loadInitial());
    EXPECT_EQ(loader.allItems().size(), 50);
    EXPECT_FALSE(loader.finished());
    // Bill 10 belongs to the first page, so 49 items remain while 50 bills have been mapped. The
    // next page must start from the bills mapped: it adds 51 to 100 and gives 99 items. Starting
    // from the items shown would bring bill 50 a second time.
    loader.removeBillImages(10); // already shown
    EXPECT_EQ(loader.allItems().size(), 49);
    awaitTask(loader.loadMore());
    EXPECT_EQ(loader.allItems().size(), 99);
    EXPECT_EQ(loader.allItems().last().billId, 100) << "the next page starts at the first unmapped bill";
    awaitTask(loader.loadMore());
    // The last page holds the remaining 20 bills, which makes 119 items; one more call then
    // changes nothing and starts no query.
    EXPECT_TRUE(loader.finished());
    EXPECT_EQ(loader.allItems().size(), 119);
    awaitTask(loader.loadMore());
    EXPECT_EQ(queries, 1) << "one query per load cycle";
}

TEST(BillImageLoader, AResetDuringAQueryNeverShowsRowsFromBeforeIt)
{
    BillImageLoader loader(BillImageGalleryArgs {});
    // A running timer: awaiting one that is stopped would resume at once.
    auto gate = std::make_shared<QTimer>();
    gate->setSingleShot(true);
    gate->start(3600 * 1000);
    int queries = 0;
    loader.setQuery([&queries, gate](SearchCriteria) -> QCoro::Task<QList<Bill>> {
        // Each call keeps its own number, because the shared counter has moved on by the time the
        // first call resumes.
        const int n = ++queries;
        if (n == 1)
            co_await *gate; // the first query is slow; the edit lands meanwhile
        co_return n == 1 ? numberedBills(3, 100) : numberedBills(2, 200);
    });
    // Not awaited yet: it stops at the gate and leaves the loader in the loading state that the
    // second call runs into.
    auto first = loader.loadInitial();
    awaitTask(loader.loadInitial()); // the reload after "bill.edit": refused while loading
    EXPECT_TRUE(loader.loading());
    // Restarting the timer at zero releases the first query. Its rows 100 to 102 must not appear;
    // the loader asks again and shows 200 and 201.
    gate->start(0);
    awaitTask(std::move(first));
    EXPECT_EQ(queries, 2) << "the stale answer is thrown away and the query runs again";
    QList<qint64> ids;
    for (const BillImageItem &i : loader.allItems())
        ids << i.billId;
    EXPECT_EQ(ids, (QList<qint64> { 200, 201 }));
    EXPECT_FALSE(loader.loading());
}

TEST(BillImageLoader, AFailedQueryEndsLoadingAndReachesTheCaller)
{
    BillImageLoader loader(BillImageGalleryArgs {});
    // The co_return after the throw is never reached, but it makes the lambda a coroutine, so the
    // exception travels in the task and appears when the task is awaited.
    loader.setQuery([](SearchCriteria) -> QCoro::Task<QList<Bill>> {
        throw std::runtime_error("database is locked");
        co_return QList<Bill>();
    });
    EXPECT_THROW(awaitTask(loader.loadInitial()), std::runtime_error);
    // A loader that stayed in the loading state would refuse the next load, as it refuses one
    // during a running query.
    EXPECT_FALSE(loader.loading());
}

TEST(BillImageGalleryArgs, FromSearchDropsTheImageFilterAndTheGalleryAsksForImages)
{
    SearchCriteria c;
    c.keyword = QStringLiteral("k");
    // The search asked for the image filter with value 0. The gallery replaces it with 1 and keeps
    // the keyword and the sort order.
    c.imageFilter = ImageFilter(0);
    c.sortByTimeDesc = false;
    const SearchCriteria back = BillImageGalleryArgs::fromSearch(c).toCriteria();
    EXPECT_EQ(back.keyword, QStringLiteral("k"));
    EXPECT_FALSE(back.sortByTimeDesc);
    ASSERT_TRUE(back.imageFilter);
    EXPECT_EQ(back.imageFilter->value, 1);
}

TEST(BillImageSource, OnlyWebAddressesAndFilesInsideTheCacheFolderOpen)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("cache"));
    // This name begins with the whole name of the cache folder, so comparing the paths as plain
    // text would wrongly count it as inside.
    QDir(root.path()).mkpath(QStringLiteral("cache-other"));
    const QString cache = root.filePath(QStringLiteral("cache"));
    const auto touch = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // These files really exist, so the refusals of the two outside the cache come from where they
    // lie. Only missing.jpg is refused for not being there.
    touch(cache + QStringLiteral("/a.jpg"));
    touch(root.filePath(QStringLiteral("secret.txt")));
    touch(root.filePath(QStringLiteral("cache-other/b.jpg")));
    using bill_image_source::Kind;
    struct Case {
        QString url;
        Kind kind;
    };
    // The scheme is compared without regard to case, and a file address is treated like the path
    // it names. A path that starts in the cache but climbs out with ".." is refused, as are a
    // relative name, another scheme and a web address without a host.
    const std::vector<Case> cases {
        { QStringLiteral("https://img.example.com/k_large"), Kind::Network },
        { QStringLiteral("HTTP://img.example.com/k"), Kind::Network },
        { cache + QStringLiteral("/a.jpg"), Kind::CacheFile },
        { QUrl::fromLocalFile(cache + QStringLiteral("/a.jpg")).toString(), Kind::CacheFile },
        { cache + QStringLiteral("/../secret.txt"), Kind::Refused },
        { root.filePath(QStringLiteral("secret.txt")), Kind::Refused },
        { root.filePath(QStringLiteral("cache-other/b.jpg")), Kind::Refused },
        { cache + QStringLiteral("/missing.jpg"), Kind::Refused },
        { QStringLiteral("a.jpg"), Kind::Refused },
        { QStringLiteral("ftp://example.com/a.jpg"), Kind::Refused },
        { QStringLiteral("http:///nohost"), Kind::Refused },
        { QString(), Kind::Refused },
    };
    for (const Case &c : cases)
        EXPECT_EQ(bill_image_source::classify(c.url, cache), c.kind) << c.url.toStdString();
}
