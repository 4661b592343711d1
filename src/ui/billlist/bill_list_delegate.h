#pragma once

#include "ui/billlist/bill_list_model.h"
#include "ui/theme/app_theme.h"

#include <QStyledItemDelegate>

class QPainter;

// Sizes and colours of bill rows, resolved against one theme.
struct BillRowStyle {
    int groupHeight = 36;
    int billHeight = 60;
    int paddingH = 16;
    int iconSize = 36;
    int iconGap = 12;
    QColor background;
    QColor groupBackground;
    QColor iconBackground;
    QColor iconForeground;
    QColor divider;
    TextStyle groupTitle;
    TextStyle groupTotal;
    TextStyle title;
    TextStyle subtitle;
    TextStyle money;
    bool dark = false;
};
BillRowStyle billRowStyle(const AppTheme &theme);

// The colour of a bill's amount in that style's theme.
QColor billRowMoneyColor(int billType, const BillRowStyle &style);

// Paints one row from what the model says of it; a test runs it on an image.
void paintBillRow(QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &style);

// Draws the rows of a BillListModel (or a proxy over one) from their roles:
// group headers and bills, with icons from the icon cache.
class BillListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
