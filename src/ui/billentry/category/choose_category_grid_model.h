#pragma once

#include "common/records/category.h"

#include <QAbstractListModel>
#include <QList>
#include <QSize>

#include <optional>

class ChooseCategoryState;

// The cells of the entry page's category grid: the roots row by row; under
// the row of the open root its children, and blank cells that fill the
// children's last row. Painted by ChooseCategoryGridDelegate.
class ChooseCategoryGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Kind { RootCell = 0, SubCell = 1, BlankCell = 2 };
    enum Roles {
        CategoryIdRole = Qt::UserRole + 1,
        KindRole,
        ChosenRole,
        // "category_item_" and the id: how tests and assistive technology find a cell.
        IdentifierRole,
        RowRole, // grid row of a root
        PositionRole, // place in its row (root) or in the children (sub)
        HasSubRole,
        IconRole,
        ColorRole,
        IconSizeRole,
        // The first or last cell of the sub-category panel's rows (for its rounded ends).
        PanelEdgeRole,
    };

    explicit ChooseCategoryGridModel(const ChooseCategoryState *state, QObject *parent = nullptr);

    // Re-read the state (roots, open panel, choice) with `columns` per row.
    void reload(int columns);
    int columns() const { return _columns; }
    void setIconSize(double size) { _iconSize = size; }
    void setCellSize(QSize size) { _cellSize = size; }
    double iconSize() const { return _iconSize; }
    int indexOfCategory(qint64 id) const;
    std::optional<Category> categoryAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Cell {
        Kind kind = BlankCell;
        Category category;
        int row = 0;
        int position = 0;
        bool chosen = false;
        QString label;
        std::optional<QString> icon;
    };
    const ChooseCategoryState *_state;
    QList<Cell> _cells;
    int _columns = 5;
    double _iconSize = 36;
    QSize _cellSize { 64, 64 };
};
