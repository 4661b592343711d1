/*
 * Lays out and paints month sections of thumbnails in a single widget, with no child widget per
 * picture. setSections() takes in the data, and relayout() turns it into a list of rectangles,
 * each pointing back into the sections by index. Painting and hit testing both read that list, so
 * a tap lands on what was drawn. Painting also drives the downloads: a thumbnail missing from the
 * cache is requested when its cell is painted, and the cache's ready signal brings a repaint that
 * finds it.
 */
#include "ui/gallery/bill_image_gallery_view.h"

#include "core/image/image_format.h"
#include "core/image/network_image_cache.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "utils/date_utils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const AppTheme &galleryDark()
{
    static const AppTheme dark = AppTheme::build(true);
    return dark;
}

} // namespace

BillImageGalleryView::BillImageGalleryView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bill_image_gallery_grid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The signal's arguments are not looked at: any arriving picture repaints the view, and
    // paintEvent() asks the cache again for each cell it draws.
    connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this] { update(); });
}

void BillImageGalleryView::setSections(
    QList<BillImageMonthSection> sections, const QSet<QString> &collapsed, bool loading, bool finished)
{
    // _placed still indexes the old sections until relayout() runs, so nothing may read it between
    // these two steps.
    _sections = std::move(sections);
    _collapsed = collapsed;
    _loading = loading;
    _finished = finished;
    relayout();
    // Folding or loading changes the height, and this makes the surrounding scroll area ask for it
    // again.
    updateGeometry();
    update();
}

// The side of a square cell after two outer gaps and three between columns. At width 400 that is
// (400 - 8 - 12) / 4 = 95. The lower bound of 1 keeps a very narrow view from getting empty or
// negative cells.
int BillImageGalleryView::cellSize(int width) const
{
    return std::max(1, (width - kGap * 2 - kGap * (kColumns - 1)) / kColumns);
}

void BillImageGalleryView::relayout()
{
    _placed.clear();
    // Before the first layout the width may be 0; 400 stands in, as it does in sizeHint().
    const int w = width() > 0 ? width() : 400;
    const int cell = cellSize(w);
    int y = 0;
    for (int s = 0; s < _sections.size(); ++s) {
        // The header is placed even for a folded section, so that it can be tapped open again.
        _placed << Placed { QRect(0, y, w, kHeaderHeight), s, -1 };
        y += kHeaderHeight;
        if (_collapsed.contains(_sections[s].key))
            continue;
        const int n = int(_sections[s].items.size());
        for (int i = 0; i < n; ++i) {
            const int r = i / kColumns, c = i % kColumns;
            // With cells of 95, item 5 falls in row 1, column 1: x is 4 + 99 = 103, and y is 99
            // below the first row.
            _placed << Placed { QRect(kGap + c * (cell + kGap), y + r * (cell + kGap), cell, cell), s, i };
        }
        // Rounds up to whole rows: 5 items give (5 + 3) / 4 = 2 rows, so y moves on by 2 * 99 =
        // 198.
        y += ((n + kColumns - 1) / kColumns) * (cell + kGap);
    }
    // The footer takes 72 - 24 = 48 pixels while loading or while more may come, otherwise none.
    // The 24 left over is added below as a bottom margin in both cases.
    _footer = QRect(0, y, w, _loading || !_finished ? kFooterHeight - 24 : 0);
    _height = y + _footer.height() + 24;
}

// Repeats the arithmetic of relayout() for a width that is not in force yet, so the two must be
// changed together. One open section of 5 items at width 400, with nothing more to load, gives 51
// + 198 + 24 = 273.
int BillImageGalleryView::heightForWidth(int width) const
{
    const int cell = cellSize(width);
    int y = 0;
    for (const BillImageMonthSection &s : _sections) {
        y += kHeaderHeight;
        if (!_collapsed.contains(s.key))
            y += ((int(s.items.size()) + kColumns - 1) / kColumns) * (cell + kGap);
    }
    return y + (_loading || !_finished ? kFooterHeight - 24 : 0) + 24;
}

QSize BillImageGalleryView::sizeHint() const
{
    return { 400, heightForWidth(width() > 0 ? width() : 400) };
}

void BillImageGalleryView::resizeEvent(QResizeEvent *)
{
    relayout();
}

// The pointer leads into _sections and holds only until the next setSections(). Gaps and headers
// give null.
const BillImageItem *BillImageGalleryView::itemAt(QPoint p) const
{
    for (const Placed &pl : _placed)
        if (pl.item >= 0 && pl.rect.contains(p))
            return &_sections[pl.section].items[pl.item];
    return nullptr;
}

std::optional<QString> BillImageGalleryView::sectionAt(QPoint p) const
{
    // The key is returned as a copy, so it outlives a change of the sections.
    for (const Placed &pl : _placed)
        if (pl.item < 0 && pl.rect.contains(p))
            return _sections[pl.section].key;
    return std::nullopt;
}

bool BillImageGalleryView::loadMoreAt(QPoint p) const
{
    return !_loading && !_finished && _footer.contains(p);
}

// Items in a folded section are not placed, so they give an empty rectangle, just as an unknown
// key does.
QRect BillImageGalleryView::itemRect(const QString &key) const
{
    for (const Placed &pl : _placed)
        if (pl.item >= 0 && _sections[pl.section].items[pl.item].key == key)
            return pl.rect;
    return {};
}

void BillImageGalleryView::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (const BillImageItem *item = itemAt(p)) {
        if (onOpenItem)
            onOpenItem(*item);
    } else if (const auto key = sectionAt(p)) {
        // The gallery page answers this by calling setSections(), which replaces _sections during
        // the call; key is a copy and stays valid.
        if (onToggleSection)
            onToggleSection(*key);
    } else if (loadMoreAt(p) && onLoadMore) {
        onLoadMore();
    }
}

void BillImageGalleryView::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppTheme &dark = galleryDark();
    QFont header = currentTheme().font(TextRole::BodyLarge);
    header.setPixelSize(15);
    header.setWeight(QFont::DemiBold);
    QFont badge = currentTheme().font(TextRole::BodySmall);
    badge.setPixelSize(12);
    badge.setWeight(QFont::Medium);
    NetworkImageCache &cache = NetworkImageCache::instance();
    for (const Placed &pl : _placed) {
        // Cells outside the area to repaint are skipped, and their pictures are not requested
        // either, so thumbnails load as they scroll into view.
        if (!pl.rect.intersects(e->rect()))
            continue;
        const BillImageMonthSection &s = _sections[pl.section];
        if (pl.item < 0) {
            p.setFont(header);
            p.setPen(dark.color(ColorRole::ImageGalleryMutedV2));
            // The 40 pixels on the right keep the title clear of the chevron.
            const QRect text = pl.rect.adjusted(16, 0, -40, 0);
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, s.title);
            // Chevron: right when folded, down when open.
            const QPointF c(pl.rect.right() - 24, pl.rect.center().y());
            p.setPen(QPen(dark.color(ColorRole::SecondaryTextV2), 1.6));
            if (_collapsed.contains(s.key)) {
                p.drawLine(c + QPointF(-3, -5), c + QPointF(2, 0));
                p.drawLine(c + QPointF(2, 0), c + QPointF(-3, 5));
            } else {
                p.drawLine(c + QPointF(-5, -2), c + QPointF(0, 3));
                p.drawLine(c + QPointF(0, 3), c + QPointF(5, -2));
            }
            continue;
        }
        const BillImageItem &item = s.items[pl.item];
        QPainterPath clip;
        clip.addRoundedRect(QRectF(pl.rect), 8, 8);
        p.save();
        p.setClipPath(clip);
        // The medium picture is preferred, then the large one. With neither, the url is empty and
        // the cell gets the mark.
        const QString url = item.mediumUrl.value_or(item.largeUrl.value_or(QString()));
        QColor holder = dark.color(ColorRole::Divider);
        holder.setAlphaF(0.3);
        p.fillRect(pl.rect, holder);
        bool drawn = false;
        if (!url.isEmpty() && NetworkImageCache::isFetchable(url)) {
            // Bytes that are cached but do not decode are not requested again; the cell keeps its
            // mark.
            if (const auto bytes = cache.cached(url)) {
                const QImage img = ImageFormat::decode(*bytes);
                if (!img.isNull()) {
                    // The picture is scaled to cover the cell and then cut around its middle. A
                    // 200 x 100 picture in a cell of 95 becomes 190 x 95, and the cut starts at x
                    // = (190 - 95) / 2 = 47.
                    const QImage scaled = img.scaled(
                        pl.rect.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                    p.drawImage(pl.rect, scaled,
                        QRect((scaled.width() - pl.rect.width()) / 2,
                            (scaled.height() - pl.rect.height()) / 2, pl.rect.width(), pl.rect.height()));
                    drawn = true;
                }
            } else {
                cache.request(url);
            }
        }
        // The mark also stands in while a picture is still on its way.
        if (!drawn) {
            // A broken-picture mark.
            p.setPen(QPen(dark.color(ColorRole::SecondaryTextV2), 1.5));
            const QRectF m(pl.rect.center().x() - 12, pl.rect.center().y() - 12, 24, 24);
            p.drawRoundedRect(m.adjusted(2, 4, -2, -4), 2, 2);
            p.drawLine(m.topLeft() + QPointF(6, 17), m.topLeft() + QPointF(11, 12));
            p.drawLine(m.topLeft() + QPointF(11, 12), m.topLeft() + QPointF(18, 17));
        }
        const QString amount
            = formatMoney(item.money, item.billType, CurrencyHelper::getCurrencySign(item.currencySymbol));
        p.setFont(badge);
        const QFontMetrics fm(badge);
        const int bw = fm.horizontalAdvance(amount) + 10, bh = fm.height() + 4;
        // The badge grows with its text and stays 4 pixels in from the lower right corner. The
        // clip is still set, so an amount wider than the cell is cut off at its edge.
        const QRect b(pl.rect.right() - 4 - bw, pl.rect.bottom() - 4 - bh, bw, bh);
        p.setPen(Qt::NoPen);
        p.setBrush(dark.color(ColorRole::ImageBadgeBgV2));
        p.drawRoundedRect(b, 4, 4);
        p.setPen(dark.color(ColorRole::ImageOverlayFgV2));
        p.drawText(b, Qt::AlignCenter, amount);
        // Drops the clip, which would otherwise hide the cells drawn after this one.
        p.restore();
    }
    if (_footer.height() > 0) {
        if (_loading) {
            paintActivityIndicator(
                p, QPointF(_footer.center()), 8, 0, dark.color(ColorRole::ImageOverlayFgV2));
        } else if (!_finished) {
            p.setFont(currentTheme().font(TextRole::BodyMedium));
            p.setPen(dark.color(ColorRole::ImageOverlayFgV2));
            p.drawText(_footer, Qt::AlignCenter, S::common_load_more());
        }
    }
}
