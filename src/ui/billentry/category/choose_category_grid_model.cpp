/*
 * Flattens the category state's roots, and the children of the open root, into one list of cells
 * that a wrapping view lays out a fixed number per row. reload() takes a snapshot of the state,
 * and data(), flags() and the two lookups read only that snapshot, so a change in the state shows
 * after the next reload(). Blank cells keep the flat list aligned with the grid rows.
 */
#include "ui/billentry/category/choose_category_grid_model.h"

#include "core/bill/choose_category_state.h"
#include "ui/base/ui_base.h"
#include "ui/category/category_item.h"

#include <algorithm>

ChooseCategoryGridModel::ChooseCategoryGridModel(const ChooseCategoryState *state, QObject *parent)
    : QAbstractListModel(parent)
    , _state(state)
{
}

void ChooseCategoryGridModel::reload(int columns)
{
    // The reset invalidates the view's current index and its persistent indexes, so a caller that
    // wants to keep a cell must remember its category id and look it up again.
    beginResetModel();
    // At least one column, because the row and position below divide by it.
    _columns = std::max(columns, 1);
    _cells.clear();
    const QList<Category> roots = _state->roots().value_or(QList<Category> {});
    std::optional<Category> shownSub;
    const int chosenRoot = _state->chosenRootIndex(&shownSub);
    const std::optional<Category> chosen = _state->chosen();
    const std::optional<CategoryOpenNode> &open = _state->openNode();
    const QList<Category> children = _state->openChildren();
    for (int i = 0; i < roots.size(); ++i) {
        Cell cell;
        cell.kind = RootCell;
        cell.category = roots.at(i);
        // With 5 columns, root 7 lands in row 1 at position 2.
        cell.row = i / _columns;
        cell.position = i % _columns;
        cell.chosen = i == chosenRoot;
        cell.label = cell.category.name.value_or(QString());
        cell.icon = cell.category.icon;
        // The chosen root also stands for its chosen sub-category: the label becomes "root-sub",
        // and the sub's icon replaces the root's only if it is not empty.
        if (cell.chosen && shownSub) {
            cell.label += QLatin1Char('-') + shownSub->name.value_or(QString());
            if (shownSub->icon && !shownSub->icon->isEmpty())
                cell.icon = shownSub->icon;
        }
        _cells.append(cell);
        // The last root ends its row even when the row is not full; otherwise a panel under a
        // short last row would never be added.
        const bool rowEnds = cell.position == _columns - 1 || i == roots.size() - 1;
        if (rowEnds && open && open->row == cell.row && !children.isEmpty()) {
            // Pad the root row so the panel starts on a row of its own.
            for (int p = cell.position + 1; p < _columns; ++p)
                _cells.append(Cell {});
            for (int c = 0; c < children.size(); ++c) {
                Cell sub;
                sub.kind = SubCell;
                sub.category = children.at(c);
                sub.position = c;
                sub.chosen = chosen && chosen->id == sub.category.id;
                sub.label = sub.category.name.value_or(QString());
                sub.icon = sub.category.icon;
                _cells.append(sub);
            }
            // With 5 columns, 7 children leave a rest of 2 and get 3 fillers; 10 children leave 0,
            // so the loop starts at 5 and adds none.
            const int rest = children.size() % _columns;
            for (int p = rest == 0 ? _columns : rest; p < _columns; ++p) {
                Cell blank;
                // The delegate paints the panel behind a blank with a negative position; the
                // blanks that pad a root row keep the default 0 and stay bare.
                blank.position = -1; // panel filler
                _cells.append(blank);
            }
        }
    }
    endResetModel();
}

// Returns -1 for a category that has no cell now, such as a child whose panel is closed. A cell
// without an id matches nothing, not even -1.
int ChooseCategoryGridModel::indexOfCategory(qint64 id) const
{
    for (int i = 0; i < _cells.size(); ++i)
        if (_cells.at(i).kind != BlankCell && _cells.at(i).category.id == id)
            return i;
    return -1;
}

std::optional<Category> ChooseCategoryGridModel::categoryAt(int row) const
{
    if (row < 0 || row >= _cells.size() || _cells.at(row).kind == BlankCell)
        return std::nullopt;
    return _cells.at(row).category;
}

int ChooseCategoryGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_cells.size());
}

QVariant ChooseCategoryGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _cells.size())
        return {};
    const Cell &cell = _cells.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cell.kind == BlankCell ? QVariant() : QVariant(cell.label);
    case CategoryIdRole:
        return cell.kind == BlankCell ? QVariant() : QVariant(cell.category.id.value_or(-1));
    case KindRole:
        return int(cell.kind);
    case ChosenRole:
        return cell.chosen;
    case IdentifierRole:
        if (cell.kind == BlankCell)
            return {};
        // Row and position give back the root's place in the list: row 1, position 2 with 5
        // columns is 7.
        return cell.kind == RootCell
            ? categoryItemIdentifier(cell.category, cell.row * _columns + cell.position)
            : QStringLiteral("category_item_") + QString::number(cell.category.id.value_or(-1));
    case RowRole:
        return cell.row;
    case PositionRole:
        return cell.position;
    case HasSubRole:
        return cell.kind == RootCell && !cell.category.subList.value_or(QList<Category> {}).isEmpty();
    case IconRole:
        return cell.icon ? QVariant(*cell.icon) : QVariant();
    case ColorRole:
        return getBillColor(cell.category.type == 1 ? 1 : 0);
    case IconSizeRole:
        return _iconSize;
    case Qt::SizeHintRole:
        return _cellSize;
    case PanelEdgeRole:
        return cell.kind == RootCell ? 0 : 1;
    default:
        return {};
    }
}

Qt::ItemFlags ChooseCategoryGridModel::flags(const QModelIndex &index) const
{
    // Blanks are disabled, so the arrow keys pass over them.
    if (!index.isValid() || index.row() >= _cells.size() || _cells.at(index.row()).kind == BlankCell)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
