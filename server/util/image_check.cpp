#include "util/image_check.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {
// Larger images are refused rather than decoded into memory.
constexpr png_uint_32 kMostPixels = 25'000'000;

bool wholePng(const QByteArray &bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return false;
    if (image.width == 0 || image.height == 0 || image.height > kMostPixels / image.width) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // Reads every row and the chunks after them up to IEND; anything past
    // IEND is not part of the image.
    const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!read)
        return false;
    static const char iend[] = { 0, 0, 0, 0, 'I', 'E', 'N', 'D', char(0xAE), 'B', 0x60, char(0x82) };
    return bytes.endsWith(QByteArray(iend, sizeof iend));
}

struct JpegFailure {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegFailure *>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int)
{
}

bool wholeJpeg(const QByteArray &bytes)
{
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.mgr);
    failure.mgr.error_exit = jpegFailed;
    failure.mgr.emit_message = jpegQuiet;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(
        &info, reinterpret_cast<const unsigned char *>(bytes.constData()), (unsigned long)bytes.size());
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0
        || info.image_height > kMostPixels / info.image_width) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    // From the decoder's own pool: a jump out of it frees nothing of ours.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    // Warnings mean damaged data (a premature end is filled in silently).
    const bool clean = failure.mgr.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    // The end marker closes the file: nothing may follow it.
    return clean && bytes.endsWith(QByteArray("\xFF\xD9", 2));
}

quint32 bigEndian32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

quint32 littleEndian32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

// ISO boxes from the start to the very end, each of a sane length.
bool wholeBoxes(const QByteArray &b)
{
    qint64 at = 0;
    while (at < b.size()) {
        if (at + 8 > b.size())
            return false;
        const quint32 size = bigEndian32(b, int(at));
        if (size < 8 || at + size > b.size())
            return false;
        at += size;
    }
    return at == b.size();
}
} // namespace

bool ImageCheck::wholeImage(Kind kind, const QByteArray &bytes)
{
    switch (kind) {
    case Kind::Png:
        return wholePng(bytes);
    case Kind::Jpeg:
        return wholeJpeg(bytes);
    case Kind::Gif:
        return bytes.size() > 13 && bytes.endsWith(';');
    case Kind::Webp:
        return bytes.size() >= 12 && littleEndian32(bytes, 4) == quint32(bytes.size() - 8);
    case Kind::Heic:
        return wholeBoxes(bytes);
    }
    return false;
}
