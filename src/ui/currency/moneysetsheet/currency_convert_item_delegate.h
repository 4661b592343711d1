#pragma once

#include "currency/currency_price_map.h"
#include "ui/theme/app_theme.h"

#include <QStyledItemDelegate>

class QPainter;

// What one line of the conversion details shows.
struct CurrencyConvertRowData {
    QString code;
    QString total; // the total with the currency's sign
    QString detail; // "total * price ≈ base amount"
    bool unlisted = false; // the price is the last one known
};

// The texts of one currency's line: its total, the price with all its
// significant digits, and the base amount cut to cents.
CurrencyConvertRowData currencyConvertRow(const QString &code, double total, const CurrencyPriceMap &prices);

void paintCurrencyConvertRow(QPainter &p, const QRect &rect, const CurrencyConvertRowData &row);

// Paints the rows of the conversion details from RowRole.
class CurrencyConvertItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Roles { RowRole = Qt::UserRole + 1 };
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

Q_DECLARE_METATYPE(CurrencyConvertRowData)
