#include "ui/billlist/glyph_tile_cache.h"

#include <QColor>
#include <QGlyphRun>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Past these the kept glyphs start again: a list shows a few hundred
// glyphs in a few colours.
constexpr qsizetype kMaxTileBytes = 8 * 1024 * 1024;
constexpr qsizetype kMaxTiles = 8192;
// Room around a glyph's box for pixels its outline's box leaves out; a
// glyph that still reaches the edge is not kept.
constexpr int kPad = 3;
constexpr int kMaxSide = 256;
// Pen and background pairs, scales, formats: a list shows a few dozen.
constexpr qsizetype kMaxLooks = 1024;
} // namespace

namespace {
// Copies the pixels of `img` that are not empty (premultiplied: not 0) to
// `to`, a 32-bit image's pixel with `stride` bytes a line.
void copyOpaque(const QImage &img, uchar *to, qsizetype stride)
{
    const uchar *from = img.constBits();
    const qsizetype fromStride = img.bytesPerLine();
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(from + y * fromStride);
        auto *dst = reinterpret_cast<QRgb *>(to + y * stride);
        for (int x = 0; x < w; ++x)
            dst[x] = src[x] ? src[x] : dst[x];
    }
}
} // namespace

int GlyphTileCache::fontId(const QRawFont &font)
{
    const qsizetype at = _fonts.indexOf(font);
    if (at >= 0)
        return int(at);
    _fonts.push_back(font);
    return int(_fonts.size() - 1);
}

void GlyphTileCache::clear()
{
    _tiles.clear();
    _singles.clear();
    _bytes = 0;
}

int GlyphTileCache::lookId(const Look &look)
{
    for (qsizetype i = 0; i < _looks.size(); ++i) {
        const Look &l = _looks[i];
        if (l.pen == look.pen && l.background == look.background && l.scale == look.scale
            && l.format == look.format && l.hints == look.hints)
            return int(i);
    }
    // Numbers are never given again while tiles made under them are kept.
    if (_looks.size() >= kMaxLooks) {
        clear();
        _looks.clear();
    }
    _looks.push_back(look);
    return int(_looks.size() - 1);
}

GlyphTileCache::Tile GlyphTileCache::render(const Key &key)
{
    ++_renders;
    Tile tile;
    const QRawFont &font = _fonts[key.font];
    const qreal s = key.scale;
    // The glyphs, each at its offset from the first one's place, in 1/64.
    struct One {
        quint32 glyph;
        int x64, y64;
    };
    QVarLengthArray<One, 16> glyphs { One { key.glyph, 0, 0 } };
    for (const quint64 m : key.more)
        glyphs.push_back({ quint32(m >> 32), int(qint16(quint16(m >> 16))), int(qint16(quint16(m))) });
    QRectF box;
    for (const One &g : glyphs)
        box |= font.boundingRect(g.glyph).translated(g.x64 / 64.0 / s, g.y64 / 64.0 / s);
    const int left = int(std::floor(box.left() * s)) - kPad;
    const int top = int(std::floor(box.top() * s)) - kPad;
    const QSize size(
        int(std::ceil(box.right() * s)) + kPad + 1 - left, int(std::ceil(box.bottom() * s)) + kPad + 1 - top);
    if (size.width() > kMaxSide || size.height() > kMaxSide || size.width() <= 0 || size.height() <= 0)
        return tile;
    // The first glyph's origin on the pixel (-left, -top) plus the fraction:
    // the engine places glyphs from their places cut to 1/64, so their
    // pixels are those of the real places shifted by whole pixels.
    const int ox64 = -left * 64 + key.fx, oy64 = -top * 64 + key.fy;
    auto draw = [&](QImage &img, QImage::Format format, QRgb background, QRgb pen) {
        if (img.size() != size || img.format() != format)
            img = QImage(size, format);
        img.fill(background);
        QPainter p(&img);
        const auto hints = QPainter::RenderHints(key.hints);
        p.setRenderHints(hints, true);
        p.setRenderHints(~hints, false);
        p.setPen(QColor::fromRgba(pen));
        QGlyphRun run;
        run.setRawFont(font);
        run.setPositions({ QPointF() });
        for (const One &g : glyphs) {
            run.setGlyphIndexes({ g.glyph });
            p.setWorldTransform(QTransform(s, 0, 0, s, (ox64 + g.x64) / 64.0, (oy64 + g.y64) / 64.0));
            p.drawGlyphRun(QPointF(), run);
        }
    };
    // White on black shows every pixel a glyph covers at all, however
    // little, where the real colours may leave a faint one unchanged; black
    // on white adds the dark pixels of a colour glyph (which keeps its own
    // colours). The pixels of neither are the glyphs' nowhere.
    const QRgb black = QColor(Qt::black).rgba(), white = QColor(Qt::white).rgba();
    draw(_probe, QImage::Format_ARGB32_Premultiplied, black, white);
    draw(_probe2, QImage::Format_ARGB32_Premultiplied, white, black);
    draw(_scratch, QImage::Format(key.format), key.background, key.pen);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(_probe.scanLine(y));
        const auto *other = reinterpret_cast<const QRgb *>(_probe2.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = line[x] == black && other[x] == white ? black : white;
    }
    int x0 = size.width(), x1 = -1, y0 = size.height(), y1 = -1;
    for (int y = 0; y < size.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(_probe.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (line[x] != black) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    tile.usable = true;
    if (x1 < 0)
        return tile;
    if (x0 == 0 || y0 == 0 || x1 == size.width() - 1 || y1 == size.height() - 1) {
        tile.usable = false;
        return tile;
    }
    QImage img(x1 - x0 + 1, y1 - y0 + 1, QImage::Format_ARGB32_Premultiplied);
    for (int y = y0; y <= y1; ++y) {
        const auto *mask = reinterpret_cast<const QRgb *>(_probe.constScanLine(y));
        const auto *color = reinterpret_cast<const QRgb *>(_scratch.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(img.scanLine(y - y0));
        for (int x = x0; x <= x1; ++x) {
            if (mask[x] == black) {
                out[x - x0] = 0;
                continue;
            }
            // Blended on an opaque background a pixel stays opaque; one
            // that does not cannot be marked apart from an empty one.
            if (qAlpha(color[x]) != 255) {
                tile.usable = false;
                return tile;
            }
            out[x - x0] = color[x];
        }
    }
    tile.image = std::move(img);
    tile.offset = QPoint(x0 + left, y0 + top);
    return tile;
}

const GlyphTileCache::Tile &GlyphTileCache::tile(const Key &key)
{
    if (auto it = _tiles.constFind(key); it != _tiles.constEnd())
        return *it;
    Tile t = render(key);
    if (_bytes + t.image.sizeInBytes() > kMaxTileBytes || _tiles.size() + _singles.size() >= kMaxTiles)
        clear();
    _bytes += t.image.sizeInBytes();
    return *_tiles.insert(key, std::move(t));
}

GlyphTileCache::Tile GlyphTileCache::single(const Placed &g, int look, const Key &key)
{
    // Glyph indexes of the font formats fit in 16 bits; a list's fonts and
    // looks in far fewer than those given them here.
    if (g.font < 0 || g.font >= 256 || g.glyph > 0xffff || look >= kMaxLooks)
        return tile(key);
    const quint64 packed = quint64(look) << 36 | quint64(g.font) << 28 | quint64(g.glyph) << 12
        | quint64(key.fx) << 6 | quint64(key.fy);
    if (auto it = _singles.constFind(packed); it != _singles.constEnd())
        return *it;
    Tile t = render(key);
    if (_bytes + t.image.sizeInBytes() > kMaxTileBytes || _tiles.size() + _singles.size() >= kMaxTiles)
        clear();
    _bytes += t.image.sizeInBytes();
    _singles.insert(packed, t);
    return t;
}

bool GlyphTileCache::compose(const std::vector<Placed> &glyphs, const Look &look, QImage &out,
    QPoint &topLeft, QImage *onto, const std::function<bool(const QRect &)> &canWrite, bool *written)
{
    if (written)
        *written = false;
    struct At {
        QImage image;
        QPoint pos;
    };
    QVarLengthArray<At, 64> placed;
    QRect box;
    bool apart = true;
    int right = std::numeric_limits<int>::min();
    auto keyOf = [&](const Placed &g) {
        const int wx = g.x64 >> 6, wy = g.y64 >> 6;
        return Key { g.font, g.glyph, g.x64 - wx * 64, g.y64 - wy * 64, look.pen, look.background, look.scale,
            int(look.format), int(look.hints), {} };
    };
    // Each glyph's own box first; glyphs in a row whose boxes touch are
    // then drawn together, in their order.
    struct Single {
        QRect rect; // on the device; empty: no mark
        Tile tile;
    };
    QVarLengthArray<Single, 64> singles;
    const int lookNumber = lookId(look);
    for (const Placed &g : glyphs) {
        Tile t = single(g, lookNumber, keyOf(g));
        if (!t.usable)
            return false;
        const QRect rect = t.image.isNull()
            ? QRect()
            : QRect(QPoint((g.x64 >> 6) + t.offset.x(), (g.y64 >> 6) + t.offset.y()), t.image.size());
        singles.push_back({ rect, std::move(t) });
    }
    const int n = int(glyphs.size());
    for (int i = 0; i < n;) {
        if (singles[i].rect.isEmpty()) {
            ++i;
            continue;
        }
        QRect cluster = singles[i].rect;
        int end = i + 1;
        for (; end < n; ++end) {
            const QRect &r = singles[end].rect;
            if (r.isEmpty())
                continue;
            if (!r.intersects(cluster) || glyphs[size_t(end)].font != glyphs[size_t(i)].font)
                break;
            cluster |= r;
        }
        const Placed &first = glyphs[size_t(i)];
        Key key = keyOf(first);
        for (int j = i + 1; j < end; ++j) {
            const Placed &g = glyphs[size_t(j)];
            if (singles[j].rect.isEmpty())
                continue;
            const int dx = g.x64 - first.x64, dy = g.y64 - first.y64;
            if (dx != qint16(dx) || dy != qint16(dy))
                return false;
            key.more.push_back(quint64(g.glyph) << 32 | quint64(quint16(dx)) << 16 | quint16(dy));
        }
        const Tile &t = key.more.isEmpty() ? singles[i].tile : tile(key);
        if (!t.usable)
            return false;
        if (!t.image.isNull()) {
            const QPoint pos((first.x64 >> 6) + t.offset.x(), (first.y64 >> 6) + t.offset.y());
            // Each image to the right of all before it: none share a pixel.
            apart = apart && pos.x() > right;
            right = std::max(right, pos.x() + t.image.width() - 1);
            box |= QRect(pos, t.image.size());
            placed.push_back({ t.image, pos });
        }
        i = end;
    }
    out = QImage();
    topLeft = box.topLeft();
    if (box.isEmpty())
        return true;
    if (onto && apart && canWrite && canWrite(box)) {
        // Straight into the target: each glyph's pixels where it has them.
        uchar *bits = const_cast<uchar *>(onto->constBits());
        const qsizetype stride = onto->bytesPerLine();
        for (const At &a : placed)
            copyOpaque(a.image, bits + a.pos.y() * stride + a.pos.x() * 4, stride);
        if (written)
            *written = true;
        return true;
    }
    if (_composed.width() < box.width() || _composed.height() < box.height())
        _composed = QImage(box.size().expandedTo(_composed.size()), QImage::Format_ARGB32_Premultiplied);
    uchar *bits = _composed.bits();
    const qsizetype stride = _composed.bytesPerLine();
    const int boxW = box.width(), boxH = box.height();
    for (int y = 0; y < boxH; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(bits + y * stride), boxW, QRgb(0));
    for (const At &a : placed) {
        const int dx = a.pos.x() - box.left(), dy = a.pos.y() - box.top();
        const int w = a.image.width(), h = a.image.height();
        const uchar *from = a.image.constBits();
        const qsizetype fromStride = a.image.bytesPerLine();
        for (int y = 0; y < h; ++y) {
            const auto *src = reinterpret_cast<const QRgb *>(from + y * fromStride);
            auto *dst = reinterpret_cast<QRgb *>(bits + (dy + y) * stride) + dx;
            QRgb shared = 0;
            for (int x = 0; x < w; ++x) {
                // Two glyphs on one pixel: the second blends over the first.
                shared |= src[x] ? dst[x] : 0;
                dst[x] = src[x] ? src[x] : dst[x];
            }
            if (shared)
                return false;
        }
    }
    out = QImage(_composed.constBits(), box.width(), box.height(), _composed.bytesPerLine(),
        QImage::Format_ARGB32_Premultiplied);
    return true;
}
