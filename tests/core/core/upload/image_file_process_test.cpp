/*
 * Checks how a queued picture becomes the temporary copy that gets uploaded, along with the
 * format, size, scaling and cropping helpers around it. Test pictures have a red and a blue half,
 * so the place of a colour in the result shows how it was turned or cut. The pre-processing tests
 * register an item with a trace, a key and a log, then await preProcessFile and compare the copy,
 * the item, the trace and the log. Trace and log live in static registries, which the fixture
 * empties around each test.
 */
#include "core/upload/image_file_process.h"

#include "../database/db_test_env.h"
#include "core/image/custom_image_cropper.h"
#include "core/image/image_compress_handler.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/image_upload_trace_recorder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace {

QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A picture whose left half is red and right half blue.
QImage halves(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

TEST(LongImageRule, Thresholds)
{
    // The cases sit on both sides of the limits: 3000x9000 is exactly 3 to 1 and counts, one more
    // pixel of width does not. Shape alone is not enough, since 8000x100 is refused, and
    // 20000x31000 counts at about 1.55 to 1. A width of 0 is refused even beside a height of
    // 40000.
    struct Case {
        int w, h;
        bool isLong;
    } cases[] = {
        { 1080, 24000, true },
        { 3000, 9000, true },
        { 3001, 9000, false },
        { 20000, 31000, true },
        { 8000, 100, false },
        { 9000, 100, true },
        { 0, 40000, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageFileProcess::isLongImage(c.w, c.h), c.isLong) << c.w << "x" << c.h;
}

TEST(ImageFormatAndSizeText, Tables)
{
    EXPECT_EQ(ImageFileProcess::formatOf(QStringLiteral("/a/photo.JPEG")), "jpeg");
    EXPECT_EQ(ImageFileProcess::formatOf(QStringLiteral("/a/scan.tiffxx")), "unknown");
    EXPECT_EQ(ImageFileProcess::formatOf(QStringLiteral("/a.b/pic.png")), "png");

    struct Case {
        qint64 n;
        const char *text;
    } cases[] = { { 512, "512.00 B" }, { 1536, "1.50 KB" }, { 1048576, "1.00 MB" }, { 1024, "1.00 KB" } };
    for (const Case &c : cases)
        EXPECT_EQ(ImageCompressHandler::getImageSize(c.n), QString::fromLatin1(c.text)) << c.n;
}

TEST(ImageCompressData, ScalesDownToTheBoundsAndNeverUp)
{
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    halves(400, 300).save(&b, "PNG");
    // 108/400 is 0.27 and 72/300 is 0.24; the smaller factor gives 96x72, where both sides keep
    // within their bounds.
    const auto smaller = awaitTask(ImageCompressHandler::compressImageData(png, 72, 108));
    ASSERT_TRUE(smaller);
    EXPECT_EQ(decoded(*smaller).size(), QSize(96, 72)) << "scale 72/300 on both sides";

    // Small enough already: the size stays and the shorter encoding wins.
    const QByteArray jpeg = ImageCompressHandler::encodeJpeg(halves(50, 50), 100);
    const auto same = awaitTask(ImageCompressHandler::compressImageData(jpeg, 640, 640));
    ASSERT_TRUE(same);
    EXPECT_EQ(decoded(*same).size(), QSize(50, 50));
    EXPECT_LE(same->size(), jpeg.size());

    EXPECT_FALSE(awaitTask(ImageCompressHandler::compressImageData("not an image", 640, 640)));
}

TEST(ImageCropper, CircleAndRectangleCuts)
{
    const QImage img = halves(100, 60);
    CustomImageCropper cropper;
    const QImage rect = decoded(cropper.rectCropper()(img, QPointF(10.9, 5.2), QSizeF(30.7, 20.1)));
    EXPECT_EQ(rect.size(), QSize(30, 20));
    // The radius loses its fraction before it is doubled: 20.9 becomes 20 and gives 40, while
    // doubling first would give 41.8.
    const QImage circle = decoded(cropper.circleCropper()(img, QPointF(70.5, 30.5), 20.9));
    EXPECT_EQ(circle.size(), QSize(40, 40));
    EXPECT_GT(qBlue(circle.pixel(20, 20)), 200) << "the centre comes from the blue half";
}

class PreProcessTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        FileUploadLogManager::clearForTest();
        ImageUploadTraceRecorder::clearForTest();
    }
    void TearDown() override
    {
        FileUploadLogManager::clearForTest();
        ImageUploadTraceRecorder::clearForTest();
        DbTestEnv::TearDown();
    }
    // Prepares an item the way preProcessFile needs it. The trace starts before the key is set,
    // and log is replaced on each call, so after two calls it belongs to the second item.
    FileItemPtr queued(const QString &path, const QString &key)
    {
        auto item = makeFileItem({ .path = path });
        ImageUploadTraceRecorder::start(item);
        item->fileKey = key;
        log = std::make_shared<FileUploadLog>();
        FileUploadLogManager::updateLog(key, log);
        return item;
    }
    FileUploadLogPtr log;
};

TEST_F(PreProcessTest, OrientationIsAppliedAndTheOriginalStaysAsItWas)
{
    // 40x20 stored pixels with an EXIF rotation of 90 degrees: shown 20x40.
    const QString original = dir.filePath(QStringLiteral("rotated.jpg"));
    {
        QImageWriter w(original, "jpeg");
        w.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(w.write(halves(40, 20))) << w.errorString().toStdString();
    }
    // Checks the test file itself: without the orientation tag the later size checks would fail
    // for a reason unrelated to preProcessFile.
    QImageReader probe(original);
    probe.setAutoTransform(true);
    ASSERT_EQ(probe.read().size(), QSize(20, 40)) << "this Qt writes the EXIF orientation";
    const QByteArray before = fileBytes(original);

    auto item = queued(original, QStringLiteral("k1"));
    const auto temp = awaitTask(ImageFileProcess::preProcessFile(item));
    ASSERT_TRUE(temp);
    EXPECT_NE(*temp, original);
    EXPECT_TRUE(temp->startsWith(dir.path())) << "the copy lives in the app's scratch directory";
    // decoded() does not apply the orientation tag, so 20x40 here means the pixels themselves were
    // turned.
    const QImage out = decoded(fileBytes(*temp));
    EXPECT_EQ(out.size(), QSize(20, 40));
    // Rotated clockwise: the red left half is now on top.
    EXPECT_GT(qRed(out.pixel(10, 5)), 200);
    EXPECT_GT(qBlue(out.pixel(10, 35)), 200);

    EXPECT_EQ(fileBytes(original), before);
    EXPECT_EQ(item->fileKey, QStringLiteral("k1"));
    const auto trace = ImageUploadTraceRecorder::get(item);
    EXPECT_EQ(trace->imageWidth, 20);
    EXPECT_EQ(trace->imageHeight, 40);
    EXPECT_EQ(trace->imageFormat, QStringLiteral("jpg"));
    EXPECT_EQ(trace->originalBytes, before.size());
    EXPECT_EQ(trace->uploadBytes, QFileInfo(*temp).size());
    EXPECT_TRUE(trace->stages.contains(QStringLiteral("compress")));
    QStringList steps;
    for (const auto &s : log->steps)
        steps << s.text;
    // value(1) gives an empty string when there is no second step, so a missing entry fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(steps.value(1), "图片尺寸: 20.0x40.0, 长边: 40.0, 是否长图: false");
}

TEST_F(PreProcessTest, LongImageGetsItsKeyMarkedAndItsLogMoved)
{
    const QString original = dir.filePath(QStringLiteral("long.png"));
    ASSERT_TRUE(halves(9000, 100).save(original));
    auto item = queued(original, QStringLiteral("k2"));
    const auto temp = awaitTask(ImageFileProcess::preProcessFile(item));
    ASSERT_TRUE(temp);
    // The 9000 pixel side makes this a long image, so the key gains _hg. The log must follow to
    // the new key, or a lookup by item->fileKey would no longer find it, and the trace must carry
    // the hash of the new key.
    EXPECT_EQ(item->fileKey, QStringLiteral("k2_hg"));
    EXPECT_EQ(FileUploadLogManager::getLog(QStringLiteral("k2_hg")), log);
    EXPECT_EQ(FileUploadLogManager::getLog(QStringLiteral("k2")), nullptr);
    EXPECT_EQ(ImageUploadTraceRecorder::get(item)->fileKey, hashUploadFileKey(QStringLiteral("k2_hg")));
    EXPECT_EQ(decoded(fileBytes(*temp)).size(), QSize(9000, 100)) << "the pixel size is kept";
}

TEST_F(PreProcessTest, WebpBecomesJpeg)
{
    if (!QImageReader::supportedImageFormats().contains("webp"))
        GTEST_SKIP() << "no WebP plugin on this machine";
    const QString original = dir.filePath(QStringLiteral("pic.webp"));
    ASSERT_TRUE(halves(30, 20).save(original, "WEBP"));
    auto item = queued(original, QStringLiteral("k5"));
    const auto temp = awaitTask(ImageFileProcess::preProcessFile(item));
    ASSERT_TRUE(temp);
    // FF D8 are the bytes a JPEG file starts with; the trace below still names the format of the
    // source file.
    EXPECT_TRUE(fileBytes(*temp).startsWith("\xFF\xD8"));
    EXPECT_EQ(ImageUploadTraceRecorder::get(item)->imageFormat, QStringLiteral("webp"));
}

TEST_F(PreProcessTest, UndecodableAndMissingFiles)
{
    // Bytes that do not decode go as they are, with the default bounds.
    const QString junk = dir.filePath(QStringLiteral("junk.jpg"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    auto item = queued(junk, QStringLiteral("k3"));
    const auto temp = awaitTask(ImageFileProcess::preProcessFile(item));
    ASSERT_TRUE(temp);
    EXPECT_EQ(fileBytes(*temp), QByteArray("not a picture"));
    // No size could be read, so the width stays unset and is not recorded as 0.
    EXPECT_FALSE(ImageUploadTraceRecorder::get(item)->imageWidth);

    auto gone = queued(dir.filePath(QStringLiteral("none.jpg")), QStringLiteral("k4"));
    EXPECT_ANY_THROW(awaitTask(ImageFileProcess::preProcessFile(gone)));
    // junk.jpg was accepted above, so this throw comes from what queued() would have added and not
    // from the file.
    auto keyless = makeFileItem({ .path = junk });
    EXPECT_ANY_THROW(awaitTask(ImageFileProcess::preProcessFile(keyless)));
}

} // namespace
