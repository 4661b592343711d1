#pragma once

#include "ui/billlist/bill_list_model.h"
#include "ui/billlist/bill_row_data.h"
#include "ui/billlist/bill_row_image_cache.h"
#include "ui/billlist/glyph_tile_cache.h"
#include "ui/theme/app_theme.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPointer>
#include <QRawFont>
#include <QSet>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QPainter;

// A text laid out in a row's font: what it shows (elided, where it was cut
// short) and its size, as a static text of it has them. Copies share it.
class BillRowText {
public:
    const QString &text() const;
    QSizeF size() const;

private:
    friend class BillRowTextCache;
    struct Data;
    std::shared_ptr<Data> d;
};

// The texts of list rows, shaped once and drawn from their glyphs after
// that. Entries are keyed by the text and the width it was fitted to, so a
// changed row or a resized view simply asks for new ones; new fonts (a new
// text style) start the cache again, a change of colours does not.
class BillRowTextCache {
public:
    enum Slot {
        GroupTitle,
        GroupTotal,
        Title,
        Subtitle,
        Money,
        Label,
        Caption,
        Number,
        LargeTitle,
        SlotCount
    };

    // The fonts of each slot; texts laid out in other fonts are dropped.
    void setStyles(const std::array<TextStyle, SlotCount> &styles);
    const QFont &font(Slot slot) const { return _fonts[slot]; }

    // `text` in the slot's font, elided at the right to `maxWidth` when it
    // is wider (a negative width never elides).
    BillRowText text(Slot slot, const QString &text, int maxWidth = -1);

    // An amount (digits, separators and signs) placed glyph by glyph from
    // the font's advances, the places shaping gives them, so a new amount
    // costs no layout. None when the text holds anything else or is wider
    // than `maxWidth`; `run` is drawn with its baseline at `ascent` below
    // the top of a box of `size`, as the laid-out text would be.
    struct Glyphs {
        QGlyphRun run;
        QSizeF size;
        double ascent = 0;
    };
    std::optional<Glyphs> amount(Slot slot, const QString &text, int maxWidth = -1);
    // On by default; off draws amounts laid out like every other text.
    void setAmountGlyphs(bool on) { _amountGlyphs = on; }

    // Draws `st`, laid out in `slot`, with its top left at `topLeft` in
    // `pen`, where the painter's device shows `background` all around it
    // (invalid: not known). A text drawn a second time on the same
    // background, colour and sub-pixel place comes from a kept image of its
    // pixels: blending glyphs costs far more than copying them. Pixels come
    // out as the painter would draw them; where a copy could differ (a
    // translucent background, a rotated or fractional transform, a device
    // that is not an image) the text is drawn.
    void draw(QPainter &p, Slot slot, const BillRowText &st, const QPointF &topLeft, const QColor &pen,
        const QColor &background);
    // The same where the colour under the text is known only from the
    // target: the one the target shows under the middle of the text box.
    // The kept pixels are copied only where the target shows that colour
    // under all of them (a label on a chip), else the text is drawn.
    void drawOverTarget(
        QPainter &p, Slot slot, const BillRowText &st, const QPointF &topLeft, const QColor &pen);
    // `outside` over `rect`, and `fill` over it from `top` down with round
    // `radii`. Rasterising the corners on every row cost as much as the
    // rest of a header: where a copy equals a paint, the surface comes from
    // a kept image of it (rows share a few shapes and colours).
    // `rect` filled with round corners of `radius` in `fill` (of any
    // opacity), as drawRoundedRect draws it with no pen. Its blended pixels
    // are kept per size, colour and fraction of a pixel, and blended again
    // from the image, by the same rule, onto whatever the target shows.
    void drawRoundedFill(QPainter &p, const QRectF &rect, double radius, const QColor &fill);
    int roundedFillCopyCount() const { return _fillCopies; }
    void drawSurface(QPainter &p, const QRect &rect, int top, const QColor &fill, const QColor &outside,
        const CornerRadii &radii);
    // Draws an amount's glyphs (see amount()) with the run's origin at
    // `position`, as drawGlyphRun does, with the same kept pixels as draw().
    void drawGlyphs(
        QPainter &p, const Glyphs &g, const QPointF &position, const QColor &pen, const QColor &background);
    // On by default; off paints every text and surface.
    void setPixelCopies(bool on) { _inkOn = on; }
    // On by default: a text drawn the first time is put together from kept
    // glyph images where that is exact (see GlyphTileCache); off blends it.
    void setGlyphCopies(bool on) { _tilesOn = on; }

    void clear()
    {
        _texts.clear();
        clearInk();
    }
    int size() const { return int(_texts.size()); }
    // How many texts were laid out since the last clear.
    int layoutCount() const { return _layouts; }
    // How many texts were drawn from kept images, and made into them, ever;
    // how many surfaces were copies.
    int inkCopyCount() const { return _inkCopies; }
    int inkRenderCount() const { return _inkRenders; }
    int surfaceCopyCount() const { return _surfaceCopies; }
    // How many texts were put together from glyph images, ever.
    int glyphCopyCount() const { return _glyphCopies; }
    const GlyphTileCache &glyphTiles() const { return _tiles; }

private:
    struct Key {
        QString text;
        int slot;
        int width;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.text, k.slot, k.width); }
    // `fitTo`: the room the text is asked to fit, where it is known.
    BillRowText insert(Key key, const QString &shown, int fitTo = -1);
    QString elide(Slot slot, const BillRowText &full, int maxWidth);
    std::array<std::optional<std::pair<QString, qint64>>, SlotCount> _ellipses {};

    std::array<TextStyle, SlotCount> _styles {};
    std::array<QFont, SlotCount> _fonts {};
    bool _hasStyles = false;
    QHash<Key, BillRowText> _texts;
    int _layouts = 0;
    // Per slot: the font's glyphs of amount characters (index and advance),
    // and the height and ascent of its laid-out line.
    struct AmountFont {
        bool ready = false;
        QRawFont raw;
        double height = 0;
        double ascent = 0;
        QHash<char16_t, std::pair<quint32, double>> glyphs;
    };
    std::array<AmountFont, SlotCount> _amountFonts {};
    bool _amountGlyphs = true;

    // Texts as painted, keyed by everything their pixels depend on.
    struct InkKey {
        QString text;
        int slot;
        QRgb pen;
        QRgb background;
        int fx, fy; // the place's fraction of a device pixel, in 1/64 (all the engine keeps)
        qreal scale;
        int format;
        int hints;
        bool operator==(const InkKey &) const = default;
    };
    friend size_t qHash(const InkKey &k, size_t seed)
    {
        return qHashMulti(seed, k.text, k.slot, k.pen, k.background, k.fx, k.fy, k.scale, k.format, k.hints);
    }
    struct Ink {
        QImage image; // null: the text leaves no mark
        QPoint offset; // of its top left from the place's whole device pixel
    };
    void clearInk();
    void drawText(QPainter &p, Slot slot, const BillRowText &st, const QPointF &topLeft, const QColor &pen,
        const QColor &background, bool checkUnder);
    QHash<InkKey, Ink>::const_iterator storeInk(InkKey key, QImage image, QPoint offset);
    // The glyphs drawn from glyph images: false where their pixels could
    // differ from the painted ones (nothing is drawn then).
    bool drawFromTiles(QPainter &p, const QTransform &t, const std::vector<GlyphTileCache::Placed> &glyphs,
        const QColor &pen, const QColor &background, QImage::Format format);
    GlyphTileCache _tiles;
    bool _tilesOn = true;
    int _glyphCopies = 0;
    std::vector<GlyphTileCache::Placed> _placed;
    QHash<InkKey, Ink> _ink;
    QSet<size_t> _inkSeen; // texts drawn once: a second draw keeps them
    qsizetype _inkBytes = 0;
    QImage _inkScratch;
    bool _inkOn = true;
    int _inkCopies = 0;
    int _inkRenders = 0;

    struct SurfaceKey {
        QSize size; // device pixels
        int top;
        CornerRadii radii;
        QRgb fill, outside;
        qreal scale;
        int format, hints;
        bool operator==(const SurfaceKey &) const = default;
    };
    friend size_t qHash(const SurfaceKey &k, size_t seed)
    {
        return qHashMulti(seed, k.size.width(), k.size.height(), k.top, k.radii.topLeft, k.radii.topRight,
            k.radii.bottomLeft, k.radii.bottomRight, k.fill, k.outside, k.scale, k.format, k.hints);
    }
    QHash<SurfaceKey, QImage> _surfaces;

    struct FillKey {
        qint64 x128, y128, w128, h128; // the fraction of the place and the size, in 1/128 device pixel
        double radius;
        QRgb fill;
        qreal scale;
        int format, hints;
        bool operator==(const FillKey &) const = default;
    };
    friend size_t qHash(const FillKey &k, size_t seed)
    {
        return qHashMulti(seed, k.x128, k.y128, k.w128, k.h128, k.radius, k.fill, k.scale, k.format, k.hints);
    }
    struct Fill {
        QImage image; // premultiplied, transparent where the shape does not reach
    };
    QHash<FillKey, Fill> _fills;
    int _fillCopies = 0;
    int _surfaceCopies = 0;
};

// Sizes and colours of bill rows, resolved against one theme.
struct BillRowStyle {
    int groupHeight = 40; // the strip, under its top margin
    int billHeight = 64; // a bill row of two lines with type dots
    int paddingH = 16;
    int paddingV = 12; // 10 with category icons
    int iconSize = 28;
    int titleLine = 22;
    int secondLine = 18;
    int thirdLine = 20;
    QColor background; // the theme's card colour
    QColor groupBackground; // around rounded corners and above headers
    QColor groupCard;
    QColor groupCardV2;
    QColor divider;
    QColor hint;
    QColor error;
    QColor smallBody;
    QColor bodyText;
    QColor secondary;
    QColor strike; // the line through a reimbursed title
    TextStyle groupTitle;
    TextStyle groupTotal;
    TextStyle title;
    TextStyle subtitle;
    TextStyle money;
    TextStyle label;
    TextStyle caption;
    TextStyle number;
    TextStyle largeTitle;
    bool dark = false;
};
BillRowStyle billRowStyle(const AppTheme &theme);
// The round check box of a batch row, 16 across, its left edge at `x`.
void paintBillRowCheck(QPainter &p, bool checked, double x, double midY);

// The colour of a bill's amount, its type dot and icon: the light form of
// the bill colour, with the user's money-colour switch.
QColor billRowMoneyColor(int billType, const BillRowStyle &style);

// The height a row takes in that style (0 for an empty one).
int billRowHeight(const BillRowData &row, const BillRowStyle &style);

// Paints one row from what the model says of it; a test runs it on an image.
// Texts come laid out from `texts`, the round icon from the icon cache, so a
// row painted again shapes and decodes nothing.
void paintBillRow(QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &style,
    BillRowTextCache &texts);
// The same with a text cache shared by every caller.
void paintBillRow(QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &style);

// Draws the rows of a BillListModel (or a proxy over one) from their roles:
// group headers and bills, with icons from the icon cache.
class BillListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Made for a view (its parent), the view's rows speak as bill rows and
    // offer their actions to assistive tools.
    explicit BillListDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    const BillRowTextCache &textCache() const { return _texts; }
    const BillRowImageCache &rowImages() const { return _rows; }
    // 0 keeps no row images: every paint paints.
    void setRowImageBudget(qsizetype bytes) { _rows = BillRowImageCache(bytes); }
    // The view's current row gets the kit's focus ring while the view has
    // the focus (a list moved by keys says so; a click's focus does not).
    void setFocusMarked(bool marked) { _focusMarked = marked; }
    bool focusMarked() const { return _focusMarked; }

    // After a paint, while the event loop has nothing else to do, the texts
    // and icons of the rows a screen below and above the shown ones are laid
    // out, a few rows at a time, so their first paint shapes nothing; where
    // the view's rows are kept as images (see BillRowImageCache) their
    // images are made then, and their first paint is a copy. On by default.
    void setPrefetch(bool on) { _prefetchOn = on; }
    // True while rows wait to be laid out.
    bool prefetchPending() const { return _frameScheduled || !_prefetchRows.empty(); }

private:
    void schedulePrefetch(const QModelIndex &index, const QStyleOptionViewItem &option) const;
    void prefetchStep() const;

    // The style of the theme on screen, made again only when it changes.
    const BillRowStyle &style() const;

    mutable BillRowStyle _style;
    mutable quint64 _styleGeneration = 0;
    mutable BillRowTextCache _texts;
    mutable BillRowImageCache _rows;
    bool _focusMarked = false;
    bool _prefetchOn = true;
    // The rows painted since the last prefetch was planned.
    mutable QPointer<QAbstractItemModel> _frameModel;
    mutable int _frameFirst = 0;
    mutable int _frameLast = 0;
    mutable int _frameTop = 0; // of the rows painted, in the view
    mutable int _frameBottom = 0;
    mutable int _frameWidth = 0;
    mutable qreal _frameDpr = 1;
    mutable bool _frameScheduled = false;
    // The rows being laid out.
    mutable QPointer<QAbstractItemModel> _prefetchModel;
    mutable int _prefetchWidth = 0;
    mutable qreal _prefetchDpr = 1;
    mutable int _prefetchNext = 0; // the next row to lay out, of _prefetchRows
    mutable std::vector<int> _prefetchRows;
    mutable QImage _prefetchTarget;
    mutable std::array<int, 4> _prefetchedAround { -1, -1, -1, -1 }; // first, last, rows, width
    mutable QSet<size_t> _prefetched; // rows laid out, with their width and style
};
