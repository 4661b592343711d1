#include "ui/currency/moneysetsheet/currency_convert_item_delegate.h"

#include "common/json/json.h"
#include "common/money/decimal.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "utils/date_utils.h"

#include <QPainter>

CurrencyConvertRowData currencyConvertRow(const QString &code, double total, const CurrencyPriceMap &prices)
{
    const double price = CurrencyConvertor::getCurrencyPrice(&prices, code);
    const double base = Decimal::multiple(total, price);
    CurrencyConvertRowData row;
    row.code = code;
    row.total = formatMoney(total, -1, CurrencyHelper::getCurrencySign(code));
    row.detail = formatMoney(total, -1, CurrencyHelper::getCurrencySign(code)) + QStringLiteral(" * ")
        + doubleToText(price) + QStringLiteral(" ≈ ")
        + formatMoney(base, -1, CurrencyHelper::getBaseCurrencySign());
    row.unlisted = prices.isUnlisted(code);
    return row;
}

void paintCurrencyConvertRow(QPainter &p, const QRect &rect, const CurrencyConvertRowData &row)
{
    const AppTheme &t = currentTheme();
    const TextStyle code { 15, 700, primaryTextColorV2(t) };
    const TextStyle total { 15, 500, primaryTextColorV2(t) };
    const TextStyle detail { 12, 400, tertiaryTextColorV2(t) };
    const QRect box = rect.adjusted(16, 8, -16, -8);
    p.save();
    p.fillRect(rect, cardBgColorV2(t));
    p.setFont(code.font());
    p.setPen(code.color);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, row.code);
    const int half = box.height() / 2;
    p.setFont(total.font());
    p.setPen(total.color);
    p.drawText(QRect(box.left(), box.top(), box.width(), half), Qt::AlignRight | Qt::AlignBottom, row.total);
    p.setFont(detail.font());
    p.setPen(row.unlisted ? themeColor(ColorRole::Error) : detail.color);
    const QString line
        = row.unlisted ? row.detail + QStringLiteral("  ") + S::currency_rate_not_listed() : row.detail;
    p.drawText(
        QRect(box.left(), box.top() + half + 2, box.width(), half - 2), Qt::AlignRight | Qt::AlignTop, line);
    p.setPen(QPen(softDividerColorV2(t), 0.5));
    p.drawLine(QPointF(rect.left(), rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));
    p.restore();
}

QSize CurrencyConvertItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return { option.rect.width(), 64 };
}

void CurrencyConvertItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    paintCurrencyConvertRow(*painter, option.rect, index.data(RowRole).value<CurrencyConvertRowData>());
}
