/*
 * Keeps finished images of bill rows and answers later paints of the same row with a pixel copy.
 * paint checks that a copy would equal a direct paint, looks the row up with find, and on a miss
 * waits for a second paint before render and store keep it; prepare makes the image ahead of time.
 * _lru owns the entries and _entries points into it, so both change together with _bytes in store,
 * evictTo and clear. startGeneration has to run before a lookup, since find compares only two of
 * the style's colours.
 */
#include "ui/billlist/bill_row_image_cache.h"

#include "generated/l10n/s/bill.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/billlist/bill_list_delegate.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>
#include <QWidget>

#include <cmath>
#include <optional>

namespace bill_row_images {
// Past this many rows painted once the set of them starts again.
constexpr qsizetype kMaxSeenRows = 4096;

// Allows for rounding in scaled sizes: a height of 44 at a ratio of 1.25 is 55 and passes, while
// 45 gives 56.25 and does not.
bool onWholePixels(double v)
{
    return std::abs(v - std::round(v)) < 1e-6;
}

bool opaque(const QColor &c)
{
    // A default QColor reports alpha 255 although it is invalid, so validity is tested as well.
    return c.isValid() && c.alpha() == 255;
}

// Whether everything the row paints covers its rect in opaque colours, so
// its pixels do not depend on what was under it.
bool paintsOpaque(const BillRowData &row, const BillRowStyle &s)
{
    switch (row.isGroup ? BillRowForm::Group : row.form) {
    case BillRowForm::Empty:
        return false;
    case BillRowForm::Group:
        return opaque(s.groupBackground) && opaque(row.groupV2 ? s.groupCardV2 : s.groupCard);
    case BillRowForm::InstallmentPlan:
        return opaque(s.background);
    case BillRowForm::Import:
        return opaque(s.background) && (!row.border || opaque(s.groupBackground));
    case BillRowForm::Bill:
        break;
    }
    // A rounded row lets the group background show at its corners, so that colour has to be opaque
    // too.
    const bool rounded = row.border || row.lastInGroup;
    return opaque(row.background.value_or(s.background)) && (!rounded || opaque(s.groupBackground));
}

// Draws a few glyphs of `font` on `p`'s device.
void drawProbe(QPainter &p, const QFont &font)
{
    p.fillRect(QRect(0, 0, 64, 24), Qt::white);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(2.3, 18), QStringLiteral("Ag\u56FD1"));
}

class ProbeWidget : public QWidget {
public:
    explicit ProbeWidget(QFont font)
        : _font(std::move(font))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(64, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        drawProbe(p, _font);
    }

private:
    QFont _font;
};

// Whether text painted on a window comes out as it does on an image. A
// platform may give windows glyphs of another kind (subpixel ones on an LCD
// setup) than images; a row image would then differ from the row painted on
// the window, so rows on windows are not kept.
bool windowTextMatchesImages(const QFont &font)
{
    static std::optional<bool> same;
    if (same)
        return *same;
    QImage onImage(64, 24, QImage::Format_RGB32);
    {
        QPainter p(&onImage);
        drawProbe(p, font);
    }
    QImage onWindow(64, 24, QImage::Format_RGB32);
    onWindow.fill(Qt::black);
    ProbeWidget probe(font);
    probe.render(&onWindow, QPoint(), QRegion(), QWidget::RenderFlags());
    same = onImage == onWindow;
    return *same;
}
} // namespace bill_row_images

bool billRowWindowTextMatchesImages(const QFont &font)
{
    return bill_row_images::windowTextMatchesImages(font);
}

void BillRowImageCache::clear()
{
    _lru.clear();
    _entries.clear();
    _seen.clear();
    _bytes = 0;
    _spare = QImage();
}

void BillRowImageCache::evictTo(qsizetype bytes)
{
    while (!_lru.empty() && _bytes > bytes) {
        Entry &last = _lru.back();
        // The size is taken off while the entry still holds its image, and the key is used before
        // pop_back frees it.
        _bytes -= last.image.sizeInBytes();
        _entries.remove(last.key);
        _spare = std::move(last.image);
        _lru.pop_back();
    }
}

bool BillRowImageCache::makeRoom(qsizetype bytes)
{
    while (!_lru.empty() && _bytes + bytes > _budget) {
        // Entries get the current frame as they move to the front, so if the last one is of this
        // frame the others are too. With a budget of 100, 90 used and 30 wanted, evicting a last
        // row of 20 leaves 70 and the new one just fits.
        if (_lru.back().frame == _frame)
            return false;
        evictTo(_bytes - _lru.back().image.sizeInBytes());
    }
    return _bytes + bytes <= _budget;
}

void BillRowImageCache::startGeneration(quint64 generation)
{
    if (generation != _generation) {
        clear();
        _generation = generation;
    }
}

BillRowImageCache::Outside BillRowImageCache::outsideOf(const BillRowData &row, const BillRowStyle &style)
{
    return { billRowMoneyColor(row.billType, style).rgba(), billRowMoneyColor(row.moneyType, style).rgba(),
        row.notSynced ? S::bill_item_not_sync() : QString() };
}

BillRowImageCache::Entry *BillRowImageCache::find(
    const Key &key, const BillRowData &row, const Outside &outside)
{
    auto it = _entries.constFind(key);
    if (it == _entries.constEnd())
        return nullptr;
    const Lru::iterator entry = *it;
    // The key holds a hash of only some row fields, so different rows can share it: ticking a row
    // changes checked but not the hash. The full comparison makes that a miss, and store then
    // replaces the old image.
    if (!(entry->row == row && entry->outside == outside))
        return nullptr;
    _lru.splice(_lru.begin(), _lru, entry);
    entry->frame = _frame;
    return &*entry;
}

QImage BillRowImageCache::render(const QSize &pixels, const Target &target, const QSize &rowSize,
    const BillRowData &row, const BillRowStyle &style, BillRowTextCache &texts, bool &complete)
{
    QImage img;
    // A reused image still has the pixels of an evicted row, which is why callers admit only rows
    // that cover their whole rect.
    if (_spare.size() == pixels && _spare.format() == QImage::Format_RGB32)
        img = std::move(_spare);
    else
        img = QImage(pixels, QImage::Format_RGB32);
    _spare = QImage();
    // The ratio lets the row be painted in its logical size: 360 by 60 at 1.5 fills 540 by 90
    // pixels. It goes back to 1 afterwards so that blit draws one image pixel per device pixel.
    img.setDevicePixelRatio(target.dpr);
    const int pending = IconPixmapCache::instance().pendingCount();
    {
        QPainter ip(&img);
        ip.setRenderHints(target.hints, true);
        // Hints that a new painter has on by default are cleared as well, or text could differ
        // from a direct paint.
        ip.setRenderHints(~target.hints, false);
        paintBillRow(ip, QRect(QPoint(0, 0), rowSize), row, style, texts);
    }
    img.setDevicePixelRatio(1);
    ++_renders;
    complete = IconPixmapCache::instance().pendingCount() == pending;
    return img;
}

void BillRowImageCache::store(const Key &key, const BillRowData &row, const Outside &outside, QImage img)
{
    // An old entry under this key leaves the list and the byte count first, or its node would stay
    // with no key pointing to it.
    if (auto old = _entries.find(key); old != _entries.end()) {
        _bytes -= (*old)->image.sizeInBytes();
        _lru.erase(*old);
        _entries.erase(old);
    }
    const qsizetype bytes = img.sizeInBytes();
    _lru.push_front(Entry { key, row, outside, std::move(img), _frame });
    _entries.insert(key, _lru.begin());
    _bytes += bytes;
}

bool BillRowImageCache::prepare(const QSize &size, const BillRowData &row, const BillRowStyle &style,
    quint64 generation, const Target &target, BillRowTextCache &texts)
{
    using namespace bill_row_images;
    if (_budget <= 0 || size.isEmpty() || !paintsOpaque(row, style))
        return false;
    const double w = size.width() * target.dpr, h = size.height() * target.dpr;
    if (!onWholePixels(w) || !onWholePixels(h))
        return false;
    startGeneration(generation);
    const QSize pixels(qRound(w), qRound(h));
    const Key key { qHash(row), pixels, target.dpr, target.format };
    const Outside outside = outsideOf(row, style);
    if (find(key, row, outside))
        return true;
    const qsizetype bytes = qsizetype(pixels.width()) * pixels.height() * 4;
    // One row may take at most a quarter of the budget, 4 MiB of the default 16; testing this
    // first means an oversized row evicts nothing.
    if (bytes > _budget / 4 || !makeRoom(bytes))
        return false;
    bool complete = false;
    QImage img = render(pixels, target, size, row, style, texts, complete);
    if (!complete)
        return false;
    store(key, row, outside, std::move(img));
    return true;
}

bool BillRowImageCache::paint(QPainter &p, const QRect &rect, const BillRowData &row,
    const BillRowStyle &style, quint64 generation, BillRowTextCache &texts)
{
    if (_budget <= 0)
        return false;
    QPaintEngine *engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || rect.isEmpty())
        return false;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    const auto *targetImage = static_cast<const QImage *>(device);
    const QImage::Format format = targetImage->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (p.opacity() < 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // Only a scale and a shift, onto whole device pixels.
    const QTransform t = p.deviceTransform();
    // Rotation, shear, mirroring and unequal scales are turned away, which leaves m11 as the one
    // pixel ratio.
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0)
        return false;
    const qreal dpr = t.m11();
    const QRectF onDevice = t.mapRect(QRectF(rect));
    using namespace bill_row_images;
    if (!onWholePixels(onDevice.left()) || !onWholePixels(onDevice.top()) || !onWholePixels(onDevice.width())
        || !onWholePixels(onDevice.height()))
        return false;
    if (!paintsOpaque(row, style))
        return false;
    // A painter opened on a widget can have an image as its engine's device, so the checks above
    // do not tell a window from an image.
    if (p.device() && p.device()->devType() == QInternal::Widget
        && !windowTextMatchesImages(style.title.font()))
        return false;

    startGeneration(generation);
    const Target target { format, dpr, p.renderHints() };
    // Recorded once the checks on painter and row have passed, even if this row is not kept, so
    // prepare can be given a target that paint accepts.
    _target = target;
    const QSize pixels(qRound(onDevice.width()), qRound(onDevice.height()));
    const Key key { qHash(row), pixels, dpr, format };
    const Outside outside = outsideOf(row, style);
    const QPoint at(qRound(onDevice.left()), qRound(onDevice.top()));

    auto blit = [&](const QImage &img) {
        if (dpr == 1) {
            p.drawImage(rect.topLeft(), img);
            return;
        }
        // Drawn pixel for pixel: the painter's own scale is undone for it.
        const QTransform world = p.worldTransform();
        // The inverse of the full transform followed by the world part cancels what the painter
        // applies after it, leaving a plain shift to the device pixel in at.
        p.setWorldTransform(QTransform::fromTranslate(at.x(), at.y()) * t.inverted() * world);
        p.drawImage(QPoint(0, 0), img);
        p.setWorldTransform(world);
    };

    if (const Entry *entry = find(key, row, outside)) {
        blit(entry->image);
        ++_copies;
        return true;
    }

    // Kept on its second paint: a row painted once may never come again (a
    // page further down, a jump), and the list repaints every row on screen
    // each frame it scrolls, so a row that stays pays for one paint only.
    const size_t seenKey = qHashMulti(0, key.rowHash, pixels.width(), pixels.height());
    if (!_seen.contains(seenKey)) {
        if (_seen.size() >= bill_row_images::kMaxSeenRows)
            _seen.clear();
        _seen.insert(seenKey);
        return false;
    }
    // Forgotten here, so a row that is later evicted or not stored goes through a direct paint
    // before paint tries to keep it again.
    _seen.remove(seenKey);

    const qsizetype bytes = qsizetype(pixels.width()) * pixels.height() * 4;
    if (bytes > _budget / 4)
        return false;
    // Unlike makeRoom, this may evict rows of the current frame. Doing it before render also
    // leaves an image that render can reuse if the size matches.
    evictTo(_budget - bytes);
    bool complete = false;
    QImage img = render(pixels, target, rect.size(), row, style, texts, complete);
    blit(img);
    // An incomplete image has still been drawn, so the result is true, but keeping it would go on
    // showing the row without its icon.
    if (complete)
        store(key, row, outside, std::move(img));
    return true;
}
