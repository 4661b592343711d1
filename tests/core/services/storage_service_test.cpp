/*
 * Puts files into the app's temporary and documents directories, runs the clean-ups of
 * StorageService and checks which files are left. Each fixture test starts with both directories
 * removed, a new key-value store and a manual clock, which a test moves forward to reach a later
 * app start. The last test locks files against deletion to see that failures are reported.
 */
#include "services/storage/storage_service.h"

#include "common/time/clock.h"
#include "core/config/app_paths.h"
#include "core/kv/kv.h"
#include "support/await.h"
#include "support/error_reports.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StorageServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests share these directories, so leftovers must go first. Removing a directory that
        // does not exist counts as success in Qt, so the first run passes too.
        ASSERT_TRUE(QDir(AppPaths::tempDir()).removeRecursively());
        ASSERT_TRUE(QDir(AppPaths::documentsDir()).removeRecursively());
        KV::resetForTest(kvDir.filePath("kv.json"));
        KV::init();
        // Starts at the real time because the file system stamps new files with it; their ages
        // then make sense to code that reads this clock.
        clock = std::make_shared<ManualClock>(QDateTime::currentMSecsSinceEpoch());
        Clock::setInstance(clock);
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    static QString touch(
        const QString &dir, const QString &name, std::optional<QDateTime> modified = std::nullopt)
    {
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush(); // a later flush would move the modification time again
        if (modified) {
            // Qt can set the time only while the file is open, so this comes before the function
            // returns and closes it.
            EXPECT_TRUE(f.setFileTime(*modified, QFileDevice::FileModificationTime));
        }
        return path;
    }

    QTemporaryDir kvDir;
    std::shared_ptr<ManualClock> clock;
};

TEST_F(StorageServiceTest, CreateTempFileNamesAndRefusals)
{
    const QString png = StorageService::createTempFile(".png");
    EXPECT_TRUE(QFileInfo(png).fileName().startsWith("dovane_tmp_"));
    EXPECT_TRUE(png.endsWith(".png"));
    EXPECT_TRUE(QFile::exists(png));
    EXPECT_TRUE(StorageService::createTempFile().endsWith(".jpg"));
    // An inner dot, an empty extension, a path and a space are all refused, while a leading dot,
    // as in ".png" above, is accepted.
    for (const char *bad : { "tar.gz", "", "../x", "j pg" })
        EXPECT_THROW(StorageService::createTempFile(bad), InvalidExtensionError) << bad;
}

TEST_F(StorageServiceTest, FullCleanupRemovesOnlyScratchFiles)
{
    const QString temp = AppPaths::tempDir();
    const QString docs = AppPaths::documentsDir();
    // The marks count at the start of a name or inside it, as in photo_dvtmp.jpg, and also for
    // files in export_images.
    const QStringList gone = { touch(temp, "dvtmp_export_17.jpg"), touch(temp, "photo_dvtmp.jpg"),
        touch(temp, "tmp_crop_1.png"), touch(temp, "Dovane-ShareCard-2024.jpg"),
        touch(temp, "dovane_tmp_1.jpg"), touch(docs, "dovane_screenshot_1.jpg"),
        touch(temp + "/export_images", "dvtmp_export_ab.cache") };
    // The file in dvtmp_1 stays although its name and its directory's both carry a mark. In
    // documents the .png screenshot stays where the .jpg goes.
    const QStringList kept = { touch(temp, "keep.jpg"), touch(temp + "/dvtmp_1", "dvtmp_inner.jpg"),
        touch(docs, "dovane_screenshot_1.png"), touch(temp + "/libCachedImageData", "a") };
    EXPECT_TRUE(awaitTask(StorageService::cleanAllCachedFiles(false)));
    for (const QString &p : gone)
        EXPECT_FALSE(QFile::exists(p)) << p.toStdString();
    for (const QString &p : kept)
        EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
    EXPECT_FALSE(QDir(temp + "/export_images").exists());

    // The flag adds the image cache directory to what is removed; dvtmp_1 is still left alone.
    EXPECT_TRUE(awaitTask(StorageService::cleanAllCachedFiles(true)));
    EXPECT_FALSE(QDir(temp + "/libCachedImageData").exists());
    EXPECT_TRUE(QDir(temp + "/dvtmp_1").exists());
}

TEST_F(StorageServiceTest, StartupRunsTheFullCleanupAtMostOnceAWeek)
{
    const QString cache = StorageService::exportImageCacheDir();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock->nowMs());
    const QString fresh = touch(cache, "dvtmp_export_a.cache", now.addDays(-14));
    const QString stale = touch(cache, "dvtmp_export_b.cache", now.addDays(-16));

    awaitTask(StorageService::performStartupCleanup());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QDir(cache).exists()); // the first start also runs the full clean-up
    Q_UNUSED(fresh);

    // Six days later only the export cache is looked at.
    clock->advanceMs(6LL * 86400000);
    // Its name is one that the full clean-up removes, so its survival shows that the full clean-up
    // did not run.
    const QString scratch = touch(AppPaths::tempDir(), "dovane_tmp_2.jpg");
    const QString recent = touch(cache, "dvtmp_export_c.cache", now);
    // The variable now was read before the clock moved, so at this second start the file is 26
    // days old and the recent one 6.
    const QString old = touch(cache, "dvtmp_export_d.cache", now.addDays(-20));
    awaitTask(StorageService::performStartupCleanup());
    EXPECT_TRUE(QFile::exists(scratch));
    EXPECT_TRUE(QFile::exists(recent));
    EXPECT_FALSE(QFile::exists(old));

    // Past seven days the full clean-up runs again.
    clock->advanceMs(2LL * 86400000);
    // Eight days after the first start, but two after the second: the week runs from the last full
    // clean-up, not from the last start.
    awaitTask(StorageService::performStartupCleanup());
    EXPECT_FALSE(QFile::exists(scratch));
}

} // namespace

namespace {
// Makes files undeletable, even for root, while it lives; `ok` is false
// where the file system or the sandbox does not allow it.
struct Undeletable {
    explicit Undeletable(QStringList files)
        : files(std::move(files))
    {
        // Reads the member, since the parameter of the same name has been moved from. The command
        // stands before "&& ok", so it runs for every file even after one has failed.
        for (const QString &f : this->files)
            ok = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), f }) == 0 && ok;
    }
    // Without this the files would outlive the test, and the next SetUp could not remove their
    // directories.
    ~Undeletable()
    {
        for (const QString &f : files)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), f });
    }
    QStringList files;
    bool ok = true;
};
} // namespace

TEST_F(StorageServiceTest, CleanUpErrorsReachTheCrashReporter)
{
    ErrorReports reports;
    const QString temp = touch(AppPaths::tempDir(), "dvtmp_locked.jpg");
    const QString cached = touch(StorageService::exportImageCacheDir(), "dvtmp_export_1.cache",
        QDateTime::currentDateTime().addDays(-20));
    QStringList sent;
    {
        // The inner block unlocks the files as soon as the reports are in, before the checks.
        // Skipping returns from the test, but the destructor still runs and unlocks whatever was
        // locked.
        Undeletable locked({ temp, cached });
        if (!locked.ok)
            GTEST_SKIP() << "no way to make a file undeletable here";
        EXPECT_FALSE(awaitTask(StorageService::cleanAllCachedFiles(false)));
        awaitTask(StorageService::cleanExportImageCache());
        sent = reports.waitFor(2);
    }
    ASSERT_EQ(sent.size(), 2);
    // Sorted, "cleanApp..." comes before "cleanExport...", which fixes the indexes used below.
    sent.sort(); // the two uploads may land in either order
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("cleanAppTemporaryFiles error:"))) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("cleanExportImageCache error:"))) << sent[1].toStdString();
}
