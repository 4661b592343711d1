#include "core/image/image_format.h"

#include "support/await.h"
#include "test_paths.h"

#include <QBuffer>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray encoded(const char *format)
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 1 x 1 GIF: Qt writes none.
const QByteArray kGif
    = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001"
                          "000002024401003b");

struct Decoded {
    QString size;
    QStringList plugins;
};

// Decoded in a process of its own, which has loaded no image plugin before.
Decoded decodeInFreshProcess(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    QProcess probe;
    probe.start(QStringLiteral(DOVANE_PROBE), { QStringLiteral("image"), path });
    if (!probe.waitForFinished(scaledDeadlineMs(20000)) || probe.exitCode() != 0)
        return { QStringLiteral("(probe failed) ") + QString::fromLocal8Bit(probe.readAllStandardError()),
            {} };
    QStringList lines
        = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString size = lines.isEmpty() ? QString() : lines.takeFirst();
    return { size, lines };
}
} // namespace

TEST(ImageFormatTest, NamesTheFormatOfTheSignature)
{
    const struct {
        QByteArray header;
        QByteArray format;
    } cases[] = {
        { QByteArray::fromHex("89504e470d0a1a0a0000"), "png" },
        { QByteArray::fromHex("ffd8ffe000104a464946"), "jpeg" },
        { "GIF89a\x01\x00", "gif" },
        { QByteArrayLiteral("RIFF\0\0\0\0WEBPVP8 "), "webp" },
        // Too short for their signature, or another RIFF file.
        { QByteArray::fromHex("89504e47"), "" },
        { QByteArray::fromHex("ffd8"), "" },
        { QByteArrayLiteral("RIFF\0\0\0\0WAVEfmt "), "" },
        { "BM6\x00\x00\x00", "" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImageFormat::ofContent(c.header), c.format) << c.header.toHex().toStdString();
}

// Each picture decodes, and a named format loads at most its own decoder:
// Qt asked without a format loads every image plugin there is.
TEST(ImageFormatTest, DecodesWithOnlyTheDecoderOfItsFormat)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QSize size;
        std::optional<QStringList> plugins; // none: not a format named by its signature
    };
    std::vector<Case> cases {
        { "png", encoded("png"), QSize(7, 5), QStringList {} },
        { "jpeg", encoded("jpeg"), QSize(7, 5), QStringList { QStringLiteral("libqjpeg.so") } },
        { "gif", kGif, QSize(1, 1), QStringList { QStringLiteral("libqgif.so") } },
        // Left to Qt's own detection, and still read.
        { "bmp", encoded("bmp"), QSize(7, 5), std::nullopt },
        { "not a picture", QByteArray("plain text, not a picture"), QSize(0, 0), std::nullopt },
        { "truncated png", encoded("png").left(20), QSize(0, 0), QStringList {} },
    };
    if (QImageWriter::supportedImageFormats().contains("webp"))
        cases.push_back(
            { "webp", encoded("webp"), QSize(7, 5), QStringList { QStringLiteral("libqwebp.so") } });
    for (const Case &c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        EXPECT_EQ(ImageFormat::decode(c.bytes).size(), c.size) << c.name;
        const Decoded d = decodeInFreshProcess(c.bytes);
        EXPECT_EQ(d.size, QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height())) << c.name;
        if (c.plugins) {
            EXPECT_EQ(d.plugins, *c.plugins) << c.name;
        }
    }
}
