/*
 * Builds the texts of a currency row and paints the row, for the item delegate here and for
 * callers that paint without one. paintCurrencyRow works inwards from both edges: the logo moves
 * the left limit, then the switch and the rate move the right one, and the name gets the width
 * that remains. The order of those steps therefore matters. Styles are resolved from the current
 * theme at each delegate call, so none is kept that could go stale.
 */
#include "ui/currency/currency_item_delegate.h"

#include "common/money/decimal.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/switch_v2.h"
#include "ui/v2/styles/colors_v2.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

// Fills in colours and text styles only; the sizes keep the defaults of the struct, and a caller
// may change them on the returned copy before painting.
CurrencyRowStyle currencyRowStyle(const AppTheme &theme)
{
    CurrencyRowStyle s;
    s.background = cardBgColorV2(theme);
    s.focus = selectedItemSoftBgColorV2(theme);
    s.divider = softDividerColorV2(theme);
    s.logoBackground = subtleBgColorV2(theme);
    s.name = TextStyle { 15, 500, primaryTextColorV2(theme) };
    s.code = TextStyle { 12, 400, tertiaryTextColorV2(theme) };
    s.price = TextStyle { 15, 700, primaryTextColorV2(theme) };
    s.unit = TextStyle { 12, 400, tertiaryTextColorV2(theme) };
    return s;
}

QString currencyPriceText(double price)
{
    return QStringLiteral("≈") + toFixedText(price, 6);
}

QString currencyUnitText(const QString &symbol, const QString &baseCode)
{
    return QStringLiteral("1.0 ") + symbol + QLatin1Char('/') + baseCode;
}

QString currencyCodeText(const QString &symbol, const QString &sign)
{
    return symbol + QLatin1Char('(') + sign + QLatin1Char(')');
}

// With a rate this gives, for example, "Dollar USD($) ≈7.123400 1.0 USD/CNY"; without one it ends
// after the sign.
QString currencyRowSpokenText(const CurrencyRowData &row)
{
    QString text = row.name + QLatin1Char(' ') + currencyCodeText(row.symbol, row.sign);
    if (row.price)
        text += QLatin1Char(' ') + currencyPriceText(*row.price) + QLatin1Char(' ')
            + currencyUnitText(row.symbol, row.baseCode);
    return text;
}

QRect currencyRowSwitchRect(const QRect &rect, const CurrencyRowStyle &style)
{
    // The + 1 makes up for QRect::right() being the last pixel inside. In a row 400 wide at 0, 399
    // - 16 - 51 + 1 = 333, so the switch covers 333 to 383 and 16 pixels stay free.
    return QRect(
        rect.right() - style.paddingH - style.switchWidth + 1, rect.center().y() - 15, style.switchWidth, 31);
}

void paintCurrencyRow(
    QPainter &p, const QRect &rect, const CurrencyRowData &row, const CurrencyRowStyle &style, bool focused)
{
    p.fillRect(rect, focused ? style.focus : style.background);
    int x = rect.left() + style.paddingH;
    const QRect logo(x, rect.center().y() - style.logo.height() / 2, style.logo.width(), style.logo.height());
    // A row with neither a logo nor logoAlways skips this block, and its text starts at the
    // padding.
    if (!row.logo.isEmpty() || style.logoAlways) {
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // The icon is requested in device pixels, 60 × 40 for a 30 × 20 logo at a ratio of 2, and
        // drawn into the logical rectangle so that it stays sharp.
        const QImage image = row.logo.isEmpty()
            ? QImage()
            : IconPixmapCache::instance().icon(row.logo, (QSizeF(style.logo) * dpr).toSize());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(logo), style.logoRadius, style.logoRadius);
        if (!image.isNull()) {
            p.save();
            // Intersecting keeps a clip the caller has already set; replacing it could let the
            // logo paint outside that area.
            p.setClipPath(shape, Qt::IntersectClip);
            p.drawImage(logo, image);
            p.restore();
        } else {
            // An icon that gives no image still gets a box, so the text starts at the same place
            // as in rows with a logo.
            p.fillPath(shape, style.logoBackground);
        }
        x = logo.right() + 1 + style.gap;
    }

    int right = rect.right() - style.paddingH;
    if (row.selected) {
        const QRect sw = currencyRowSwitchRect(rect, style);
        paintSwitchV2(p, *row.selected, switchV2Style(true), sw);
        right = sw.left() - style.gap;
    }
    // In a 64 high row the upper line covers 8 to 31 and the lower one 34 to 55. Aligning the
    // first to its bottom and the second to its top keeps the pair together around the middle.
    const int half = rect.height() / 2;
    const QRect top(x, rect.top() + 8, right - x, half - 8);
    const QRect bottom(x, rect.top() + half + 2, right - x, half - 10);
    if (row.price) {
        const QString price = currencyPriceText(*row.price);
        const QString unit = currencyUnitText(row.symbol, row.baseCode);
        p.setFont(style.price.font());
        p.setPen(style.price.color);
        p.drawText(top, Qt::AlignRight | Qt::AlignBottom, price);
        p.setFont(style.unit.font());
        p.setPen(style.unit.color);
        p.drawText(bottom, Qt::AlignRight | Qt::AlignTop, unit);
        // The wider of the two right-hand lines sets the limit for both left-hand ones, so neither
        // name nor code is given space under the rate.
        const int used = std::max(QFontMetrics(style.price.font()).horizontalAdvance(price),
            QFontMetrics(style.unit.font()).horizontalAdvance(unit));
        right -= used + style.gap;
    }
    const QRect nameTop(x, top.top(), right - x, top.height());
    const QRect nameBottom(x, bottom.top(), right - x, bottom.height());
    p.setFont(style.name.font());
    p.setPen(style.name.color);
    p.drawText(nameTop, Qt::AlignLeft | Qt::AlignBottom,
        QFontMetrics(style.name.font()).elidedText(row.name, Qt::ElideRight, nameTop.width()));
    p.setFont(style.code.font());
    p.setPen(style.code.color);
    p.drawText(nameBottom, Qt::AlignLeft | Qt::AlignTop, currencyCodeText(row.symbol, row.sign));

    if (!row.last) {
        p.setPen(QPen(style.divider, 0.5));
        // Half a pixel past bottom() is the centre of the row's last pixel line, so the divider
        // stays inside this row.
        p.drawLine(QPointF(rect.left() + style.paddingH, rect.bottom() + 0.5),
            QPointF(rect.right() - style.paddingH, rect.bottom() + 0.5));
    }
}

QSize CurrencyItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return { option.rect.width(), currencyRowStyle(currentTheme()).height };
}

void CurrencyItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CurrencyRowData row = index.data(CurrencyListModel::RowRole).value<CurrencyRowData>();
    // Selection counts as focus here, so a selected row keeps its highlight when the view loses
    // keyboard focus.
    const bool focused = option.state & (QStyle::State_HasFocus | QStyle::State_Selected);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintCurrencyRow(*painter, option.rect, row, currencyRowStyle(currentTheme()), focused);
    painter->restore();
}
