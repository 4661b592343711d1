#include "ui/card/card_item_delegate.h"

#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPainterPath>

namespace card_item_delegate_detail {
constexpr double kPadH = 16;
constexpr double kPadV = 12;
constexpr double kThumb = 48;
constexpr double kHandleW = 56;

QFont numberFont()
{
    TextStyle s = currentTheme().text(TextRole::BodyLarge);
    s.size = 20;
    return s.font();
}
} // namespace card_item_delegate_detail

void CardListModel::setCards(std::vector<Card> cards)
{
    beginResetModel();
    _cards = std::move(cards);
    endResetModel();
}

bool CardListModel::moveCard(int from, int to)
{
    const int n = int(_cards.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return false;
    beginResetModel();
    Card moved = _cards[size_t(from)];
    _cards.erase(_cards.begin() + from);
    _cards.insert(_cards.begin() + to, moved);
    endResetModel();
    return true;
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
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
    look.withHandle = withHandle;
    return look;
}

double cardRowHeight(const CardRowLook &look)
{
    namespace d = card_item_delegate_detail;
    const AppTheme &theme = currentTheme();
    double h = 2 * d::kPadV;
    if (!look.bank.isEmpty())
        h += QFontMetricsF(theme.text(TextRole::TitleSmall).font()).height();
    h += QFontMetricsF(theme.text(TextRole::BodySmall).font()).height() + 8;
    h += QFontMetricsF(d::numberFont()).height();
    if (look.imageCount > 0)
        h += 8 + d::kThumb;
    return h;
}

QRectF cardThumbRect(const QRectF &rect, const CardRowLook &look, int i)
{
    namespace d = card_item_delegate_detail;
    const double right = rect.right() - (look.withHandle ? d::kHandleW : d::kPadH);
    const double perRow = std::max(1.0, std::floor((right - rect.left() - d::kPadH + 8) / (d::kThumb + 8)));
    const int col = i % int(perRow);
    const int line = i / int(perRow);
    const double top = rect.bottom() - d::kPadV - d::kThumb;
    return QRectF(
        rect.left() + d::kPadH + col * (d::kThumb + 8), top + line * (d::kThumb + 8), d::kThumb, d::kThumb);
}

QRectF cardHandleRect(const QRectF &rect)
{
    namespace d = card_item_delegate_detail;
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
    for (int i = 0; i < look.imageCount; ++i) {
        // Thumbnails load with the image viewer; the row shows their places.
        const QRectF box = cardThumbRect(rect, look, i);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::SubtleBgV2));
        p.drawRoundedRect(box.adjusted(0, 0, -2, 0), 8, 8);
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

void CardItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const CardListModel *>(index.model());
    const CardRowLook look = cardRowLook(model->cardAt(index.row()), _withHandle);
    QRectF rect = option.rect;
    rect.setBottom(rect.bottom() - kGap);
    paintCardRow(*p, rect, look, currentTheme());
}

QSize CardItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = static_cast<const CardListModel *>(index.model());
    return QSize(
        200, int(std::ceil(cardRowHeight(cardRowLook(model->cardAt(index.row()), _withHandle)))) + kGap);
}
