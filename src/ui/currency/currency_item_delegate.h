#pragma once

#include "ui/currency/currency_list_model.h"
#include "ui/theme/app_theme.h"

#include <QStyledItemDelegate>

class QPainter;

// Sizes and colours of currency rows, resolved against one theme.
struct CurrencyRowStyle {
    int height = 64;
    int paddingH = 16;
    QSize logo { 30, 20 }; // 3:2
    double logoRadius = 0;
    bool logoAlways = false; // a row without a logo shows the stand-in box too
    int gap = 12;
    int switchWidth = 51;
    QColor background;
    QColor focus;
    QColor divider;
    QColor logoBackground;
    TextStyle name;
    TextStyle code;
    TextStyle price;
    TextStyle unit;
};
CurrencyRowStyle currencyRowStyle(const AppTheme &theme);

// "≈7.123400" and "1.0 USD/CNY".
QString currencyPriceText(double price);
QString currencyUnitText(const QString &symbol, const QString &baseCode);
// "USD($)".
QString currencyCodeText(const QString &symbol, const QString &sign);
// What a screen reader says of the row.
QString currencyRowSpokenText(const CurrencyRowData &row);

// Paints one row (the rows of both pickers and of the management page); a
// test runs it on an image.
void paintCurrencyRow(
    QPainter &p, const QRect &rect, const CurrencyRowData &row, const CurrencyRowStyle &style, bool focused);
// Where the switch of a management row sits.
QRect currencyRowSwitchRect(const QRect &rect, const CurrencyRowStyle &style);

class CurrencyItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
