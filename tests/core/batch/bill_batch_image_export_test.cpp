/*
 * Checks the two ways of exporting bill images: as single files, where a failed download is
 * counted and the rest go on, and as a zip archive, where the first failure ends the export. Both
 * take image keys and a download function, here a fake one that needs no network. For the archive,
 * prepareZip() fills a working folder, zipFolder() packs it and removeWorkingFolder() clears it,
 * in that order.
 */
#include "core/batch/bill_batch_image_export.h"

#include "support/await.h"
#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"
#include "support/zip_parts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// 2024-05-01 08:00:00 UTC.
constexpr qint64 kMay1 = 1714550400;

Bill withImages(qint64 id, QStringList keys)
{
    Bill b;
    b.id = id;
    b.images = keys;
    return b;
}

// The downloader: bytes named after the address, none for addresses with "bad".
BillBatchImageExport::Fetch fakeFetch(QStringList *asked = nullptr)
{
    // The address is taken by value so that the coroutine keeps its own copy. The captured pointer
    // belongs to the lambda object, which must outlive the tasks it starts.
    return [asked](QString url) -> QCoro::Task<std::optional<QByteArray>> {
        if (asked)
            *asked << url;
        if (url.contains(QLatin1String("bad")))
            co_return std::nullopt;
        co_return url.toUtf8();
    };
}

// Entry name to bytes, read back from the archive.
std::map<QString, QByteArray> listZip(const QString &path)
{
    return readZipParts(path);
}

class BillBatchImageExportTest : public ::testing::Test {
protected:
    // File names contain the local date and the seconds, so zone and clock are both fixed. In a
    // zone nine hours behind UTC the same moment would be named 2024-04-30.
    ScopedTimeZone zone { "UTC" };
    ScopedManualClock clock { kMay1 * 1000 };
    QTemporaryDir dir;
};

TEST_F(BillBatchImageExportTest, KeysFollowTheSelectionAndRepeatsStay)
{
    const QList<Bill> bills { withImages(1, { "a", "b" }), Bill(), withImages(3, { "a" }) };
    EXPECT_EQ(BillBatchImageExport::imageKeysOf(bills), (QStringList { "a", "b", "a" }));
}

TEST_F(BillBatchImageExportTest, NamesCarryTheDateTheIndexAndTheSeconds)
{
    EXPECT_EQ(BillBatchImageExport::singleImageName(kMay1, 0),
        QStringLiteral("Dovane_2024-05-01_0-1714550400.jpg"));
    EXPECT_EQ(BillBatchImageExport::zipEntryName(kMay1, 3), QStringLiteral("Dovane_2024-05-01_3.jpg"));
    EXPECT_EQ(
        BillBatchImageExport::zipArchiveName(kMay1), QStringLiteral("Dovane-批量导出图片-1714550400.zip"));
}

TEST_F(BillBatchImageExportTest, SingleFilesCountTheFailuresOneByOne)
{
    QStringList asked;
    const QStringList keys { "k1", "bad2", "k3", "bad4", "k5" };
    const auto r = awaitTask(BillBatchImageExport::saveAll(keys, dir.path(), fakeFetch(&asked)));
    EXPECT_EQ(r.saved, 3);
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(asked.size(), 5);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // The index is the key's position counted from 0, so the failures at 1 and 3 leave gaps and do
    // not shift later names.
    EXPECT_EQ(files,
        (QStringList { "Dovane_2024-05-01_0-1714550400.jpg", "Dovane_2024-05-01_2-1714550400.jpg",
            "Dovane_2024-05-01_4-1714550400.jpg" }));
    QFile f(dir.filePath(files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), asked.first().toUtf8());
}

TEST_F(BillBatchImageExportTest, TheArchiveHoldsOnlyThisSelectionsImages)
{
    const QString work = dir.filePath(QStringLiteral("Dovane-imgs"));
    // A file an earlier, failed export left behind.
    QDir().mkpath(work);
    QFile stale(work + QStringLiteral("/Dovane_2024-04-30_9.jpg"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    const QStringList keys { "k1", "k2", "k1" };
    // An empty optional means no error. The old file is still in the folder when this starts, so
    // it has to be cleared for the count of three below to hold.
    ASSERT_EQ(awaitTask(BillBatchImageExport::prepareZip(keys, work, fakeFetch())), std::nullopt);
    const QString archive = dir.filePath(BillBatchImageExport::zipArchiveName(kMay1));
    ASSERT_EQ(BillBatchImageExport::zipFolder(work, archive), std::nullopt);
    BillBatchImageExport::removeWorkingFolder(work);

    const auto entries = listZip(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries.count(QStringLiteral("Dovane_2024-05-01_1.jpg")));
    EXPECT_TRUE(entries.count(QStringLiteral("Dovane_2024-05-01_2.jpg")));
    // The repeated key k1 gets two entries, 1 and 3, with equal bytes; indexes in the archive
    // count from 1.
    EXPECT_EQ(entries.at(QStringLiteral("Dovane_2024-05-01_3.jpg")),
        entries.at(QStringLiteral("Dovane_2024-05-01_1.jpg")));
    EXPECT_FALSE(QDir(work).exists());
}

TEST_F(BillBatchImageExportTest, TheFirstFailedDownloadEndsTheZipExport)
{
    const QString work = dir.filePath(QStringLiteral("w"));
    const auto error = awaitTask(BillBatchImageExport::prepareZip({ "k1", "bad", "k3" }, work, fakeFetch()));
    EXPECT_TRUE(error.has_value());
    EXPECT_TRUE(awaitTask(BillBatchImageExport::prepareZip({ "" }, work, fakeFetch())).has_value());
}

} // namespace
