#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class Category;

// One row of a drag-to-sort list: a name, optionally a category icon or a
// name colour.
struct SortRow {
    QString id;
    QString name;
    bool withCategoryIcon = false;
    std::optional<QString> icon;
    std::optional<QColor> color; // the name's colour, bold; none: the usual text
};

class SortRowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<SortRow> rows);
    const QList<SortRow> &rows() const { return _rows; }
    bool moveRow(int from, int to);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SortRow> _rows;
};

// The painted rows: the first with round top corners, the last with round
// bottom ones, a divider between, the handle at the end.
class SortRowsDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 56;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static QRectF handleRect(const QRectF &row);
};

// A row moves by its handle: press there, drag, release over its new place.
// Alt+Up and Alt+Down move the current row from the keyboard (the move-up
// and move-down of assistive use). `onMove` hears every finished move.
class SortRowsView : public QListView {
public:
    explicit SortRowsView(SortRowsModel *model, QWidget *parent = nullptr);
    std::function<void(int from, int to)> onMove;
    // Moves a row as a finished drag would.
    void moveRow(int from, int to);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    SortRowsModel *_model;
    int _from = -1;
};

// The hint line over every drag-to-sort list.
QWidget *buildSortTipsWidget(QWidget *parent = nullptr);
