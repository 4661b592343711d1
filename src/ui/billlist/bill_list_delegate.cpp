#include "ui/billlist/bill_list_delegate.h"

#include "generated/l10n/s/bill.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QAbstractItemView>
#include <QPainterPath>
#include <QTimer>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// The not-synced mark stands apart from the title it follows.
constexpr double kNotSyncedGap = 4;

// Well past the rows of a few screens; past it the text cache starts again.
constexpr int kMaxTexts = 4096;
// The kept text images start again past these.
constexpr qsizetype kMaxInkBytes = 4 * 1024 * 1024;
constexpr qsizetype kMaxInkTexts = 4096;
// Room around a text's box for glyphs that reach past it.
constexpr int kInkMargin = 4;
// The width a static text lays its one line out in.
constexpr double kLineWidth = 8388607;

// The format of the image `p` paints on, where pixels made apart for it
// equal those painted on it: an opaque image target, nothing but a shift
// and the pixel ratio between the painter and its device, full opacity and
// source-over. Format_Invalid elsewhere.
QImage::Format copyTarget(const QPainter &p)
{
    constexpr QImage::Format none = QImage::Format_Invalid;
    QPaintEngine *engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return none;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return none;
    const QImage::Format format = static_cast<const QImage *>(device)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return none;
    if (p.opacity() < 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return none;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0)
        return none;
    return format;
}

// Whether every pixel of `box` on `img` (a 32-bit target) is `color`.
bool showsOnly(const QImage &img, const QRect &box, QRgb color)
{
    if (!img.rect().contains(box))
        return false;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y)) + box.left();
        if (std::any_of(line, line + box.width(), [color](QRgb c) { return c != color; }))
            return false;
    }
    return true;
}

// Whether `box`, in device pixels, is drawn everywhere: nothing clips it,
// or one rectangle of the clip the system gave holds it whole.
bool unclipped(const QPainter &p, const QRect &box)
{
    if (p.hasClipping())
        return false;
    const QRegion clip = p.paintEngine()->systemClip();
    if (clip.isEmpty())
        return true;
    return std::any_of(clip.begin(), clip.end(), [&](const QRect &r) { return r.contains(box); });
}

// Draws `img`, made in device pixels, with its top left on the device pixel `at`.
void blitDevice(QPainter &p, const QTransform &t, QPoint at, const QImage &img)
{
    if (t.type() <= QTransform::TxTranslate) {
        p.drawImage(QPointF(at.x() - t.dx(), at.y() - t.dy()), img);
        return;
    }
    // Drawn pixel for pixel: the painter's own scale is undone for it.
    const QTransform world = p.worldTransform();
    p.setWorldTransform(QTransform::fromTranslate(at.x(), at.y()) * t.inverted() * world);
    p.drawImage(QPoint(0, 0), img);
    p.setWorldTransform(world);
}
} // namespace

void BillRowTextCache::setStyles(const std::array<TextStyle, SlotCount> &styles)
{
    bool same = _hasStyles;
    for (int i = 0; same && i < SlotCount; ++i)
        same = styles[i].size == _styles[i].size && styles[i].weight == _styles[i].weight;
    if (same)
        return;
    _styles = styles;
    for (int i = 0; i < SlotCount; ++i)
        _fonts[i] = styles[i].font();
    _hasStyles = true;
    _texts.clear();
    _tiles.clear();
    clearInk();
    _amountFonts = {};
    _layouts = 0;
}

std::optional<BillRowTextCache::Glyphs> BillRowTextCache::amount(Slot slot, const QString &text, int maxWidth)
{
    if (!_amountGlyphs || text.isEmpty())
        return std::nullopt;
    AmountFont &f = _amountFonts[slot];
    if (!f.ready) {
        f.ready = true;
        f.raw = QRawFont::fromFont(_fonts[slot]);
        QTextLayout line(QStringLiteral("0"), _fonts[slot]);
        line.beginLayout();
        const QTextLine l = line.createLine();
        line.endLayout();
        f.height = l.height();
        f.ascent = l.ascent();
    }
    if (!f.raw.isValid())
        return std::nullopt;
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    double x = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-' || c == u'+'))
            return std::nullopt;
        auto it = f.glyphs.constFind(c);
        if (it == f.glyphs.constEnd()) {
            const QList<quint32> one = f.raw.glyphIndexesForString(QString(ch));
            if (one.size() != 1 || one.front() == 0)
                return std::nullopt;
            const QList<QPointF> advance = f.raw.advancesForGlyphIndexes(one);
            it = f.glyphs.insert(c, { one.front(), advance.front().x() });
        }
        indexes << it->first;
        positions << QPointF(x, 0);
        x += it->second;
    }
    if (maxWidth >= 0 && x > maxWidth)
        return std::nullopt;
    Glyphs g;
    g.run.setRawFont(f.raw);
    g.run.setGlyphIndexes(indexes);
    g.run.setPositions(positions);
    g.size = QSizeF(x, f.height);
    g.ascent = f.ascent;
    return g;
}

// The glyphs of a one-line text as its static text places them, from its
// origin in units, with the font each comes from.
struct BillRowText::Data {
    QString text;
    QSizeF size;
    bool glyphsUsable = false;
    std::vector<std::pair<GlyphTileCache::Placed, QPointF>> glyphs;
    std::optional<QStaticText> drawn; // laid out for the painter, when it draws the text
    // Where the text may be cut short: the start of each of its characters
    // after the first and its end, with the width of what comes before it
    // in 1/64 of a unit, as the elision reckons them. Empty where it was
    // never too wide, or where its glyphs and characters do not pair up.
    std::vector<std::pair<int, qint64>> cuts;
};

namespace {
// The text eliding puts in place of what it cuts, and its width in 1/64,
// as QFontMetricsF::elidedText takes them: the ellipsis of the font's own
// first face, else three of its full stops.
std::pair<QString, qint64> ellipsisOf(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    for (const auto &[text, count] :
        { std::pair { QStringLiteral("\u2026"), 1 }, { QStringLiteral("."), 3 } }) {
        const QList<quint32> glyph = raw.glyphIndexesForString(text);
        if (glyph.size() == 1 && glyph.front() != 0) {
            const QList<QPointF> advance = raw.advancesForGlyphIndexes(glyph);
            return { count == 1 ? text : QStringLiteral("..."), qRound64(advance.front().x() * 64) * count };
        }
    }
    return {};
}

// The cut places of a one-line `text` laid out in `line` with its glyphs at
// `places` (see BillRowText::Data::cuts): only where every character is
// one code point that is its own grapheme and gets one glyph of its own,
// left to right, so that the width before a character is where its glyph
// starts. Marks, joiners and direction controls leave it to the elision.
std::vector<std::pair<int, qint64>> cutsOf(const QString &text, const QTextLayout &layout,
    const QTextLine &line, const std::vector<std::pair<GlyphTileCache::Placed, QPointF>> &glyphs)
{
    std::vector<std::pair<int, qint64>> cuts;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        const auto cat = c.category();
        if (c.isSurrogate() || cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining
            || cat == QChar::Mark_Enclosing || cat == QChar::Other_Format || c.unicode() == 0x9c
            || (c.joiningType() != QChar::Joining_None && c.joiningType() != QChar::Joining_Transparent)
            || (i > 0 && !layout.isValidCursorPosition(i)))
            return {};
    }
    if (int(glyphs.size()) != n)
        return {};
    cuts.reserve(size_t(n));
    qint64 last = -1;
    for (int i = 1; i <= n; ++i) {
        const qint64 x
            = i < n ? qRound64(glyphs[size_t(i)].second.x() * 64) : qRound64(line.naturalTextWidth() * 64);
        if (x <= last || (i < n && glyphs[size_t(i)].second.y() != glyphs[0].second.y()))
            return {};
        cuts.push_back({ i, x });
        last = x;
    }
    if (glyphs[0].second.x() != 0)
        return {};
    return cuts;
}
} // namespace

const QString &BillRowText::text() const
{
    static const QString none;
    return d ? d->text : none;
}

QSizeF BillRowText::size() const
{
    return d ? d->size : QSizeF();
}

BillRowText BillRowTextCache::insert(Key key, const QString &shown, int fitTo)
{
    if (_texts.size() >= kMaxTexts)
        _texts.clear();
    ++_layouts;
    BillRowText laid;
    laid.d = std::make_shared<BillRowText::Data>();
    BillRowText::Data &d = *laid.d;
    d.text = shown;
    // One line of plain text is laid out here as a static text lays it out,
    // once for its size and its glyphs; anything else by a static text.
    const bool plain = !shown.isEmpty() && !shown.front().isSpace() && !shown.back().isSpace()
        && std::none_of(shown.begin(), shown.end(), [](QChar c) {
               return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator
                   || c == QChar::ParagraphSeparator || c.direction() == QChar::DirR
                   || c.direction() == QChar::DirAL || c.direction() == QChar::DirRLE
                   || c.direction() == QChar::DirRLO || c.direction() == QChar::DirRLI;
           });
    if (plain) {
        QTextLayout layout(shown, _fonts[key.slot]);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        bool whole = false;
        if (line.isValid()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(kLineWidth);
            line.setPosition(QPointF(0, 0));
            whole = line.textLength() == shown.size() && !layout.createLine().isValid();
        }
        layout.endLayout();
        if (whole) {
            d.size = QSizeF(line.naturalTextWidth(), layout.boundingRect().height());
            d.glyphsUsable = true;
            // The line's runs, left to right, item by item as the painter
            // draws them (the layout's own list merges them by font).
            for (const QGlyphRun &run : line.glyphRuns()) {
                const int font = _tiles.fontId(run.rawFont());
                const QList<quint32> indexes = run.glyphIndexes();
                const QList<QPointF> places = run.positions();
                for (qsizetype i = 0; i < indexes.size(); ++i)
                    d.glyphs.push_back({ GlyphTileCache::Placed { font, indexes[i], 0, 0 }, places[i] });
            }
            // Too wide for the room it is asked for: where it can be cut is
            // read off this layout, so eliding it lays nothing out again.
            if (fitTo >= 0 && d.size.width() > fitTo) {
                d.cuts = cutsOf(shown, layout, line, d.glyphs);
                // Each cut must be where the line puts a cursor.
                for (size_t i = 0; i < d.cuts.size(); i += std::max<size_t>(1, d.cuts.size() / 4)) {
                    if (qRound64(line.cursorToX(d.cuts[i].first) * 64) != d.cuts[i].second) {
                        d.cuts.clear();
                        break;
                    }
                }
            }
        }
    }
    if (!d.glyphsUsable) {
        QStaticText st(shown);
        st.setTextFormat(Qt::PlainText);
        st.prepare(QTransform(), _fonts[key.slot]);
        d.size = st.size();
        d.drawn = std::move(st);
    }
    _texts.insert(std::move(key), laid);
    return laid;
}

BillRowText BillRowTextCache::text(Slot slot, const QString &text, int maxWidth)
{
    // The text as it is: most texts fit and share this one entry whatever
    // width their row leaves them. Copies share the laid-out glyphs.
    Key whole { text, slot, -1 };
    auto it = _texts.constFind(whole);
    const BillRowText full = it != _texts.constEnd() ? *it : insert(whole, text, maxWidth);
    if (maxWidth < 0 || full.size().width() <= maxWidth)
        return full;
    Key fitted { text, slot, maxWidth };
    if (auto e = _texts.constFind(fitted); e != _texts.constEnd())
        return *e;
    return insert(std::move(fitted), elide(slot, full, maxWidth));
}

QString BillRowTextCache::elide(Slot slot, const BillRowText &full, int maxWidth)
{
    const BillRowText::Data &d = *full.d;
    if (d.cuts.empty() || d.text.size() <= 1)
        return QFontMetricsF(_fonts[slot]).elidedText(d.text, Qt::ElideRight, maxWidth);
    // As the elision goes: whole when its width fits, else the characters
    // that end short of the room less the ellipsis, the first always.
    const qint64 room = qint64(maxWidth) * 64;
    if (d.cuts.back().second <= room)
        return d.text;
    auto &ellipsis = _ellipses[slot];
    if (!ellipsis)
        ellipsis = ellipsisOf(_fonts[slot]);
    const qint64 available = room - ellipsis->second;
    if (available < 0 || ellipsis->first.isEmpty())
        return QString();
    int pos = 0;
    for (const auto &[at, before] : d.cuts) {
        if (before >= available || at == int(d.text.size()))
            break;
        pos = at;
    }
    return d.text.left(pos) + ellipsis->first;
}

void BillRowTextCache::clearInk()
{
    _surfaces.clear();
    _fills.clear();
    _ink.clear();
    _inkSeen.clear();
    _inkBytes = 0;
}

bool BillRowTextCache::drawFromTiles(QPainter &p, const QTransform &t,
    const std::vector<GlyphTileCache::Placed> &glyphs, const QColor &pen, const QColor &background,
    QImage::Format format)
{
    QImage img;
    QPoint at;
    const GlyphTileCache::Look look { pen.rgba(), background.rgba(), t.m11(), format, p.renderHints() };
    QImage *target = const_cast<QImage *>(static_cast<const QImage *>(p.paintEngine()->paintDevice()));
    if (!_tiles.compose(glyphs, look, img, at, target,
            [&](const QRect &box) { return target->rect().contains(box) && unclipped(p, box); }))
        return false;
    ++_glyphCopies;
    if (!img.isNull())
        blitDevice(p, t, at, img);
    return true;
}

void BillRowTextCache::drawGlyphs(
    QPainter &p, const Glyphs &g, const QPointF &position, const QColor &pen, const QColor &background)
{
    auto direct = [&] {
        p.setPen(pen);
        p.drawGlyphRun(position, g.run);
    };
    if (!_inkOn || !_tilesOn || !background.isValid() || background.alpha() != 255)
        return direct();
    const QImage::Format format = copyTarget(p);
    if (format == QImage::Format_Invalid)
        return direct();
    if (p.device() && p.device()->devType() == QInternal::Widget
        && !billRowWindowTextMatchesImages(_fonts[Money]))
        return direct();
    const QTransform t = p.deviceTransform();
    const int font = _tiles.fontId(g.run.rawFont());
    const QList<quint32> indexes = g.run.glyphIndexes();
    const QList<QPointF> places = g.run.positions();
    _placed.clear();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        // Where the painter puts each glyph of a run: its place mapped to
        // the device and cut to 1/64.
        const QPointF d = t.map(position + places[i]);
        if (d.x() < 0 || d.y() < 0)
            return direct();
        _placed.push_back(
            { font, indexes[i], GlyphTileCache::fixed64(d.x()), GlyphTileCache::fixed64(d.y()) });
    }
    if (!drawFromTiles(p, t, _placed, pen, background, format))
        direct();
}

void BillRowTextCache::draw(QPainter &p, Slot slot, const BillRowText &text, const QPointF &topLeft,
    const QColor &pen, const QColor &background)
{
    drawText(p, slot, text, topLeft, pen, background, false);
}

void BillRowTextCache::drawOverTarget(
    QPainter &p, Slot slot, const BillRowText &text, const QPointF &topLeft, const QColor &pen)
{
    QColor under;
    if (_inkOn && text.d && copyTarget(p) != QImage::Format_Invalid) {
        const QImage &target = *static_cast<const QImage *>(p.paintEngine()->paintDevice());
        const QPoint mid = p.deviceTransform()
                               .map(topLeft + QPointF(text.size().width(), text.size().height()) / 2)
                               .toPoint();
        if (target.rect().contains(mid))
            under = QColor::fromRgba(reinterpret_cast<const QRgb *>(target.constScanLine(mid.y()))[mid.x()]);
    }
    drawText(p, slot, text, topLeft, pen, under, true);
}

void BillRowTextCache::drawText(QPainter &p, Slot slot, const BillRowText &text, const QPointF &topLeft,
    const QColor &pen, const QColor &background, bool checkUnder)
{
    if (!text.d)
        return;
    BillRowText::Data &d = *text.d;
    auto staticText = [&]() -> const QStaticText & {
        if (!d.drawn) {
            QStaticText st(d.text);
            st.setTextFormat(Qt::PlainText);
            st.prepare(QTransform(), _fonts[slot]);
            d.drawn = std::move(st);
        }
        return *d.drawn;
    };
    auto direct = [&] {
        p.setFont(_fonts[slot]);
        p.setPen(pen);
        p.drawStaticText(topLeft, staticText());
    };
    if (!_inkOn || !background.isValid() || background.alpha() != 255)
        return direct();
    const QImage::Format format = copyTarget(p);
    if (format == QImage::Format_Invalid)
        return direct();
    const QTransform t = p.deviceTransform();
    if (p.device() && p.device()->devType() == QInternal::Widget
        && !billRowWindowTextMatchesImages(_fonts[slot]))
        return direct();

    // Pixels made on `background` equal the painted ones where the target
    // shows that colour under all of them; known from the target itself,
    // that is checked pixel by pixel.
    auto blit = [&](QPoint on, const QImage &img) {
        if (checkUnder
            && !showsOnly(*static_cast<const QImage *>(p.paintEngine()->paintDevice()), QRect(on, img.size()),
                background.rgba()))
            return false;
        blitDevice(p, t, on, img);
        return true;
    };

    // A static text's glyphs go where its place, cut to 1/64 of a device
    // pixel, and each glyph's own place, cut the same way, add up to: the
    // pixels depend on nothing finer.
    const QPointF at = t.map(topLeft);
    const int ax = GlyphTileCache::fixed64(at.x()), ay = GlyphTileCache::fixed64(at.y());
    const int wholeX = ax >> 6, wholeY = ay >> 6;
    InkKey key { d.text, int(slot), pen.rgba(), background.rgba(), ax - wholeX * 64, ay - wholeY * 64,
        t.m11(), int(format), int(p.renderHints()) };
    auto it = _ink.constFind(key);
    if (it == _ink.constEnd()) {
        // Kept on its second draw: most remarks and amounts show once.
        const size_t seen = qHash(key, 0);
        const bool again = _inkSeen.contains(seen);
        if (again) {
            _inkSeen.remove(seen);
        } else {
            if (_inkSeen.size() >= kMaxInkTexts)
                _inkSeen.clear();
            _inkSeen.insert(seen);
        }
        if (_tilesOn && d.glyphsUsable && at.x() >= 0 && at.y() >= 0) {
            _placed.clear();
            for (const auto &[glyph, place] : d.glyphs)
                _placed.push_back(
                    { glyph.font, glyph.glyph, ax + GlyphTileCache::fixed64(place.x() * t.m11()),
                        ay + GlyphTileCache::fixed64(place.y() * t.m22()) });
            QImage img;
            QPoint imgAt;
            const GlyphTileCache::Look look { pen.rgba(), background.rgba(), t.m11(), format,
                p.renderHints() };
            // Written straight into the target where nothing clips it, unless
            // its pixels are to be kept.
            QImage *target = again
                ? nullptr
                : const_cast<QImage *>(static_cast<const QImage *>(p.paintEngine()->paintDevice()));
            auto canWrite = [&](const QRect &box) {
                return target->rect().contains(box) && unclipped(p, box)
                    && (!checkUnder || showsOnly(*target, box, background.rgba()));
            };
            if (_tiles.compose(_placed, look, img, imgAt, target, canWrite)) {
                if (!img.isNull() && !blit(imgAt, img))
                    return direct();
                ++_glyphCopies;
                if (again)
                    storeInk(std::move(key), img.copy(), imgAt - QPoint(wholeX, wholeY));
                return;
            }
        }
        if (!again)
            return direct();
        // Painted on the background at the same fraction of a pixel, the
        // glyphs fall on the same pixels with the same coverage.
        const QSizeF box = d.size * t.m11();
        const QSize pixels(int(std::ceil(box.width())) + 2 * kInkMargin + 1,
            int(std::ceil(box.height())) + 2 * kInkMargin + 1);
        if (_inkScratch.format() != format || _inkScratch.width() < pixels.width()
            || _inkScratch.height() < pixels.height())
            _inkScratch = QImage(pixels.expandedTo(_inkScratch.size()), format);
        const QRect area(QPoint(0, 0), pixels);
        {
            QPainter ip(&_inkScratch);
            ip.setCompositionMode(QPainter::CompositionMode_Source);
            ip.fillRect(area, background);
            ip.setCompositionMode(QPainter::CompositionMode_SourceOver);
            ip.setRenderHints(p.renderHints(), true);
            ip.setRenderHints(~p.renderHints(), false);
            ip.setClipRect(area);
            // The text's place on (margin, margin) plus its fraction, exactly.
            ip.setTransform(
                QTransform(t.m11(), 0, 0, t.m22(), kInkMargin + key.fx / 64.0, kInkMargin + key.fy / 64.0));
            ip.setFont(_fonts[slot]);
            ip.setPen(pen);
            ip.drawStaticText(QPointF(0, 0), staticText());
        }
        // Only the pixels the glyphs touched are kept, so the copy leaves
        // whatever lies around the text as it was.
        const QRgb bg = _inkScratch.pixel(0, 0);
        int left = pixels.width(), right = -1, top = pixels.height(), bottom = -1;
        for (int y = 0; y < pixels.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(_inkScratch.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                if (line[x] != bg) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // Glyphs that reach the edge of the scratch may reach past it.
        if (right >= 0
            && (left == 0 || top == 0 || right == pixels.width() - 1 || bottom == pixels.height() - 1))
            return direct();
        QImage image;
        QPoint offset;
        if (right >= 0) {
            image = _inkScratch.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
            offset = QPoint(left - kInkMargin, top - kInkMargin);
        }
        it = storeInk(std::move(key), std::move(image), offset);
    }
    if (!it->image.isNull() && !blit(QPoint(wholeX + it->offset.x(), wholeY + it->offset.y()), it->image))
        return direct();
    ++_inkCopies;
}

QHash<BillRowTextCache::InkKey, BillRowTextCache::Ink>::const_iterator BillRowTextCache::storeInk(
    InkKey key, QImage image, QPoint offset)
{
    if (_inkBytes + image.sizeInBytes() > kMaxInkBytes || _ink.size() >= kMaxInkTexts)
        clearInk();
    _inkBytes += image.sizeInBytes();
    ++_inkRenders;
    return _ink.insert(std::move(key), Ink { std::move(image), offset });
}

void BillRowTextCache::drawRoundedFill(QPainter &p, const QRectF &rect, double radius, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QImage::Format format = _inkOn ? copyTarget(p) : QImage::Format_Invalid;
    const QTransform t = p.deviceTransform();
    const QRectF d = t.mapRect(rect);
    // On a grid of 1/128 device pixel the shape's points, and so its
    // coverage, move by whole pixels with the place: a kept image of the
    // shape blended on the target gives what blending the fill gives, as
    // each pixel is c + (1 - alpha of c) x under, with c the fill times
    // the pixel's coverage, either way.
    auto grid = [](double v, qint64 &out) {
        const double scaled = v * 128;
        if (!(std::abs(scaled) < 1e12) || scaled != std::floor(scaled))
            return false;
        out = qint64(scaled);
        return true;
    };
    qint64 x128 = 0, y128 = 0, w128 = 0, h128 = 0;
    if (format == QImage::Format_Invalid || !fill.isValid() || rect.isEmpty() || !grid(d.left(), x128)
        || !grid(d.top(), y128) || !grid(d.width(), w128) || !grid(d.height(), h128) || d.left() < 0
        || d.top() < 0) {
        p.drawRoundedRect(rect, radius, radius);
        return;
    }
    const QPoint whole(int(x128 >> 7), int(y128 >> 7));
    const QSize pixels(int((((x128 & 127) + w128) >> 7) + 2), int((((y128 & 127) + h128) >> 7) + 2));
    const QImage &target = *static_cast<const QImage *>(p.paintEngine()->paintDevice());
    const QRect box(whole, pixels);
    if (!target.rect().contains(box) || !unclipped(p, box)) {
        p.drawRoundedRect(rect, radius, radius);
        return;
    }
    const FillKey key { x128 & 127, y128 & 127, w128, h128, radius, fill.rgba(), t.m11(), int(format),
        int(p.renderHints()) };
    auto it = _fills.constFind(key);
    if (it == _fills.constEnd()) {
        // Labels come in a few widths and colours; the rest start again.
        if (_fills.size() >= 256)
            _fills.clear();
        QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHints(p.renderHints(), true);
            ip.setRenderHints(~p.renderHints(), false);
            ip.setPen(Qt::NoPen);
            ip.setBrush(fill);
            // The same rectangle, moved by whole device pixels.
            ip.setTransform(t * QTransform::fromTranslate(-whole.x(), -whole.y()));
            ip.drawRoundedRect(rect, radius, radius);
        }
        it = _fills.insert(key, Fill { std::move(img) });
    }
    ++_fillCopies;
    blitDevice(p, t, whole, it->image);
}

void BillRowTextCache::drawSurface(QPainter &p, const QRect &rect, int top, const QColor &fill,
    const QColor &outside, const CornerRadii &radii)
{
    auto paint = [&](QPainter &on, const QRect &r) {
        on.fillRect(r, outside);
        on.fillPath(roundedPath(QRectF(r.adjusted(0, std::min(top, r.height()), 0, 0)), radii), fill);
    };
    const QImage::Format format = _inkOn ? copyTarget(p) : QImage::Format_Invalid;
    const QTransform t = p.deviceTransform();
    const QRectF onDevice = t.mapRect(QRectF(rect));
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    // On whole device pixels the kept image's pixels are the painted ones,
    // shifted.
    if (format == QImage::Format_Invalid || !fill.isValid() || fill.alpha() != 255 || !outside.isValid()
        || outside.alpha() != 255 || rect.isEmpty() || !whole(onDevice.left()) || !whole(onDevice.top())
        || !whole(onDevice.width()) || !whole(onDevice.height())) {
        paint(p, rect);
        return;
    }
    const QSize pixels(qRound(onDevice.width()), qRound(onDevice.height()));
    const SurfaceKey key { pixels, top, radii, fill.rgba(), outside.rgba(), t.m11(), int(format),
        int(p.renderHints()) };
    auto it = _surfaces.constFind(key);
    if (it == _surfaces.constEnd()) {
        // A few shapes in a few colours: no more than a list shows at once.
        if (_surfaces.size() >= 64)
            _surfaces.clear();
        QImage img(pixels, format);
        img.setDevicePixelRatio(t.m11());
        {
            QPainter ip(&img);
            ip.setRenderHints(p.renderHints(), true);
            ip.setRenderHints(~p.renderHints(), false);
            paint(ip, QRect(QPoint(0, 0), rect.size()));
        }
        img.setDevicePixelRatio(1);
        it = _surfaces.insert(key, std::move(img));
    }
    ++_surfaceCopies;
    blitDevice(p, t, QPoint(qRound(onDevice.left()), qRound(onDevice.top())), *it);
}

BillListDelegate::BillListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(parent))
        installBillRowActions(view);
}

BillRowStyle billRowStyle(const AppTheme &theme)
{
    BillRowStyle s;
    s.dark = theme.isDark();
    s.background = theme.color(ColorRole::Card);
    s.groupBackground = pageBgColorV2(theme);
    s.groupCard = theme.color(ColorRole::Card);
    s.groupCardV2 = cardBgColorV2(theme);
    s.divider = theme.color(ColorRole::Divider);
    s.hint = theme.color(ColorRole::Hint);
    s.error = theme.color(ColorRole::Error);
    s.smallBody = theme.text(TextRole::BodySmall).color;
    if (!s.smallBody.isValid())
        s.smallBody = s.hint;
    s.bodyText = theme.text(TextRole::BodyLarge).color;
    s.secondary = theme.color(ColorRole::Secondary);
    s.strike = theme.color(ColorRole::BillStrikeV2);
    const TextStyle medium = theme.text(TextRole::BodyMedium);
    s.groupTitle = TextStyle { 14, 600, medium.color };
    s.groupTotal = TextStyle { 14, 600, medium.color };
    s.title = TextStyle { 15, 400, s.bodyText };
    s.subtitle = TextStyle { 12, 400, s.smallBody };
    s.money = TextStyle { 16, 500, s.bodyText };
    s.label = TextStyle { 10, 400, s.hint };
    s.caption = TextStyle { 11, 400, s.smallBody };
    s.number = TextStyle { 12, 700, QColor(Qt::white) };
    s.largeTitle = TextStyle { 16, 400, s.bodyText };
    return s;
}

QColor billRowMoneyColor(int billType, const BillRowStyle &style)
{
    (void)style;
    return getBillColor(billType, false);
}

namespace {
using Slot = BillRowTextCache::Slot;

int paddingV(const BillRowData &row, const BillRowStyle &s)
{
    return row.showIcon ? s.paddingV - 2 : s.paddingV;
}

bool hasMarks(const BillRowData &row)
{
    return (!row.flagLabel.isEmpty() && !row.flagInThirdLine) || !row.dateText.isEmpty()
        || !row.imageUrl.isEmpty() || row.otherUser || !row.subtitle.isEmpty();
}

bool hasThirdLine(const BillRowData &row)
{
    return !row.bookName.isEmpty() || !row.tags.isEmpty();
}
} // namespace

int billRowHeight(const BillRowData &row, const BillRowStyle &s)
{
    switch (row.form) {
    case BillRowForm::Empty:
        return 0;
    case BillRowForm::Group:
        return row.topMargin + s.groupHeight + (row.groupClickable && row.groupV2 ? 4 : 0);
    case BillRowForm::InstallmentPlan:
        return 2 * s.paddingV + s.titleLine + s.secondLine + (row.tags.isEmpty() ? 0 : s.thirdLine);
    case BillRowForm::Import: {
        const int pad = row.compact ? 8 : 12;
        return 2 * pad + s.titleLine + 24 + (row.tags.isEmpty() ? 0 : s.thirdLine);
    }
    case BillRowForm::Bill:
        break;
    }
    const bool second = hasMarks(row) || !row.moneyText2.isEmpty();
    return 2 * paddingV(row, s) + s.titleLine + (second ? s.secondLine : 0)
        + (hasThirdLine(row) ? s.thirdLine : 0) + (row.v2Style ? 4 : 0);
}

namespace {
void useStyle(BillRowTextCache &texts, const BillRowStyle &s)
{
    texts.setStyles({ s.groupTitle, s.groupTotal, s.title, s.subtitle, s.money, s.label, s.caption, s.number,
        s.largeTitle });
}

// Draws `text` with its left edge at `x`, centred on the line `midY`;
// gives its width.
// `bg` is the opaque colour under the text, when it is known.
double drawAt(QPainter &p, BillRowTextCache &texts, Slot slot, const QColor &color, double x, double midY,
    const QString &text, int maxWidth = -1, const QColor &bg = {})
{
    if (text.isEmpty() || maxWidth == 0)
        return 0;
    const BillRowText st = texts.text(slot, text, maxWidth);
    const QSizeF size = st.size();
    texts.draw(p, slot, st, QPointF(x, midY - size.height() / 2), color, bg);
    return size.width();
}

// The same, right-aligned on `right`.
double drawRight(QPainter &p, BillRowTextCache &texts, Slot slot, const QColor &color, double right,
    double midY, const QString &text, int maxWidth = -1, const QColor &bg = {})
{
    if (text.isEmpty() || maxWidth == 0)
        return 0;
    if (slot == Slot::Money) {
        if (const auto g = texts.amount(slot, text, maxWidth)) {
            texts.drawGlyphs(
                p, *g, QPointF(right - g->size.width(), midY - g->size.height() / 2 + g->ascent), color, bg);
            return g->size.width();
        }
    }
    const BillRowText st = texts.text(slot, text, maxWidth);
    const QSizeF size = st.size();
    texts.draw(p, slot, st, QPointF(right - size.width(), midY - size.height() / 2), color, bg);
    return size.width();
}

double textWidth(BillRowTextCache &texts, Slot slot, const QString &text)
{
    return text.isEmpty() ? 0 : texts.text(slot, text).size().width();
}

// The width a text is given in `room`: its own when it fits, rounded up so
// that a fractional width is not cut by the last pixel, else the room.
int fitWidth(double natural, double room)
{
    return natural <= room ? int(std::ceil(natural)) : std::max(0, int(std::floor(room)));
}

void strike(QPainter &p, const QColor &color, double x, double midY, double width)
{
    p.fillRect(QRectF(x, midY - 0.75, width, 1.5), color);
}

// A small label: 10-point text on a tinted round rectangle.
double drawChip(QPainter &p, BillRowTextCache &texts, double x, double midY, const QString &text,
    const QColor &fg, const QColor &bg, const QColor &border = {})
{
    const double w = textWidth(texts, Slot::Label, text) + 6;
    const QRectF r(x, midY - 7, w, 14);
    if (!border.isValid() && bg.isValid()) {
        texts.drawRoundedFill(p, r, 2, bg);
    } else {
        p.setPen(border.isValid() ? QPen(border, 0.5) : QPen(Qt::NoPen));
        p.setBrush(bg.isValid() ? QBrush(bg) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(r, 2, 2);
    }
    // The label lies on the chip's inner colour, whatever the chip's own
    // colour blends to over the row.
    if (!text.isEmpty()) {
        const BillRowText st = texts.text(Slot::Label, text);
        texts.drawOverTarget(p, Slot::Label, st, QPointF(x + 3, midY - st.size().height() / 2), fg);
    }
    return w;
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// The 12- or 22-point image thumbnail: the picture when it is at hand,
// else the placeholder of a picture that is still loading.
void drawThumb(QPainter &p, const BillRowStyle &s, const QString &url, double x, double midY, int size)
{
    const QRectF r(x, midY - size / 2.0, size, size);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int px = int(size * dpr);
    const QImage img = IconPixmapCache::instance().icon(url, QSize(px, px));
    QPainterPath clip;
    clip.addRoundedRect(r, 2, 2);
    if (!img.isNull()) {
        p.save();
        p.setClipPath(clip, Qt::IntersectClip);
        p.drawImage(r, img);
        p.restore();
        return;
    }
    p.fillPath(clip, withAlpha(s.background, 0.1));
    p.setPen(QPen(withAlpha(s.hint, 0.5), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

// The rounded "people" mark of another member's bill, 16 points.
void drawPeople(QPainter &p, double x, double midY)
{
    const QColor c = QColor::fromRgb(0x9E9E9E);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(x + 6, midY - 2.5), 2.6, 2.6);
    p.drawRoundedRect(QRectF(x + 1.5, midY + 1.5, 9, 4.5), 2.2, 2.2);
    p.drawEllipse(QPointF(x + 11.5, midY - 2), 2.0, 2.0);
    p.drawRoundedRect(QRectF(x + 11, midY + 1.5, 4, 4.5), 1.8, 1.8);
}

// Where an unscaled image goes, on whole device pixels with halves rounded
// down the page wherever the row is. Left to the painter a half rounds away
// from zero, so a row partly above the view's top showed its icons a pixel
// higher than the same row further down.
QPointF onPixels(const QPainter &p, double x, double y)
{
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale)
        return { x, y };
    const QPointF d = t.map(QPointF(x, y));
    return t.inverted().map(QPointF(std::floor(d.x() + 0.5), std::floor(d.y() + 0.5)));
}

// The type dot, made once per colour: an antialiased ellipse on every row
// cost more than the rest of the row's shapes together.
void drawDot(QPainter &p, const QColor &c, double x, double midY)
{
    IconPixmapCache::Badge dot;
    dot.size = 5;
    dot.background = c;
    dot.dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.drawImage(onPixels(p, x, midY - 2.5), IconPixmapCache::instance().badge(dot));
}

void drawCheck(QPainter &p, const BillRowStyle &s, bool checked, double x, double midY)
{
    const QRectF r(x, midY - 8, 16, 16);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(s.secondary);
        p.drawEllipse(r);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF pts[] = { { x + 4.2, midY }, { x + 7, midY + 2.8 }, { x + 11.8, midY - 2.6 } };
        p.drawPolyline(pts, 3);
    } else {
        p.setPen(QPen(s.hint, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(0.6, 0.6, -0.6, -0.6));
    }
}

// The round category icon, made once per icon, letter and colours.
void drawBadge(QPainter &p, const BillRowData &row, const QColor &color, double x, double midY, int size)
{
    IconPixmapCache::Badge badge;
    badge.path = row.iconPath;
    badge.letter = row.placeholder;
    badge.size = size;
    badge.background = withAlpha(color, 0.08);
    badge.foreground = color;
    badge.dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.drawImage(onPixels(p, x, midY - size / 2.0), IconPixmapCache::instance().badge(badge));
}

// The surface of a row: its background clipped to its corners, the page
// colour showing outside them.
void drawSurface(QPainter &p, BillRowTextCache &texts, const QRect &rect, const QColor &bg,
    const QColor &outside, const CornerRadii &radii)
{
    if (radii == CornerRadii {}) {
        p.fillRect(rect, bg);
        return;
    }
    texts.drawSurface(p, rect, 0, bg, outside, radii);
}

void paintGroup(
    QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &s, BillRowTextCache &texts)
{
    const QRect strip = rect.adjusted(0, std::min(row.topMargin, rect.height()), 0, 0);
    const CornerRadii radii = row.collapsed ? CornerRadii { 8, 8, 8, 8 } : CornerRadii { 8, 8, 0, 0 };
    texts.drawSurface(
        p, rect, row.topMargin, row.groupV2 ? s.groupCardV2 : s.groupCard, s.groupBackground, radii);
    const QRect inner = strip.adjusted(s.paddingH, 0, -s.paddingH, 0);
    const double midY = strip.top() + strip.height() / 2.0;
    const QColor card = row.groupV2 ? s.groupCardV2 : s.groupCard;
    const double totalW = drawRight(p, texts, Slot::GroupTotal, s.groupTotal.color, inner.right() + 1, midY,
        row.groupTotal, std::max(0, inner.width() / 2), card);
    const int titleWidth = std::max(0, inner.width() - int(std::ceil(totalW)) - 8);
    drawAt(
        p, texts, Slot::GroupTitle, s.groupTitle.color, inner.left(), midY, row.groupTitle, titleWidth, card);
}

// Draws the marks of a bill row from `x`; gives where they end.
double drawMarks(QPainter &p, const BillRowData &row, const BillRowStyle &s, BillRowTextCache &texts,
    double x, double midY, const QColor &bg)
{
    if (!row.flagLabel.isEmpty() && !row.flagInThirdLine)
        x += drawChip(p, texts, x, midY, row.flagLabel, s.hint, withAlpha(s.hint, 0.15)) + 2;
    if (!row.dateText.isEmpty())
        x += drawAt(p, texts, Slot::Subtitle, s.smallBody, x, midY, row.dateText, -1, bg);
    if (!row.imageUrl.isEmpty()) {
        drawThumb(p, s, row.imageUrl, x, midY, 12);
        x += 12 + 2;
    }
    if (row.otherUser) {
        drawPeople(p, x, midY);
        x += 16 + 2;
    }
    return x;
}

// The second-line text: the remark, or in remark-first form the category
// title with its strike and not-synced mark.
void drawSecondText(QPainter &p, const BillRowData &row, const BillRowStyle &s, BillRowTextCache &texts,
    double x, double midY, int width, const QColor &bg)
{
    if (row.subtitle.isEmpty() || width <= 0)
        return;
    if (!row.subtitleIsTitle) {
        drawAt(p, texts, Slot::Subtitle, s.smallBody, x, midY, row.subtitle, width, bg);
        return;
    }
    const QString mark = row.notSynced ? S::bill_item_not_sync() : QString();
    const double markW = mark.isEmpty() ? 0 : textWidth(texts, Slot::Subtitle, mark) + kNotSyncedGap;
    const int titleW = std::max(0, width - int(std::ceil(markW)));
    const double w = drawAt(p, texts, Slot::Subtitle, s.smallBody, x, midY, row.subtitle, titleW, bg);
    if (row.subtitleStruck)
        strike(p, s.smallBody, x, midY, w);
    if (!mark.isEmpty())
        drawAt(p, texts, Slot::Subtitle, s.error, x + w + kNotSyncedGap, midY, mark,
            std::max(0, width - int(w + kNotSyncedGap)), bg);
}

// The width the second-line text takes whole, its not-synced mark with it.
double secondTextWidth(const BillRowData &row, BillRowTextCache &texts)
{
    if (row.subtitle.isEmpty())
        return 0;
    double w = textWidth(texts, Slot::Subtitle, row.subtitle);
    if (row.subtitleIsTitle && row.notSynced)
        w += kNotSyncedGap + std::ceil(textWidth(texts, Slot::Subtitle, S::bill_item_not_sync()));
    return w;
}

void drawThirdLine(QPainter &p, const BillRowData &row, const BillRowStyle &s, BillRowTextCache &texts,
    double x, double right, double midY)
{
    if (!row.bookName.isEmpty())
        x += drawChip(p, texts, x, midY, row.bookName, s.hint, QColor(), withAlpha(s.hint, 0.2)) + 4;
    if (!row.tags.isEmpty() && row.flagInThirdLine && !row.flagLabel.isEmpty())
        x += drawChip(p, texts, x, midY, row.flagLabel, s.hint, withAlpha(s.hint, 0.15)) + 4;
    for (const BillRowTag &tag : row.tags) {
        if (x >= right)
            break;
        const QColor c = tag.color.isValid() ? tag.color : s.secondary;
        x += drawChip(p, texts, x, midY, tag.name, c, withAlpha(c, 0.12)) + 4;
    }
}

void paintBill(
    QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &s, BillRowTextCache &texts)
{
    const CornerRadii radii = row.border ? *row.border
        : row.lastInGroup                ? CornerRadii { 0, 0, 8, 8 }
                                         : CornerRadii {};
    const QColor surface = row.background.value_or(s.background);
    drawSurface(p, texts, rect, surface, s.groupBackground, radii);

    const double width = rect.width();
    const int padV = paddingV(row, s) + (row.v2Style ? 2 : 0);
    const double line1 = rect.top() + padV + s.titleLine / 2.0;
    const double line2 = rect.top() + padV + s.titleLine + s.secondLine / 2.0;
    const bool marks = hasMarks(row);
    const bool second = marks || !row.moneyText2.isEmpty();
    const double line3 = rect.top() + padV + s.titleLine + (second ? s.secondLine : 0) + s.thirdLine / 2.0;
    const QColor typeColor = billRowMoneyColor(row.billType, s);

    // Left part; the text starts where the indented divider does.
    const double left = rect.left() + s.paddingH;
    double textLeft = left;
    switch (row.prefix) {
    case BillRowPrefix::Check: {
        const double at = rect.left() + (row.mainListBatch ? 16 : 32);
        drawCheck(p, s, row.checked, at, rect.top() + rect.height() / 2.0);
        textLeft = at + 16 + 12;
        break;
    }
    case BillRowPrefix::Icon:
        drawBadge(p, row, typeColor, rect.left() + 12, rect.top() + rect.height() / 2.0, s.iconSize);
        textLeft = rect.left() + (row.inV2Sheet ? 36 : 48);
        break;
    case BillRowPrefix::Dot:
        drawDot(p, typeColor, left, line1);
        textLeft = rect.left() + (row.inV2Sheet ? 26 : 38);
        break;
    case BillRowPrefix::Gap:
        textLeft = rect.left() + (row.inV2Sheet ? 26 : 38);
        break;
    }
    const double right = rect.right() + 1 - s.paddingH;

    // Money column.
    const bool twoMoney = !row.moneyText2.isEmpty();
    const int moneyMax = twoMoney && !marks ? int(std::clamp(width * 0.48, 120.0, 260.0))
                                            : int(std::clamp(width * 0.38, 96.0, 180.0));
    const QColor moneyColor = billRowMoneyColor(row.moneyType, s);
    const double moneyW
        = drawRight(p, texts, Slot::Money, moneyColor, right, line1, row.moneyText, moneyMax, surface);

    // Title with the not-synced mark after it.
    const int titleRoom = std::max(0, int(std::floor(right - moneyW - 12 - textLeft)));
    const bool markAfterTitle = row.notSynced && !row.subtitleIsTitle;
    const QString mark = markAfterTitle ? S::bill_item_not_sync() : QString();
    const double markW = mark.isEmpty() ? 0 : textWidth(texts, Slot::Subtitle, mark) + kNotSyncedGap;
    const int titleW = fitWidth(
        textWidth(texts, Slot::Title, row.title), right - moneyW - 12 - textLeft - std::ceil(markW));
    const QColor titleColor = row.titleDimmed ? s.smallBody : s.title.color;
    const double drawnTitle
        = drawAt(p, texts, Slot::Title, titleColor, textLeft, line1, row.title, titleW, surface);
    if (row.titleStruck)
        strike(p, s.strike, textLeft, line1, drawnTitle);
    if (!mark.isEmpty())
        drawAt(p, texts, Slot::Subtitle, s.error, textLeft + drawnTitle + kNotSyncedGap, line1, mark,
            std::max(0, titleRoom - int(drawnTitle + kNotSyncedGap)), surface);

    // Second row: marks and second-line text, the second money line at the right.
    if (second) {
        double x = drawMarks(p, row, s, texts, textLeft, line2, surface);
        const double room = right - x;
        const double subNatural = secondTextWidth(row, texts);
        if (twoMoney && !marks) {
            drawRight(p, texts, Slot::Caption, s.smallBody, right, line2, row.moneyText2, moneyMax, surface);
        } else if (twoMoney) {
            const double money2W = textWidth(texts, Slot::Caption, row.moneyText2);
            if (row.subtitle.isEmpty() || row.moneyText2.size() > 10) {
                // Both whole when they fit side by side; else the one that
                // fits in half the line keeps its width and the other takes
                // the rest; else half each.
                double subW = 0;
                if (!row.subtitle.isEmpty()) {
                    if (subNatural + 8 + money2W <= room || subNatural <= room / 2)
                        subW = subNatural;
                    else if (money2W <= room / 2)
                        subW = std::max(0.0, room - money2W - 8);
                    else
                        subW = room / 2;
                }
                const int subRoom = fitWidth(subNatural, subW);
                drawSecondText(p, row, s, texts, x, line2, subRoom, surface);
                const int moneyRoom = std::max(0, int(room - subRoom - (subRoom > 0 ? 8 : 0)));
                drawRight(
                    p, texts, Slot::Caption, s.smallBody, right, line2, row.moneyText2, moneyRoom, surface);
            } else {
                drawSecondText(p, row, s, texts, x, line2, fitWidth(subNatural, room - money2W - 8), surface);
                drawRight(
                    p, texts, Slot::Caption, s.smallBody, right, line2, row.moneyText2, int(room), surface);
            }
        } else {
            drawSecondText(p, row, s, texts, x, line2, fitWidth(subNatural, room), surface);
        }
    }
    if (hasThirdLine(row))
        drawThirdLine(p, row, s, texts, textLeft, right, line3);

    // Divider above the row.
    if (row.withDivider) {
        if (row.v2Style) {
            if (!row.firstInGroup) {
                const double indent = (row.inV2Sheet ? 36 : 48) - (row.showIcon ? 0 : 10);
                p.fillRect(QRectF(rect.left() + indent, rect.top(), width - indent, 0.5), s.divider);
            }
        } else {
            p.fillRect(QRectF(rect.left(), rect.top(), width, 0.5), s.divider);
        }
    }
}

void paintPlanRow(
    QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &s, BillRowTextCache &texts)
{
    p.fillRect(rect, s.background);
    const double left = rect.left() + s.paddingH;
    const double right = rect.right() + 1 - s.paddingH;
    const double line1 = rect.top() + s.paddingV + s.titleLine / 2.0;
    const double line2 = line1 + s.titleLine / 2.0 + s.secondLine / 2.0;
    const double line3 = line2 + s.secondLine / 2.0 + s.thirdLine / 2.0;
    const double mid = rect.top() + rect.height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(row.toCome ? s.secondary : s.hint);
    p.drawEllipse(QRectF(left, mid - 14, 28, 28));
    const QString number = QString::number(row.planNumber);
    drawAt(p, texts, Slot::Number, Qt::white, left + 14 - textWidth(texts, Slot::Number, number) / 2, mid,
        number);
    const double textLeft = left + 28 + 12;
    const QColor color = billRowMoneyColor(row.billType, s);
    const double moneyW = drawRight(p, texts, Slot::Money, color, right, line1, row.moneyText,
        int(std::clamp(rect.width() * 0.38, 96.0, 180.0)));
    const double account = drawRight(p, texts, Slot::Subtitle, s.smallBody, right, line2, row.moneyText2,
        int(std::clamp(rect.width() * 0.38, 96.0, 180.0)));
    drawAt(p, texts, Slot::Title, s.title.color, textLeft, line1, row.title,
        fitWidth(textWidth(texts, Slot::Title, row.title), right - moneyW - 12 - textLeft));
    double x = textLeft;
    if (!row.imageUrl.isEmpty()) {
        drawThumb(p, s, row.imageUrl, x, line2, 12);
        x += 14;
    }
    drawAt(p, texts, Slot::Subtitle, s.smallBody, x, line2, row.subtitle,
        fitWidth(textWidth(texts, Slot::Subtitle, row.subtitle), right - account - 8 - x));
    if (!row.tags.isEmpty()) {
        BillRowData tagsOnly;
        tagsOnly.tags = row.tags;
        drawThirdLine(p, tagsOnly, s, texts, textLeft, right, line3);
    }
    p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 0.5), s.divider);
}

void paintImportRow(
    QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &s, BillRowTextCache &texts)
{
    drawSurface(p, texts, rect, s.background, s.groupBackground, row.border.value_or(CornerRadii {}));
    const int pad = row.compact ? 8 : 12;
    const double left = rect.left() + s.paddingH;
    const double right = rect.right() + 1 - s.paddingH;
    const double line1 = rect.top() + pad + s.titleLine / 2.0;
    const double line2 = rect.top() + pad + s.titleLine + 12;
    const double line3 = line2 + 12 + s.thirdLine / 2.0;
    const QColor color = billRowMoneyColor(row.billType, s);
    drawDot(p, color, left, line1);
    const double textLeft = left + 5 + 12;
    const int moneyMax = int(std::clamp(rect.width() * 0.38, 96.0, 180.0));
    const double moneyW = drawRight(p, texts, Slot::Money, color, right, line1, row.moneyText, moneyMax);
    const double account
        = drawRight(p, texts, Slot::Subtitle, s.smallBody, right, line2, row.moneyText2, moneyMax);
    const double titleW = drawAt(p, texts, Slot::LargeTitle, s.title.color, textLeft, line1, row.title,
        fitWidth(textWidth(texts, Slot::LargeTitle, row.title), right - moneyW - 12 - textLeft));
    if (row.titleStruck)
        strike(p, s.title.color, textLeft, line1, titleW);
    double x = textLeft;
    if (!row.imageUrl.isEmpty()) {
        drawThumb(p, s, row.imageUrl, x, line2, 22);
        x += 24;
    }
    if (!row.flagLabel.isEmpty())
        x += drawChip(p, texts, x, line2, row.flagLabel, s.hint, withAlpha(s.hint, 0.15)) + 2;
    drawAt(p, texts, Slot::Subtitle, s.smallBody, x, line2, row.subtitle,
        fitWidth(textWidth(texts, Slot::Subtitle, row.subtitle), right - account - 8 - x));
    if (!row.tags.isEmpty()) {
        BillRowData tagsOnly;
        tagsOnly.tags = row.tags;
        drawThirdLine(p, tagsOnly, s, texts, textLeft, right, line3);
    }
    p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 0.5), s.divider);
}
} // namespace

void paintBillRow(QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &style,
    BillRowTextCache &texts)
{
    useStyle(texts, style);
    switch (row.isGroup ? BillRowForm::Group : row.form) {
    case BillRowForm::Empty:
        return;
    case BillRowForm::Group:
        paintGroup(p, rect, row, style, texts);
        return;
    case BillRowForm::InstallmentPlan:
        paintPlanRow(p, rect, row, style, texts);
        return;
    case BillRowForm::Import:
        paintImportRow(p, rect, row, style, texts);
        return;
    case BillRowForm::Bill:
        paintBill(p, rect, row, style, texts);
        return;
    }
}

void paintBillRow(QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &style)
{
    // Never freed: its fonts must outlive every painter, up to the end.
    static auto *shared = new BillRowTextCache();
    paintBillRow(p, rect, row, style, *shared);
}

const BillRowStyle &BillListDelegate::style() const
{
    const quint64 generation = ThemeState::instance().generation();
    if (generation != _styleGeneration) {
        _style = billRowStyle(currentTheme());
        _styleGeneration = generation;
    }
    return _style;
}

QSize BillListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant data = index.data(BillListModel::RowRole);
    const auto *row = data.metaType() == QMetaType::fromType<BillRowData>()
        ? static_cast<const BillRowData *>(data.constData())
        : nullptr;
    return { option.rect.width(), row ? billRowHeight(*row, style()) : 0 };
}

void BillListDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant data = index.data(BillListModel::RowRole);
    const auto *row = data.metaType() == QMetaType::fromType<BillRowData>()
        ? static_cast<const BillRowData *>(data.constData())
        : nullptr;
    if (!row)
        return;
    // Only the pen, the font and the hints change: put those back instead
    // of saving the whole painter state.
    const QPen pen = painter->pen();
    const QFont font = painter->font();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing);
    const BillRowStyle &s = style();
    // The first paint of a frame: the rows kept before it may give room to
    // the rows laid out ahead, those painted from here on may not.
    if (_prefetchOn && option.widget && !_frameScheduled)
        _rows.beginFrame();
    if (!_rows.paint(*painter, option.rect, *row, s, _styleGeneration, _texts))
        paintBillRow(*painter, option.rect, *row, s, _texts);
    if (_focusMarked && (option.state & QStyle::State_HasFocus))
        paintFocusRing(*painter, QRectF(option.rect).adjusted(2, 1, -2, -1), FocusRingStyle {},
            themeColor(ColorRole::FocusRingV2), themeColor(ColorRole::FocusRingInnerV2));
    painter->setRenderHints(hints, true);
    painter->setRenderHints(~hints, false);
    painter->setFont(font);
    painter->setPen(pen);
    schedulePrefetch(index, option);
}

void BillListDelegate::schedulePrefetch(const QModelIndex &index, const QStyleOptionViewItem &option) const
{
    if (!_prefetchOn || !option.widget)
        return;
    // The rows of one frame, in the model the view paints from (a proxy or
    // the list's own; a view that wraps it hands over its rows).
    auto *model = const_cast<QAbstractItemModel *>(index.model());
    if (_frameModel != model || _frameWidth != option.rect.width()) {
        _frameModel = model;
        _frameWidth = option.rect.width();
        _frameFirst = _frameLast = index.row();
        _frameTop = option.rect.top();
        _frameBottom = option.rect.bottom() + 1;
    } else {
        _frameFirst = std::min(_frameFirst, index.row());
        _frameLast = std::max(_frameLast, index.row());
        _frameTop = std::min(_frameTop, option.rect.top());
        _frameBottom = std::max(_frameBottom, option.rect.bottom() + 1);
    }
    _frameDpr = option.widget->devicePixelRatioF();
    if (_frameScheduled)
        return;
    _frameScheduled = true;
    // A zero timer runs once the paint events of this frame are through.
    QTimer::singleShot(0, const_cast<BillListDelegate *>(this), [this] {
        _frameScheduled = false;
        const QAbstractItemModel *m = _frameModel;
        if (!m)
            return;
        const int rows = m->rowCount();
        // A repaint of the same screen has its neighbours laid out already.
        const std::array<int, 4> around { _frameFirst, _frameLast, rows, _frameWidth };
        if (around == _prefetchedAround)
            return;
        _prefetchedAround = around;
        _prefetchModel = _frameModel;
        _prefetchWidth = _frameWidth;
        _prefetchDpr = _frameDpr;
        _prefetchRows.clear();
        _prefetchNext = 0;
        // A screen of rows below (where a list is read) and one above, by
        // their heights: rows of another height than those shown fill the
        // next screen with more or fewer of them.
        constexpr int kMaxRowsEachWay = 256;
        const int screen = _frameBottom - _frameTop;
        const BillRowStyle &s = style();
        auto heightOf = [&](int r) {
            const QVariant data = m->index(r, 0).data(BillListModel::RowRole);
            return data.metaType() == QMetaType::fromType<BillRowData>()
                ? billRowHeight(*static_cast<const BillRowData *>(data.constData()), s)
                : 0;
        };
        for (int r = _frameLast + 1, h = 0; r < rows && h < screen && r <= _frameLast + kMaxRowsEachWay;
             ++r) {
            _prefetchRows.push_back(r);
            h += heightOf(r);
        }
        for (int r = _frameFirst - 1, h = 0; r >= 0 && h < screen && r >= _frameFirst - kMaxRowsEachWay;
             --r) {
            _prefetchRows.push_back(r);
            h += heightOf(r);
        }
        _frameModel = nullptr;
        prefetchStep();
    });
}

namespace {
bool insertOnce(QSet<size_t> &set, size_t key)
{
    const qsizetype before = set.size();
    set.insert(key);
    return set.size() != before;
}
} // namespace

void BillListDelegate::prefetchStep() const
{
    constexpr int kRowsPerStep = 6; // a slice short enough not to delay input
    constexpr qsizetype kMaxRemembered = 8192;
    const QAbstractItemModel *m = _prefetchModel;
    if (!m) {
        _prefetchRows.clear();
        return;
    }
    const BillRowStyle &s = style();
    for (int done = 0; done < kRowsPerStep && _prefetchNext < int(_prefetchRows.size()); ++_prefetchNext) {
        const QVariant data = m->index(_prefetchRows[size_t(_prefetchNext)], 0).data(BillListModel::RowRole);
        if (data.metaType() != QMetaType::fromType<BillRowData>())
            continue;
        const auto &row = *static_cast<const BillRowData *>(data.constData());
        const int height = billRowHeight(row, s);
        if (height <= 0 || _prefetchWidth <= 0)
            continue;
        // Where rows on screen are kept as images, the row's image is made
        // now, so its first paint is a copy.
        if (const auto &target = _rows.lastTarget(); target && target->dpr == _prefetchDpr) {
            const int renders = _rows.renderCount();
            if (_rows.prepare(QSize(_prefetchWidth, height), row, s, _styleGeneration, *target, _texts)) {
                done += _rows.renderCount() != renders ? 1 : 0;
                continue;
            }
        }
        // A scrolling list moves its neighbours by a row or two a frame:
        // only the rows not laid out before cost anything.
        if (_prefetched.size() > kMaxRemembered)
            _prefetched.clear();
        if (!insertOnce(
                _prefetched, qHashMulti(0, qHash(row), _prefetchWidth, _prefetchDpr, _styleGeneration)))
            continue;
        // Painted where nobody sees it: what stays is the laid-out texts
        // and the decoded icons.
        const QSize pixels(
            int(std::ceil(_prefetchWidth * _prefetchDpr)), int(std::ceil(height * _prefetchDpr)));
        if (_prefetchTarget.width() < pixels.width() || _prefetchTarget.height() < pixels.height())
            _prefetchTarget
                = QImage(pixels.expandedTo(_prefetchTarget.size()), QImage::Format_ARGB32_Premultiplied);
        _prefetchTarget.setDevicePixelRatio(_prefetchDpr);
        QPainter p(&_prefetchTarget);
        p.setRenderHint(QPainter::Antialiasing);
        paintBillRow(p, QRect(0, 0, _prefetchWidth, height), row, s, _texts);
        ++done;
    }
    if (_prefetchNext >= int(_prefetchRows.size())) {
        _prefetchRows.clear();
        _prefetchModel = nullptr;
        return;
    }
    QTimer::singleShot(0, const_cast<BillListDelegate *>(this), [this] { prefetchStep(); });
}

void paintBillRowCheck(QPainter &p, bool checked, double x, double midY)
{
    drawCheck(p, billRowStyle(currentTheme()), checked, x, midY);
}
