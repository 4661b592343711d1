#pragma once

#include "ui/billlist/bill_row_data.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSize>
#include <QString>

#include <list>
#include <optional>

class BillRowTextCache;
struct BillRowStyle;
class QFont;

// Whether text painted on a window comes out as it does on an image (a
// platform may give windows subpixel glyphs). Asked once per process.
bool billRowWindowTextMatchesImages(const QFont &font);

// Bill rows as they were painted, kept for the next paint of the same row:
// a scrolling list repaints every row on screen each frame, and a repaint
// of rows on screen paints them all again; from here each of those is one
// copy of the row's pixels.
//
// A row is kept only where the copy is the same as a paint: an opaque target
// (the backing stores' RGB32 and premultiplied ARGB32), a painter that maps
// the row onto whole device pixels, an opaque row surface and every image of
// the row at hand. Entries are keyed by what the row shows, its size, the
// device pixel ratio, and the colours read outside the row; a new theme
// starts the cache again. The least recently painted rows go first once the
// images pass their budget.
class BillRowImageCache {
public:
    static constexpr qsizetype kDefaultBudget = 16 * 1024 * 1024;
    explicit BillRowImageCache(qsizetype byteBudget = kDefaultBudget)
        : _budget(byteBudget)
    {
    }

    // Paints `row` into `rect` from its kept image, or makes that image
    // first when the row is likely to be painted again (it was painted
    // before). False when the row has to be painted directly. `generation`
    // is the theme generation `style` was made in.
    bool paint(QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &style,
        quint64 generation, BillRowTextCache &texts);

    // What a kept row is made for: the target's format and pixel ratio and
    // the painter's hints, as a paint that kept or could have kept a row saw
    // them last (none before such a paint).
    struct Target {
        QImage::Format format = QImage::Format_Invalid;
        qreal dpr = 1;
        QPainter::RenderHints hints;
    };
    const std::optional<Target> &lastTarget() const { return _target; }
    // Makes the kept image of `row`, `size` wide and high, for `target`
    // before its first paint, so that paint is a copy. Room is made only
    // from rows not painted since the last `beginFrame`: the rows on screen
    // stay. False when the row cannot be kept or there is no room for it;
    // true when it is kept (made now or before).
    bool prepare(const QSize &size, const BillRowData &row, const BillRowStyle &style, quint64 generation,
        const Target &target, BillRowTextCache &texts);
    // A new frame: what was painted before it may make room for `prepare`.
    void beginFrame() { ++_frame; }

    void clear();
    int size() const { return int(_entries.size()); }
    qsizetype bytes() const { return _bytes; }
    // How many row images were made, ever.
    int renderCount() const { return _renders; }
    // How many paints were copies of kept images, ever.
    int copyCount() const { return _copies; }

private:
    struct Key {
        size_t rowHash;
        QSize size; // device pixels
        qreal dpr;
        QImage::Format format;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed)
    {
        return qHashMulti(seed, k.rowHash, k.size.width(), k.size.height(), k.dpr, int(k.format));
    }
    // What a row looks like besides its data: colours and texts read at
    // paint time from the settings and the text catalogue.
    struct Outside {
        QRgb typeColor;
        QRgb moneyColor;
        QString notSyncedMark;
        bool operator==(const Outside &) const = default;
    };
    struct Entry {
        Key key;
        BillRowData row;
        Outside outside;
        QImage image;
        quint64 frame = 0; // the frame it was last painted or made in
    };
    using Lru = std::list<Entry>;

    void evictTo(qsizetype bytes);
    // Evicts rows of earlier frames until `bytes` more fit; false when
    // that would take a row of this frame.
    bool makeRoom(qsizetype bytes);
    void startGeneration(quint64 generation);
    static Outside outsideOf(const BillRowData &row, const BillRowStyle &style);
    // The kept entry of `key` showing `row` as it looks now, or none.
    Entry *find(const Key &key, const BillRowData &row, const Outside &outside);
    // `row` painted at `pixels` for `target`; `complete` is false while one
    // of its icons is still being downloaded (not to be kept: it shows later).
    QImage render(const QSize &pixels, const Target &target, const QSize &rowSize, const BillRowData &row,
        const BillRowStyle &style, BillRowTextCache &texts, bool &complete);
    void store(const Key &key, const BillRowData &row, const Outside &outside, QImage img);

    qsizetype _budget;
    qsizetype _bytes = 0;
    quint64 _generation = 0;
    Lru _lru; // most recent first
    QHash<Key, Lru::iterator> _entries;
    // Rows painted whole once and not kept: a second paint keeps them.
    QSet<size_t> _seen;
    QImage _spare; // an evicted image, reused with its paint engine
    int _renders = 0;
    int _copies = 0;
    quint64 _frame = 0;
    std::optional<Target> _target;
};
