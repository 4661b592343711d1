#include "ui/billlist/bill_list_delegate.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {
// Well past the rows of a few screens; past it the text cache starts again.
constexpr int kMaxTexts = 4096;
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
    _layouts = 0;
}

QStaticText BillRowTextCache::insert(Key key, const QString &shown)
{
    if (_texts.size() >= kMaxTexts)
        _texts.clear();
    QStaticText st(shown);
    st.setTextFormat(Qt::PlainText);
    st.prepare(QTransform(), _fonts[key.slot]);
    ++_layouts;
    _texts.insert(std::move(key), st);
    return st;
}

QStaticText BillRowTextCache::text(Slot slot, const QString &text, int maxWidth)
{
    // The text as it is: most texts fit and share this one entry whatever
    // width their row leaves them. Copies share the laid-out glyphs.
    Key whole { text, slot, -1 };
    auto it = _texts.constFind(whole);
    const QStaticText full = it != _texts.constEnd() ? *it : insert(whole, text);
    if (maxWidth < 0 || full.size().width() <= maxWidth)
        return full;
    Key fitted { text, slot, maxWidth };
    if (auto e = _texts.constFind(fitted); e != _texts.constEnd())
        return *e;
    const QString elided = QFontMetricsF(_fonts[slot]).elidedText(text, Qt::ElideRight, maxWidth);
    return insert(std::move(fitted), elided);
}

BillRowStyle billRowStyle(const AppTheme &theme)
{
    BillRowStyle s;
    s.dark = theme.isDark();
    s.background = cardBgColorV2(theme);
    s.groupBackground = pageBgColorV2(theme);
    s.iconBackground = subtleBgColorV2(theme);
    s.iconForeground = secondaryTextColorV2(theme);
    s.divider = softDividerColorV2(theme);
    s.groupTitle = TextStyle { 13, 400, secondaryTextColorV2(theme) };
    s.groupTotal = TextStyle { 13, 400, tertiaryTextColorV2(theme) };
    s.title = TextStyle { 15, 400, primaryTextColorV2(theme) };
    s.subtitle = TextStyle { 12, 400, tertiaryTextColorV2(theme) };
    s.money = TextStyle { 15, 700, primaryTextColorV2(theme) };
    return s;
}

QColor billRowMoneyColor(int billType, const BillRowStyle &style)
{
    return getBillColor(billType, style.dark);
}

namespace {
using Slot = BillRowTextCache::Slot;

void useStyle(BillRowTextCache &texts, const BillRowStyle &s)
{
    texts.setStyles({ s.groupTitle, s.groupTotal, s.title, s.subtitle, s.money });
}

void draw(
    QPainter &p, BillRowTextCache &texts, Slot slot, const QColor &color, QPointF at, const QStaticText &text)
{
    p.setFont(texts.font(slot));
    p.setPen(color);
    p.drawStaticText(at, text);
}
} // namespace

void paintBillRow(QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &style,
    BillRowTextCache &texts)
{
    useStyle(texts, style);
    const QRect inner = rect.adjusted(style.paddingH, 0, -style.paddingH, 0);
    const double midY = rect.top() + rect.height() / 2.0;
    if (row.isGroup) {
        p.fillRect(rect, style.groupBackground);
        const QStaticText total = texts.text(Slot::GroupTotal, row.groupTotal);
        const QSizeF totalSize = total.size();
        draw(p, texts, Slot::GroupTotal, style.groupTotal.color,
            { inner.right() + 1 - totalSize.width(), midY - totalSize.height() / 2 }, total);
        const int titleWidth = std::max(0, inner.width() - int(std::ceil(totalSize.width())) - 8);
        const QStaticText title = texts.text(Slot::GroupTitle, row.groupTitle, titleWidth);
        draw(p, texts, Slot::GroupTitle, style.groupTitle.color,
            { double(inner.left()), midY - title.size().height() / 2 }, title);
        return;
    }
    p.fillRect(rect, style.background);
    // The round category icon, made once per icon, letter and colours.
    const QPoint iconAt(inner.left(), rect.top() + (rect.height() - style.iconSize) / 2);
    IconPixmapCache::Badge badge;
    badge.path = row.iconPath;
    badge.letter = row.placeholder;
    badge.size = style.iconSize;
    badge.background = style.iconBackground;
    badge.foreground = style.iconForeground;
    badge.dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.drawImage(iconAt, IconPixmapCache::instance().badge(badge));

    const int textLeft = iconAt.x() + style.iconSize + style.iconGap;
    const QStaticText money = texts.text(Slot::Money, row.moneyText);
    const QSizeF moneySize = money.size();
    const double moneyLeft = inner.right() + 1 - moneySize.width();
    draw(p, texts, Slot::Money, billRowMoneyColor(row.billType, style),
        { moneyLeft, midY - moneySize.height() / 2 }, money);

    const int textWidth = std::max(0, int(std::floor(moneyLeft)) - 8 - textLeft);
    const bool twoLines = !row.subtitle.isEmpty();
    const QStaticText title = texts.text(Slot::Title, row.title, textWidth);
    // With a subtitle the title sits on the line above the middle.
    const double titleY = twoLines ? midY - title.size().height() : midY - title.size().height() / 2;
    draw(p, texts, Slot::Title, style.title.color, { double(textLeft), titleY }, title);
    if (twoLines) {
        const QStaticText sub = texts.text(Slot::Subtitle, row.subtitle, textWidth);
        draw(p, texts, Slot::Subtitle, style.subtitle.color, { double(textLeft), midY + 2 }, sub);
    }
    if (!row.lastInGroup)
        p.fillRect(QRectF(textLeft, rect.bottom() + 0.5, inner.right() + 1 - textLeft, 0.5), style.divider);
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
    const BillRowStyle &s = style();
    const bool group = index.data(BillListModel::IsGroupRole).toBool();
    return { option.rect.width(), group ? s.groupHeight : s.billHeight };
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
    paintBillRow(*painter, option.rect, *row, style(), _texts);
    painter->setRenderHints(hints, true);
    painter->setRenderHints(~hints, false);
    painter->setFont(font);
    painter->setPen(pen);
}
