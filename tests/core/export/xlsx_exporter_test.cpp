#include "core/export/xlsx_exporter.h"

#include "../core/l10n/text_state_guard.h"
#include "common/deploy/deploy_settings.h"
#include "common/records/record_services.h"
#include "common/time/clock.h"
#include "core/functions.h"
#include "core/l10n/app_locale.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s_base.h"
#include "peer/storage_download_peer.h"
#include "support/await.h"
#include "support/xlsx_reader.h"
#include "utils/date_utils.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Picture anchors in a workbook are measured in EMU, at 914400 to the inch. One pixel at 96 dpi is
// therefore 914400 / 96 = 9525, and a 240-pixel picture is 2286000 wide.
constexpr qint64 kEmu = 9525;

// Encodes a plain image in memory. The encoding goes through Qt's image plugins, so WEBP needs its
// plugin in the test run. The same arguments give the same bytes, which lets a test compare a
// cached file's size with a freshly encoded image.
QByteArray imageBytes(int w, int h, const char *format, QColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Without an images argument the bill has no list at all, which is a different input from a list
// holding empty keys. The exporter has to treat both as having no pictures.
Bill billWith(qint64 id, double money, std::optional<QStringList> images = std::nullopt)
{
    Bill b;
    b.id = id;
    b.type = Bill::Spend;
    b.time = 1709626150;
    b.money = money;
    b.userid = QStringLiteral("me");
    b.images = std::move(images);
    return b;
}

class XlsxExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so TearDown has
        // to cope with a storage pointer that was not filled yet.
        ASSERT_TRUE(dir.isValid());
        oldDataDir = qgetenv("DOVANE_DATA_DIR");
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        // Created before the language is loaded and released near the end of TearDown, so its
        // lifetime spans the text changes made here and in the test.
        _texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        ASSERT_TRUE(server.start());
        storage = std::make_unique<StorageDownloadPeer>(server);
        // Image keys resolve against this host, so it must be replaced before an export starts.
        // Otherwise the addresses would not match the ones url() builds.
        DeploySettings::overrideForTest("bill_image_host", storage->host());
        // Stored under the key plus the suffix because that is the path the export requests. The
        // sizes cover the scaling cases: wide is halved to 240 x 120, small is enlarged to the
        // same size, and photo is limited by its height. No image is stored for "gone", so its
        // fetch fails.
        storage->put(QStringLiteral("wide!webporigin"), imageBytes(480, 240, "PNG"));
        storage->put(QStringLiteral("small!webporigin"), imageBytes(100, 50, "PNG", Qt::blue));
        storage->put(QStringLiteral("photo!webporigin"), imageBytes(300, 600, "JPG", Qt::green));
        storage->put(QStringLiteral("web!webporigin"), imageBytes(120, 60, "WEBP", Qt::yellow));
        // The folder is created up front because several tests write an earlier file to this path
        // before exporting.
        out = dir.filePath(QStringLiteral("picked/my export.xlsx"));
        QDir().mkpath(QFileInfo(out).path());
    }
    void TearDown() override
    {
        // Undoes SetUp roughly in reverse: the storage peer was built on the running server, so it
        // goes before the server stops.
        storage.reset();
        server.stop();
        DeploySettings::resetForTest();
        RecordServices::reset();
        _texts.reset();
        qputenv("DOVANE_DATA_DIR", oldDataDir);
    }

    QString url(const QString &key) const { return storage->host() + key + QStringLiteral("!webporigin"); }
    // Temporary folders of export runs still on disk.
    QStringList leftovers() const
    {
        // Looks below the redirected data directory. If the tmp folder was not created at all, the
        // list is empty too, so both outcomes count as no leftovers.
        return QDir(dir.filePath(QStringLiteral("tmp")))
            .entryList({ QStringLiteral("dovane_export_*") }, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QByteArray oldDataDir;
    StandInServer server;
    std::unique_ptr<StorageDownloadPeer> storage;
    QString out;

private:
    std::unique_ptr<TextStateGuard> _texts;
};

TEST_F(XlsxExporterTest, LinksModeWritesOneSheetOfCellsAndTheAddresses)
{
    const QStringList keys { QStringLiteral("wide"), QStringLiteral("small"), QStringLiteral("photo") };
    // The amounts probe number formatting: 1234567.89 would lose digits at six significant places,
    // and 0.1 has no exact binary form, so a careless conversion would show a long tail.
    QList<Bill> bills { billWith(1, 1234567.89, keys), billWith(2, 0.1), billWith(3, 19.99) };
    auto exporter = ExportFactory::getExporter(out);
    int reports = 0;
    ASSERT_TRUE(awaitTask(exporter->startExport(bills, false, [&](int, int) { ++reports; })));
    EXPECT_EQ(reports, 0) << "links mode downloads nothing";

    XlsxReadBack book(out);
    ASSERT_TRUE(book.ok());
    // The loaded language is English, yet the sheet name and headers are expected in Chinese:
    // these texts do not follow the app language.
    EXPECT_EQ(book.sheetNames(), QStringList { QStringLiteral("账单") });
    // One header row plus three bills. Rows and columns count from 0, so bill r sits in row r.
    EXPECT_EQ(book.rowCount, 4);
    EXPECT_EQ(book.text(0, 0), "ID");
    EXPECT_EQ(book.text(0, 18), "关联账单");
    EXPECT_EQ(book.text(1, 0), "dv1");
    EXPECT_EQ(book.text(1, 1), time2DateTime(1709626150));
    // Money to the cent, as numbers.
    const QStringList amounts { "1234567.89", "0.1", "19.99" };
    for (int r = 1; r <= 3; ++r) {
        // A missing cell comes back as null, so this must stop the test before the next lines
        // dereference it.
        ASSERT_TRUE(book.cell(r, 6)) << r;
        EXPECT_EQ(book.cell(r, 6)->type, "n");
        EXPECT_EQ(book.cell(r, 6)->value, amounts[r - 1]);
    }
    EXPECT_EQ(
        book.text(1, 17), QStringList({ url("wide"), url("small"), url("photo") }).join(QLatin1Char('\n')));
    EXPECT_FALSE(book.cell(2, 17)) << "no images: nothing in the column";
    EXPECT_TRUE(book.media().isEmpty());
    EXPECT_TRUE(book.rowHeights.isEmpty());
    ASSERT_TRUE(book.colWidths.contains(17));
    EXPECT_NEAR(book.colWidths.value(17), 50.0, 1.0);
    EXPECT_EQ(book.colWidths.size(), 1);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(XlsxExporterTest, EmbeddedPicturesSitSideBySideAndAFailedOneLeavesItsAddress)
{
    // The expected progress total follows from these lists: 3 addresses in the first bill, 1 in
    // the second, none in the third, 2 in the fourth and none in the fifth, which makes 6.
    QList<Bill> bills {
        billWith(
            1, 10, QStringList { QStringLiteral("wide"), QStringLiteral("gone"), QStringLiteral("small") }),
        billWith(2, 20, QStringList { QStringLiteral("wide") }), // fetched once for the whole run
        billWith(3, 30, QStringList { QString(), QString() }), // keys without an address
        billWith(4, 40, QStringList { QStringLiteral("web"), QStringLiteral("photo") }),
        billWith(5, 50),
    };
    auto exporter = ExportFactory::getExporter(out);
    QList<QPair<int, int>> progress;
    ASSERT_TRUE(awaitTask(exporter->startExport(
        bills, true, [&](int done, int total) { progress << qMakePair(done, total); })));
    ASSERT_FALSE(progress.isEmpty());
    // The failed image and the repeated one count as done as well, otherwise the last report would
    // stop short of the total.
    EXPECT_EQ(progress.last(), qMakePair(6, 6));
    // The done count must rise with every report, so a progress bar fed from it neither stalls on
    // a duplicate nor runs backwards.
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i].first, progress[i - 1].first);
    // Two bills use "wide" but the server sees one request. The failing address is also asked for
    // once, so a failure is not retried within the run.
    EXPECT_EQ(storage->gets(QStringLiteral("wide!webporigin")), 1);
    EXPECT_EQ(storage->gets(QStringLiteral("gone!webporigin")), 1);

    XlsxReadBack book(out);
    ASSERT_TRUE(book.ok());
    QHash<int, QList<XlsxPicture>> byRow;
    for (const XlsxPicture &p : book.pictures)
        byRow[p.row] << p;
    ASSERT_EQ(byRow.value(1).size(), 2);
    const XlsxPicture first = byRow[1][0], second = byRow[1][1];
    // Both pictures are anchored in the image column and told apart by their horizontal offset,
    // not by spreading over neighbouring columns.
    EXPECT_EQ(first.col, 17);
    EXPECT_EQ(first.colOffset, 0);
    EXPECT_EQ(first.rowOffset, 2 * kEmu);
    EXPECT_EQ(first.cx, 240 * kEmu);
    EXPECT_EQ(first.cy, 120 * kEmu);
    EXPECT_EQ(second.col, 17);
    EXPECT_EQ(second.colOffset, 244 * kEmu) << "the second starts after the first and a 4-pixel gap";
    EXPECT_EQ(second.cx, 240 * kEmu) << "a small image is enlarged to 240 wide";
    EXPECT_EQ(second.cy, 120 * kEmu);
    EXPECT_EQ(book.text(1, 17), url("gone"));
    // The row height is in points. The pictures here are 120 pixels tall, or 90 points at 96 dpi,
    // so the row is not fitted to them. It would also hold a 240-pixel picture, which takes 180
    // points.
    EXPECT_DOUBLE_EQ(book.rowHeights.value(1), 185.0);

    ASSERT_EQ(byRow.value(2).size(), 1);
    EXPECT_FALSE(book.cell(2, 17)) << "every image placed: no text";
    EXPECT_EQ(byRow.value(2)[0].media, first.media) << "the same image is stored once";

    EXPECT_TRUE(byRow.value(3).isEmpty());
    EXPECT_FALSE(book.rowHeights.contains(3));
    EXPECT_FALSE(book.cell(3, 17));

    ASSERT_EQ(byRow.value(4).size(), 2);
    EXPECT_EQ(byRow[4][0].cx, 240 * kEmu) << "WebP is placed as a picture too";
    // The 300 x 600 photo is limited by its height: 240 / 600 = 0.4, and 300 x 0.4 = 120 wide.
    EXPECT_EQ(byRow[4][1].cx, 120 * kEmu);
    EXPECT_EQ(byRow[4][1].cy, 240 * kEmu);
    // Four distinct images reached the book: wide, small, web and photo. The repeat of wide adds
    // no entry and "gone" never arrived.
    EXPECT_EQ(book.media().size(), 4);
    // No entry keeps a WebP extension, so that picture is stored in one of these two formats.
    for (const QString &m : book.media())
        EXPECT_TRUE(m.endsWith(QLatin1String(".png")) || m.endsWith(QLatin1String(".jpeg")))
            << m.toStdString();
    // Rows 1, 2 and 4 hold pictures and get a height. Rows 3 and 5 keep the default.
    EXPECT_TRUE(book.rowHeights.size() == 3);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(XlsxExporterTest, AllImagesFailingKeepsTheAddressesAndTheDefaultHeight)
{
    server.setFault("*", PeerFault::Http500);
    QList<Bill> bills { billWith(1, 10, QStringList { QStringLiteral("wide"), QStringLiteral("small") }) };
    auto exporter = ExportFactory::getExporter(out);
    ExportProgress totals;
    // The source hands over the whole list on its first call and an empty list on any later one.
    // The list sits behind a shared pointer so that copies of the lambda drain the same list.
    auto given = std::make_shared<QList<Bill>>(bills);
    const ExportOutcome outcome = awaitTask(exporter->startExport(
        [given]() -> QCoro::Task<QList<Bill>> { co_return std::exchange(*given, {}); }, true, totals));
    server.clearFaults();
    // Failed images do not fail the export: the file is written, and the outcome counts both
    // failures so the caller can report them.
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.failedImages, 2);
    XlsxReadBack book(out);
    EXPECT_TRUE(book.pictures.isEmpty());
    EXPECT_EQ(book.text(1, 17), url("wide") + QLatin1Char('\n') + url("small"));
    EXPECT_TRUE(book.rowHeights.isEmpty());
}

TEST_F(XlsxExporterTest, CancelMidwayWritesNothingAndLeavesNoTemporaryFiles)
{
    QFile existing(out);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    QList<Bill> bills;
    for (int i = 0; i < 6; ++i)
        bills << billWith(i + 1, 1, QStringList { QStringLiteral("wide"), QStringLiteral("small") });
    auto exporter = ExportFactory::getExporter(out);
    auto given = std::make_shared<QList<Bill>>(bills);
    ExportProgress totals;
    // Six bills with two addresses each. The caller supplies the total in this overload, since the
    // bills arrive through the source during the run.
    totals.imagesTotal = 12;
    XlsxExporter *e = exporter.get();
    const ExportOutcome outcome = awaitTask(exporter->startExport(
        [given]() -> QCoro::Task<QList<Bill>> { co_return std::exchange(*given, {}); }, true, totals,
        [e](const ExportProgress &p) {
            // Cancels from inside the progress callback as soon as one image is done, while rows
            // are still unfinished. Later reports may call cancel() again, so repeated calls must
            // be harmless.
            if (p.imagesDone >= 1)
                e->cancel();
        }));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.written);
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me") << "the chosen file is only touched by a finished run";
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(XlsxExporterTest, AnEmptyListGivesTheHeaderAndReplacesTheFileWhole)
{
    QFile existing(out);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // Far larger than a workbook with one header row. Overwriting in place without truncating
    // would leave a tail of x bytes behind the new content.
    existing.write(QByteArray(200000, 'x'));
    existing.close();
    auto exporter = ExportFactory::getExporter(out);
    ASSERT_TRUE(awaitTask(exporter->startExport(QList<Bill>(), true)));
    XlsxReadBack book(out);
    ASSERT_TRUE(book.ok());
    EXPECT_EQ(book.rowCount, 1);
    EXPECT_EQ(book.text(0, 5), "类型");
}

// A file the export cannot replace through a fresh file beside it (here: a
// name so long that no other name fits next to it) is left byte for byte.
TEST_F(XlsxExporterTest, AFailedExportLeavesTheEarlierFileAsItWas)
{
    // 250 letters plus ".xlsx" make 255 characters, the usual limit for one file name. The target
    // itself can be created, but a sibling with anything appended to the name cannot.
    const QString target = QDir(QFileInfo(out).path()).filePath(QString(250, u'a') + QStringLiteral(".xlsx"));
    const QByteArray earlier("the earlier export");
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(earlier);
    existing.close();
    auto exporter = ExportFactory::getExporter(target);
    // The worker's own error arrives, not a wrapper saying "std::exception".
    EXPECT_THROW(awaitTask(exporter->startExport(QList<Bill>(), false)), ExportSaveError);
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), earlier);
}

// ---- the image download ---------------------------------------------------

class ExportImageDownloadTest : public XlsxExporterTest {
protected:
    // The cache name is derived from the full address, suffix included, so a test can plant or
    // inspect the entry for a key without knowing how the helper was called.
    QString cacheFile(const QString &key) const
    {
        return QDir(BillImageDownloadHelper::exportCacheDirectory())
            .filePath(BillImageDownloadHelper::exportCacheFileName(url(key)));
    }
    // Waits for the whole batch. The progress list may be null, in which case the reports are
    // dropped.
    QList<DownloadedBillImage> download(const QStringList &keys, QList<QPair<int, int>> *progress = nullptr)
    {
        return awaitTask(helper.downloadAll(
            keys,
            [progress](int done, int total) {
                if (progress)
                    *progress << qMakePair(done, total);
            },
            store));
    }
    BillImageDownloadHelper helper;
    std::shared_ptr<ExportImageStore> store = std::make_shared<ExportImageStore>();
};

TEST_F(ExportImageDownloadTest, RepeatedKeysShareOneFetchAndEveryAddressReports)
{
    QList<QPair<int, int>> progress;
    const auto images = download(
        { QStringLiteral("wide"), QStringLiteral("gone"), QStringLiteral("wide"), QString() }, &progress);
    // Of four keys, both "wide" entries return an image, "gone" fails and the empty key has no
    // address. Progress below still totals 3, because the failed address counts and the empty key
    // does not.
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].filePath, images[1].filePath);
    EXPECT_EQ(storage->gets(QStringLiteral("wide!webporigin")), 1);
    ASSERT_EQ(progress.size(), 3);
    EXPECT_EQ(progress.last(), qMakePair(3, 3));
    // The fetched bytes went to the export cache as they came.
    EXPECT_EQ(QFile(cacheFile(QStringLiteral("wide"))).size(), imageBytes(480, 240, "PNG").size());
    EXPECT_FALSE(QFile::exists(cacheFile(QStringLiteral("gone"))));
}

TEST_F(ExportImageDownloadTest, TheCacheIsUsedForFifteenDays)
{
    const qint64 day = 24LL * 3600 * 1000;
    struct Case {
        const char *key;
        qint64 ageMs;
        QByteArray content;
        bool fetched;
    };
    const QByteArray cached = imageBytes(10, 10, "PNG", Qt::black);
    // The limit is approached from one minute on either side, which leaves room for the time the
    // test itself takes. An empty file is fetched again however new it is.
    const std::vector<Case> cases {
        { "wide", 15 * day - 60000, cached, false },
        { "small", 15 * day + 60000, cached, true },
        { "photo", 0, QByteArray(), true },
    };
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // QFile creates no folders, so this relies on the cache directory existing once its path
        // has been asked for.
        QFile f(cacheFile(key));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        // The file is reopened to set its time because the earlier close flushes the content and
        // would move the time forward again. ReadWrite keeps what was written.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs() - c.ageMs),
            QFileDevice::FileModificationTime);
        f.close();
        const auto images = download({ key });
        ASSERT_EQ(images.size(), 1) << c.key;
        EXPECT_EQ(storage->gets(key + QStringLiteral("!webporigin")), c.fetched ? 1 : 0) << c.key;
        // The cached image is square and scales to 240 x 240, while the server's "wide" would give
        // 240 x 120, so the display size reveals which one was used.
        if (c.fetched)
            EXPECT_GT(QFile(cacheFile(key)).size(), 0) << c.key << " is written again";
        else
            EXPECT_EQ(images[0].displaySize, QSize(240, 240)) << "the cached 10 x 10 image, not the server's";
    }
}

TEST_F(ExportImageDownloadTest, KindSizeAndCounts)
{
    struct Kind {
        QByteArray bytes;
        const char *url;
        ExportImageKind kind;
    };
    // The leading bytes decide first, then the extension in any letter case, and JPEG is the
    // fallback. RIFF alone is not enough: the WAVE entry falls through to its .png address. The
    // RIFF entries need QByteArrayLiteral because a plain string would end at the first zero byte.
    const std::vector<Kind> kinds {
        { QByteArrayLiteral("RIFF\0\0\0\0WEBPVP8 "), "x", ExportImageKind::Webp },
        { "\xFF\xD8\xFF\xE0", "x.png", ExportImageKind::Jpeg },
        { "\x89PNG\r\n\x1a\n", "x", ExportImageKind::Png },
        { "GIF89a", "x", ExportImageKind::Gif },
        { "ab", "https://h/a.WEBP", ExportImageKind::Webp },
        { "ab", "https://h/a.PNG", ExportImageKind::Png },
        { QByteArrayLiteral("RIFF\0\0\0\0WAVEfmt "), "https://h/a.png", ExportImageKind::Png },
        { "", "https://h/a", ExportImageKind::Jpeg },
    };
    for (const Kind &k : kinds)
        EXPECT_EQ(BillImageDownloadHelper::detectImageType(k.bytes, QString::fromLatin1(k.url)), k.kind)
            << k.url;

    struct Size {
        QSize in;
        QSize shown;
    };
    // The longer side becomes 240 and the ratio is kept. For 1 x 1000 the width would be 0.24, so
    // it is held at 1. Zero or negative sizes get the full 240 x 240 square.
    for (const Size &s : std::vector<Size> { { { 480, 240 }, { 240, 120 } }, { { 100, 50 }, { 240, 120 } },
             { { 1, 1000 }, { 1, 240 } }, { { 0, 0 }, { 240, 240 } }, { { -1, 5 }, { 240, 240 } } })
        EXPECT_EQ(BillImageDownloadHelper::calcDisplaySize(s.in), s.shown)
            << s.in.width() << "x" << s.in.height();

    EXPECT_EQ(BillImageDownloadHelper::countDownloadableUrls(std::nullopt), 0);
    EXPECT_EQ(BillImageDownloadHelper::countDownloadableUrls(QStringList { QString(), QString() }), 0);
    // A bare key and a complete address both count.
    EXPECT_EQ(BillImageDownloadHelper::countDownloadableUrls(
                  QStringList { QStringLiteral("k"), QStringLiteral("https://x/y") }),
        2);
    // Ten images still export without asking; the eleventh brings up the question.
    EXPECT_FALSE(ExportConstants::shouldConfirmImageExport(10));
    EXPECT_TRUE(ExportConstants::shouldConfirmImageExport(11));
}

TEST_F(ExportImageDownloadTest, AddressesNeverNameFiles)
{
    // An address made to climb out of the cache folder still names one file inside it.
    const QString hostile = QStringLiteral("https://h/../../../etc/passwd?x=/..\\evil");
    // The address enters the name just as 32 hex digits, so its slashes, dots and backslashes
    // cannot form a path.
    const QString name = BillImageDownloadHelper::exportCacheFileName(hostile);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^dvtmp_export_[0-9a-f]{32}\\.cache$")).match(name).hasMatch());
    EXPECT_EQ(name, QStringLiteral("dvtmp_export_") + md5_encode(hostile) + QStringLiteral(".cache"));
    storage->put(QStringLiteral("../../up!webporigin"), imageBytes(20, 20, "PNG"));
    const auto images = download({ QStringLiteral("../../up") });
    // The parent folder must equal the store's own folder exactly, so a key with ".." in it
    // neither climbs out nor creates a subfolder.
    for (const DownloadedBillImage &i : images)
        EXPECT_EQ(QFileInfo(i.filePath).path(), store->folder());
}

} // namespace
