/*
 * Lays out and paints the rows of a card list. cardRowLook() flattens a card into plain strings,
 * which both the height calculation and the painter take, so the two must agree on fonts, gaps and
 * thumbnail lines. Thumbnails are fetched lazily: painting asks for a picture, a missing one is
 * requested, and the cache's ready signal repaints the view so that the next paint finds the
 * bytes.
 */
#include "ui/card/card_item_delegate.h"

#include "common/records/bill.h"
#include "core/image/image_format.h"
#include "core/image/network_image_cache.h"
#include "ui/theme/theme_state.h"

#include <QAbstractItemView>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace card_item_delegate_detail {
constexpr double kPadH = 16;
constexpr double kPadV = 12;
constexpr double kThumb = 48;
constexpr double kHandleW = 56;

// Used for both measuring and painting the number; separate fonts would let the row height and the
// drawn text disagree.
QFont numberFont()
{
    TextStyle s = currentTheme().text(TextRole::BodyLarge);
    s.size = 20;
    return s.font();
}

// Decoded thumbnails by address and pixel size; a picture that cannot be
// read is kept as a null image so it is not decoded again on every paint.
QHash<QString, QImage> &thumbnails()
{
    // One cache serves every caller and has no lock, so it must stay on one thread.
    static QHash<QString, QImage> cache;
    return cache;
}
constexpr int kMaxThumbnails = 200;
} // namespace card_item_delegate_detail

QImage cardThumbnail(const QString &url, QSize pixelSize)
{
    if (url.isEmpty() || pixelSize.isEmpty())
        return {};
    auto &cache = card_item_delegate_detail::thumbnails();
    // The size is part of the key because the same picture is cropped differently for each pixel
    // size.
    const QString key
        = url + u'@' + QString::number(pixelSize.width()) + u'x' + QString::number(pixelSize.height());
    // A hit may be a null image, which marks a picture that failed to decode.
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    NetworkImageCache &net = NetworkImageCache::instance();
    const std::optional<QByteArray> bytes = net.cached(url);
    if (!bytes) {
        if (NetworkImageCache::isFetchable(url))
            net.request(url);
        // Nothing is cached here, so a later paint looks for the bytes again.
        return {};
    }
    QImage thumb;
    const QImage img = ImageFormat::decode(*bytes);
    if (!img.isNull()) {
        // Scales until the picture covers the target, then cuts the centre out. A 400x300 picture
        // for a 92x96 target becomes 128x96, and the copy starts at x = 18.
        const QImage scaled = img.scaled(pixelSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        thumb = scaled.copy((scaled.width() - pixelSize.width()) / 2,
            (scaled.height() - pixelSize.height()) / 2, pixelSize.width(), pixelSize.height());
    }
    // The whole cache is dropped once it holds 200 entries, which bounds memory without tracking
    // use; visible thumbnails are decoded again on their next paint.
    if (cache.size() >= card_item_delegate_detail::kMaxThumbnails)
        cache.clear();
    cache.insert(key, thumb);
    return thumb;
}

void CardListModel::setCards(std::vector<Card> cards)
{
    beginResetModel();
    _cards = std::move(cards);
    endResetModel();
}

// Here `to` is the card's index in the finished list: moving 0 to 2 in A, B, C, D gives B, C, A,
// D. Returns false and leaves the model untouched when an index is out of range or both are equal.
bool CardListModel::moveCard(int from, int to)
{
    const int n = int(_cards.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return false;
    beginResetModel();
    Card moved = _cards[size_t(from)];
    _cards.erase(_cards.begin() + from);
    // After the erase the list has n - 1 cards, so the largest allowed `to` inserts at the end.
    _cards.insert(_cards.begin() + to, moved);
    endResetModel();
    return true;
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The delegate reads the card itself, so this joined text serves other readers of the model,
    // such as assistive tools.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const CardRowLook look = cardRowLook(cardAt(index.row()), false);
        return QStringList { look.bank, look.info, look.number }.join(QStringLiteral("，"));
    }
    return {};
}

CardRowLook cardRowLook(const Card &card, bool withHandle)
{
    CardRowLook look;
    look.bank = card.bank.value_or(QString());
    look.info = QStringList { Card::getCardName(card.type), card.owner.value_or(QString()),
        card.remark.value_or(QString()) }
                    .join(u' ');
    look.number = card.cardno.value_or(QString());
    look.imageCount = card.images ? int(card.images->size()) : 0;
    // A key without a small image still adds an empty address, which keeps thumbUrls in step with
    // imageCount.
    for (const QString &key : card.images.value_or(QStringList()))
        look.thumbUrls << Bill::parseSmallImage(key).value_or(QString());
    look.withHandle = withHandle;
    return look;
}

namespace card_item_delegate_detail {

// Each thumbnail takes 48 plus a gap of 8, and the last needs no gap, hence the added 8. At width
// 420 without a handle, inner is 388 and 396 / 56 gives 7; with the handle it is 348 and gives 6.
// The minimum of 1 protects the divisions by this result on very narrow rows.
int thumbsPerLine(double width, const CardRowLook &look)
{
    const double inner = width - kPadH - (look.withHandle ? kHandleW : kPadH);
    return std::max(1, int(std::floor((inner + 8) / (kThumb + 8))));
}

int thumbLines(double width, const CardRowLook &look)
{
    if (look.imageCount <= 0)
        return 0;
    const int perLine = thumbsPerLine(width, look);
    // Rounds up: 8 pictures at 7 per line need 2 lines.
    return (look.imageCount + perLine - 1) / perLine;
}

} // namespace card_item_delegate_detail

// Must add up the same pieces that paintCardRow() draws, including leaving out an empty bank line.
double cardRowHeight(const CardRowLook &look, double width)
{
    namespace d = card_item_delegate_detail;
    const AppTheme &theme = currentTheme();
    double h = 2 * d::kPadV;
    if (!look.bank.isEmpty())
        h += QFontMetricsF(theme.text(TextRole::TitleSmall).font()).height();
    h += QFontMetricsF(theme.text(TextRole::BodySmall).font()).height() + 8;
    h += QFontMetricsF(d::numberFont()).height();
    // Every line of thumbnails gets its room, so a card with many photos
    // never draws into the next one.
    const int lines = d::thumbLines(width, look);
    // Each line brings the gap of 8 above it, so two lines add 112.
    if (lines > 0)
        h += lines * (8 + d::kThumb);
    return h;
}

// Thumbnails are placed from the bottom of the row upwards, independent of the text height. With
// the bottom at 200 and two lines, the first starts at 84 and the second at 140, ending 12 above
// the edge.
QRectF cardThumbRect(const QRectF &rect, const CardRowLook &look, int i)
{
    namespace d = card_item_delegate_detail;
    const int perLine = d::thumbsPerLine(rect.width(), look);
    const int lines = d::thumbLines(rect.width(), look);
    const int col = i % perLine;
    const int line = i / perLine;
    const double top = rect.bottom() - d::kPadV - lines * d::kThumb - (lines - 1) * 8;
    return QRectF(
        rect.left() + d::kPadH + col * (d::kThumb + 8), top + line * (d::kThumb + 8), d::kThumb, d::kThumb);
}

QRectF cardHandleRect(const QRectF &rect)
{
    namespace d = card_item_delegate_detail;
    // This strip is as wide as the space that the text and the thumbnails leave free on the right
    // when there is a handle.
    return QRectF(rect.right() - d::kHandleW, rect.top(), d::kHandleW, rect.height());
}

void paintCardRow(QPainter &p, const QRectF &rect, const CardRowLook &look, const AppTheme &theme)
{
    namespace d = card_item_delegate_detail;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bg;
    bg.addRoundedRect(rect, 12, 12);
    p.fillPath(bg, theme.color(ColorRole::CardBgV2));
    const double right = rect.right() - (look.withHandle ? d::kHandleW : d::kPadH);
    const double w = right - rect.left() - d::kPadH;
    double y = rect.top() + d::kPadV;
    // Draws one elided line and moves y down by its font height; eliding keeps long text from
    // needing a second line that the row height does not include.
    const auto line = [&](const QString &text, const QFont &font, const QColor &color) {
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRectF(rect.left() + d::kPadH, y, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(text, Qt::ElideRight, w));
        y += fm.height();
    };
    if (!look.bank.isEmpty())
        line(look.bank, theme.text(TextRole::TitleSmall).font(), theme.color(ColorRole::PrimaryTextV2));
    line(look.info, theme.text(TextRole::BodySmall).font(), theme.color(ColorRole::SecondaryTextV2));
    y += 8;
    line(look.number, d::numberFont(), theme.color(ColorRole::PrimaryTextV2));
    // Thumbnails are made in device pixels to stay sharp: the 46x48 box at a ratio of 2 asks for
    // 92x96.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    for (int i = 0; i < look.imageCount; ++i) {
        const QRectF box = cardThumbRect(rect, look, i);
        const QRectF shown = box.adjusted(0, 0, -2, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::SubtleBgV2));
        p.drawRoundedRect(shown, 8, 8);
        const QImage thumb = cardThumbnail(look.thumbUrls.value(i), (shown.size() * dpr).toSize());
        if (!thumb.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(shown, 8, 8);
            p.save();
            // Intersecting keeps whatever clip the painter already had, and the inner save and
            // restore confine the rounded clip to this thumbnail.
            p.setClipPath(clip, Qt::IntersectClip);
            p.drawImage(shown, thumb);
            p.restore();
            continue;
        }
        // Still on its way, or unreadable: the picture's place.
        p.setPen(QPen(theme.color(ColorRole::Hint), 1.5));
        const QRectF glyph = box.adjusted(14, 16, -16, -16);
        p.drawRoundedRect(glyph, 2, 2);
        p.drawLine(glyph.bottomLeft() + QPointF(2, -3), glyph.center() + QPointF(0, 2));
        p.drawLine(glyph.center() + QPointF(0, 2), glyph.bottomRight() + QPointF(-2, -4));
    }
    if (look.withHandle) {
        // Three bars: the drag handle.
        const QRectF h = cardHandleRect(rect);
        p.setPen(QPen(theme.color(ColorRole::Hint), 2, Qt::SolidLine, Qt::RoundCap));
        for (int i = -1; i <= 1; ++i) {
            const double yy = h.center().y() + i * 6;
            p.drawLine(QPointF(h.center().x() - 8, yy), QPointF(h.center().x() + 8, yy));
        }
    }
    p.restore();
}

CardItemDelegate::CardItemDelegate(bool withHandle, QObject *parent)
    : QStyledItemDelegate(parent)
    , _withHandle(withHandle)
{
    // A downloaded thumbnail shows as soon as it arrives.
    connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this](const QString &) {
        // The address is ignored and the whole viewport repaints. Without an item view as parent,
        // nothing is refreshed.
        if (auto *view = qobject_cast<QAbstractItemView *>(this->parent()))
            view->viewport()->update();
    });
}

void CardItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the view must use a CardListModel directly; a proxy model in
    // between would break it.
    const auto *model = static_cast<const CardListModel *>(index.model());
    const CardRowLook look = cardRowLook(model->cardAt(index.row()), _withHandle);
    QRectF rect = option.rect;
    // Takes off the gap that sizeHint() added, leaving it empty below the card.
    rect.setBottom(rect.bottom() - kGap);
    paintCardRow(*p, rect, look, currentTheme());
}

QSize CardItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = static_cast<const CardListModel *>(index.model());
    const auto *view = qobject_cast<const QAbstractItemView *>(parent());
    // The height depends on how many thumbnails fit across, so it is measured at the viewport's
    // width, or at 420 when the parent is not a view.
    const double width = view ? view->viewport()->width() : 420;
    const CardRowLook look = cardRowLook(model->cardAt(index.row()), _withHandle);
    // Rounding up keeps a fractional font height from cutting into the row.
    return QSize(200, int(std::ceil(cardRowHeight(look, width))) + kGap);
}
