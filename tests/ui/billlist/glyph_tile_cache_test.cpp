#include "ui/billlist/glyph_tile_cache.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
QList<QGlyphRun> runsOf(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return layout.glyphRuns();
}

struct Drawn {
    QImage image;
    bool composed = false;
    bool written = false; // straight into the target
};

// `text` drawn at `origin` (device pixels) on `background`: painted by the
// painter, and put together by `cache` on the same background, as an image
// or (`onto`) written straight into the target.
std::pair<QImage, Drawn> both(GlyphTileCache &cache, const QString &text, const QFont &font, QPointF origin,
    const GlyphTileCache::Look &look, bool onto = false)
{
    const QSize size = QSize(260, 48) * look.scale;
    QImage painted(size, look.format);
    painted.fill(look.background);
    const QList<QGlyphRun> runs = runsOf(text, font);
    {
        QPainter p(&painted);
        p.setRenderHints(look.hints, true);
        p.setRenderHints(~look.hints, false);
        p.setWorldTransform(QTransform::fromScale(look.scale, look.scale));
        p.setPen(QColor::fromRgba(look.pen));
        for (const QGlyphRun &run : runs)
            p.drawGlyphRun(origin / look.scale, run);
    }
    std::vector<GlyphTileCache::Placed> glyphs;
    for (const QGlyphRun &run : runs) {
        const int id = cache.fontId(run.rawFont());
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i) {
            const QPointF d = origin + run.positions()[i] * look.scale;
            glyphs.push_back({ id, run.glyphIndexes()[i], GlyphTileCache::fixed64(d.x()),
                GlyphTileCache::fixed64(d.y()) });
        }
    }
    Drawn drawn;
    drawn.image = QImage(size, look.format);
    drawn.image.fill(look.background);
    QImage img;
    QPoint at;
    bool written = false;
    drawn.composed = onto ? cache.compose(
                         glyphs, look, img, at, &drawn.image, [](const QRect &) { return true; }, &written)
                          : cache.compose(glyphs, look, img, at);
    drawn.written = written;
    if (drawn.composed && !img.isNull()) {
        QPainter p(&drawn.image);
        p.drawImage(at, img);
    }
    return { painted, drawn };
}
} // namespace

// Glyphs put together from kept images equal the painted ones whatever
// changes their pixels: colour, background, fraction of a pixel, scale,
// target format and antialiasing. One cache lives through every case, so a
// key that missed one of those would hand out another case's pixels.
TEST(GlyphTileCacheTest, GlyphsFromKeptImagesEqualPaintedOnesThroughEveryChangeOfLook)
{
    QFont font;
    font.setPixelSize(15);
    constexpr auto aa = QPainter::Antialiasing | QPainter::TextAntialiasing;
    using L = GlyphTileCache::Look;
    struct Case {
        const char *what;
        QPointF origin;
        L look;
    };
    const QRgb dark = 0xff333333, light = 0xfff5f5f5, red = 0xffe53935;
    const std::vector<Case> cases {
        { "plain", { 10, 30 }, L { dark, light, 1, QImage::Format_ARGB32_Premultiplied, aa } },
        { "another pen", { 10, 30 }, L { red, light, 1, QImage::Format_ARGB32_Premultiplied, aa } },
        { "another background", { 10, 30 },
            L { red, 0xff202020, 1, QImage::Format_ARGB32_Premultiplied, aa } },
        { "a translucent pen", { 10, 30 },
            L { qPremultiply(0x80e53935), light, 1, QImage::Format_RGB32, aa } },
        { "x fraction", { 10.3, 30 }, L { dark, light, 1, QImage::Format_ARGB32_Premultiplied, aa } },
        { "y fraction", { 10.3, 30.6 }, L { dark, light, 1, QImage::Format_ARGB32_Premultiplied, aa } },
        { "finer than 1/64 changes nothing", { 10.3 + 1.0 / 200, 30.6 },
            L { dark, light, 1, QImage::Format_ARGB32_Premultiplied, aa } },
        { "window image", { 10.3, 30.6 }, L { dark, light, 1, QImage::Format_RGB32, aa } },
        { "ratio 2", { 21.7, 60.2 }, L { dark, light, 2, QImage::Format_ARGB32_Premultiplied, aa } },
        { "ratio 1.5", { 15.4, 45.1 }, L { dark, light, 1.5, QImage::Format_ARGB32_Premultiplied, aa } },
        { "no antialiasing", { 10.3, 30.6 }, L { dark, light, 1, QImage::Format_ARGB32_Premultiplied, {} } },
    };
    GlyphTileCache cache;
    int written = 0;
    for (const QString &text : { QStringLiteral("-1,234.50"), QStringLiteral("餐饮 Salary 12月3日") }) {
        for (const Case &c : cases) {
            const bool onto = c.look.format == QImage::Format_RGB32;
            const auto [painted, drawn] = both(cache, text, font, c.origin, c.look, onto);
            const std::string what = c.what + std::string(" '") + text.toStdString() + "'";
            ASSERT_TRUE(drawn.composed) << what;
            EXPECT_EQ(drawn.image, painted) << what;
            written += drawn.written ? 1 : 0;
        }
    }
    EXPECT_GT(written, 0) << "no glyphs were written straight into the target";
    EXPECT_GT(cache.tileCount(), 0);
}

// Glyphs that share pixels blend one over the other: those next to each
// other (marks over a letter, small Latin letters) are kept together and
// come out as painted; glyphs that meet only past another one are not put
// together at all (the caller paints them). A text that leaves no mark is
// composed to nothing.
TEST(GlyphTileCacheTest, GlyphsSharingPixelsComeOutAsPaintedOrAreLeftToThePainter)
{
    QFont font;
    font.setPixelSize(12);
    GlyphTileCache cache;
    const GlyphTileCache::Look look { 0xff333333, 0xffffffff, 1, QImage::Format_ARGB32_Premultiplied,
        QPainter::Antialiasing | QPainter::TextAntialiasing };
    for (const QString &text :
        { QStringLiteral("e\u0301\u0302\u0303"), QStringLiteral("lunch fj Wa ffi"), QStringLiteral("   ") }) {
        for (const bool onto : { false, true }) {
            const auto [painted, drawn] = both(cache, text, font, { 10.4, 30.2 }, look, onto);
            ASSERT_TRUE(drawn.composed) << text.toStdString();
            EXPECT_EQ(drawn.image, painted) << text.toStdString() << (onto ? " written" : "");
        }
    }
    const QList<QGlyphRun> runs = runsOf(QStringLiteral("W"), font);
    ASSERT_FALSE(runs.isEmpty());
    const int id = cache.fontId(runs.front().rawFont());
    const quint32 w = runs.front().glyphIndexes().front();
    const std::vector<GlyphTileCache::Placed> apart { { id, w, 640, 1920 }, { id, w, 64 * 100, 1920 },
        { id, w, 640 + 20, 1920 } };
    QImage img;
    QPoint at;
    EXPECT_FALSE(cache.compose(apart, look, img, at));
    QImage target(200, 60, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    const QImage before = target;
    EXPECT_FALSE(cache.compose(apart, look, img, at, &target, [](const QRect &) { return true; }));
    EXPECT_EQ(target, before);
}

// Past the looks a cache keeps apart it starts again: a pen seen after
// that never gets the glyphs kept for another one.
TEST(GlyphTileCacheTest, ManyPensEachGetTheirOwnGlyphs)
{
    QFont font;
    font.setPixelSize(12);
    GlyphTileCache cache;
    for (int i = 0; i < 1100; ++i) {
        const GlyphTileCache::Look look { qRgb(i % 256, (i / 256) * 40, 90), 0xffffffff, 1,
            QImage::Format_ARGB32_Premultiplied, QPainter::Antialiasing | QPainter::TextAntialiasing };
        const auto [painted, drawn] = both(cache, QStringLiteral("W"), font, { 10.4, 30.2 }, look);
        ASSERT_TRUE(drawn.composed) << i;
        ASSERT_EQ(drawn.image, painted) << "pen " << i;
    }
}
