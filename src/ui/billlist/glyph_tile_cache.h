#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRawFont>
#include <QRgb>

#include <functional>
#include <vector>

// The pixels of single glyphs blended on one opaque background, kept per
// glyph, colour and fraction of a pixel, so a text never drawn before is
// put together from copies instead of blending every glyph again. The
// raster engine blends each glyph on its own, pixel by pixel from what lies
// under it; where no two glyphs of a text touch the same pixel, each pixel
// of the text is that of the one glyph over the background: the copy is
// exact. Glyphs whose boxes touch (letters of a small Latin word, a mark
// over its letter) are kept together, drawn one after the other as the
// painter draws them.
class GlyphTileCache {
public:
    // Positions on the device in 1/64 of a pixel, as the raster engine
    // takes them (it drops anything finer).
    struct Placed {
        int font; // from fontId()
        quint32 glyph;
        int x64, y64;
    };
    // Everything a glyph's pixels depend on besides its font, index and place.
    struct Look {
        QRgb pen;
        QRgb background; // opaque
        qreal scale; // device pixels per unit
        QImage::Format format;
        QPainter::RenderHints hints;
    };
    static int fixed64(double v) { return int(v * 64); } // the engine's truncation

    // A small number for each font the texts use (a few: one per text
    // style, and the fonts that fill in for missing characters).
    int fontId(const QRawFont &font);

    // The glyphs as the painter would draw them in `look`, with nothing but
    // the background under them: an image (premultiplied, transparent where
    // no glyph falls) and the device pixel of its top left. False where a
    // glyph cannot be kept (too large) or glyphs not kept together share a
    // pixel; an empty image when they leave no mark. The image is a view
    // into the cache's scratch space, valid until the next call.
    //
    // With `onto`, the 32-bit image the painter paints on, the glyphs are
    // written straight into it instead where no two of them come near each
    // other and `canWrite` allows the device box they cover (nothing clips
    // it); `written` says so, and `out` stays empty then.
    bool compose(const std::vector<Placed> &glyphs, const Look &look, QImage &out, QPoint &topLeft,
        QImage *onto = nullptr, const std::function<bool(const QRect &)> &canWrite = {},
        bool *written = nullptr);

    void clear();
    int tileCount() const { return int(_tiles.size() + _singles.size()); }
    // How many glyph images were made, ever.
    int tileRenderCount() const { return _renders; }

private:
    // One glyph, or glyphs that touch, in the order they are drawn; each
    // after the first as its place's offset from the first one's, in 1/64.
    struct Key {
        int font;
        quint32 glyph;
        int fx, fy; // the first glyph's fraction of a pixel, in 1/64
        QRgb pen, background;
        qreal scale;
        int format, hints;
        QList<quint64> more; // glyph << 32 | offset x << 16 | offset y (16 bits each)
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed)
    {
        return qHashMulti(seed, k.font, k.glyph, k.fx, k.fy, k.pen, k.background, k.scale, k.format, k.hints,
            qHashRange(k.more.begin(), k.more.end()));
    }
    struct Tile {
        bool usable = false;
        QImage image; // premultiplied, alpha 0 off the glyphs; null: no mark
        QPoint offset; // of its top left from the first glyph's whole pixel
    };
    const Tile &tile(const Key &key);
    Tile render(const Key &key);
    // A glyph by itself: most glyphs are, and a lookup of one number costs
    // a fraction of one of the whole key. The looks a cache has seen get
    // small numbers for it; `look` is one of them.
    Tile single(const Placed &g, int look, const Key &key);
    int lookId(const Look &look);

    QList<QRawFont> _fonts;
    QHash<Key, Tile> _tiles;
    QHash<quint64, Tile> _singles;
    QList<Look> _looks;
    qsizetype _bytes = 0;
    QImage _scratch;
    QImage _probe;
    QImage _probe2;
    QImage _composed;
    int _renders = 0;
};
