#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

// The rows of a sheet's list: only a count and a spoken label per row; the
// sheet that owns the items paints them.
class ListSheetModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // A new list: the view starts again from the top.
    void setCount(int count);
    int count() const { return _count; }
    void setLabel(std::function<QString(int)> label) { _label = std::move(label); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    int _count = 0;
    std::function<QString(int)> _label;
};

// How one row is measured and painted.
struct ListSheetRowPainter {
    std::function<int(int index, int width)> height;
    std::function<void(QPainter &p, const QRect &rect, int index)> paint;
};

// Paints each row with the sheet's painter, then the pressed, hovered and
// focused states over it.
class ListSheetDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    ListSheetRowPainter row;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The list of a sheet. A click on a row, or Enter, Return or Space on the
// current row, taps it. Shrink-wrapped, it asks for the height of its rows.
class ListSheetView : public QListView {
    Q_OBJECT
public:
    explicit ListSheetView(QWidget *parent = nullptr);

    ListSheetModel *listModel() const { return _model; }
    ListSheetDelegate *listDelegate() const { return _delegate; }

    void setOnRowTapped(std::function<void(int)> onTap) { _onTap = std::move(onTap); }
    void setShrinkWrap(bool shrinkWrap);
    bool shrinkWrap() const { return _shrinkWrap; }
    // The rows' total height at `width`.
    int contentHeight(int width) const;
    // Sets the row count and lays the rows out again.
    void setRowCount(int count);
    // Tells the view that the rows' content changed (heights too).
    void rowsChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return _shrinkWrap; }
    // The current row is outlined only while the keyboard drives the list.
    bool showsFocusRing() const { return _keyboard && hasFocus(); }
    int heightForWidth(int width) const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void tap(const QModelIndex &index);

    ListSheetModel *_model;
    ListSheetDelegate *_delegate;
    std::function<void(int)> _onTap;
    bool _shrinkWrap = false;
    bool _keyboard = false;
};
