#pragma once

#include "widgets/refresh_list_no_more_widget.h"

#include <QStyledItemDelegate>

#include <functional>

// Paints one kind of row: its height for a width, and the painting itself.
struct RowPainter {
    std::function<int(int index, int width)> height;
    std::function<void(QPainter &p, const QRect &rect, int index, const QStyleOptionViewItem &option)> paint;
};

struct SeparatorPainter {
    int height = 0;
    std::function<void(QPainter &p, const QRect &rect)> paint;
};

// Paints the rows of a RefreshListModel; the page gives the painters of its
// headers, items and empty state. A separator sits between any two
// neighbouring rows, drawn at the bottom of the upper one.
class RefreshListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSpinnerBox = 24;
    static constexpr int kSpinnerRadius = 10;
    static constexpr int kSpinnerSpace = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    RowPainter header;
    RowPainter item;
    RowPainter empty;
    SeparatorPainter separator;
    RefreshListNoMoreWidget noMore;
    // Rotation of the loading spinner, in degrees.
    int spinnerAngle = 0;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Announces that a row's height may have changed.
    void rowChanged(const QModelIndex &index) { emit sizeHintChanged(index); }

private:
    int contentHeight(const QModelIndex &index, int width) const;
    bool hasSeparatorBelow(const QModelIndex &index) const;
};
