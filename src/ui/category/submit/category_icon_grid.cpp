/*
 * Turns the flat icon library into groups and search results, and supplies the model and delegates
 * that show them. The grid delegate reads whole records straight from the model, and asks the
 * model's predicate whether a cell is selected, so the selection itself stays with the owner of
 * the predicate.
 */
#include "ui/category/submit/category_icon_grid.h"

#include "ui/category/category_item.h"
#include "ui/theme/theme_state.h"

#include <QListView>
#include <QPainter>

// Depends on the order of the list. With records Food (heading), a, b, Car (heading), c, the
// result is Food with a and b, and Car with c. A heading name that comes twice opens two groups.
QList<CategoryIconGroup> groupCategoryIcons(const QList<CategoryIcon> &list)
{
    QList<CategoryIconGroup> groups;
    for (const CategoryIcon &icon : list) {
        if (icon.groupName && !icon.groupName->isEmpty())
            groups.append(CategoryIconGroup { icon, {} });
        else if (!groups.isEmpty())
            groups.last().icons.append(icon);
    }
    return groups;
}

QList<CategoryIcon> searchCategoryIcons(const QList<CategoryIconGroup> &groups, const QString &text)
{
    // A blank key gives no results rather than all icons, since every name contains the empty
    // string.
    const QString key = text.trimmed().toLower();
    QList<CategoryIcon> out;
    if (key.isEmpty())
        return out;
    for (const CategoryIconGroup &g : groups)
        for (const CategoryIcon &icon : g.icons)
            if (icon.name.value_or(QString()).toLower().contains(key))
                out.append(icon);
    return out;
}

void CategoryIconModel::setIcons(QList<CategoryIcon> icons)
{
    beginResetModel();
    _icons = std::move(icons);
    endResetModel();
}

void CategoryIconModel::setSelected(std::function<bool(const CategoryIcon &)> selected)
{
    // The answer may change for any row, so the whole range is announced for repainting. An empty
    // model has no first or last index to announce.
    _selected = std::move(selected);
    if (!_icons.isEmpty())
        emit dataChanged(index(0), index(int(_icons.size()) - 1));
}

int CategoryIconModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(_icons.size());
}

QVariant CategoryIconModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _icons.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return _icons[index.row()].name.value_or(QString());
    return {};
}

CategoryIconDelegate::CategoryIconDelegate(double iconSize, QSize cell, QObject *parent)
    : QStyledItemDelegate(parent)
    , _iconSize(iconSize)
    , _cell(cell)
{
}

// Tells no view about the new size. The caller has to bring about a new layout, for instance by
// resetting the model afterwards.
void CategoryIconDelegate::setCell(QSize cell, double iconSize)
{
    _cell = cell;
    _iconSize = iconSize;
}

void CategoryIconDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so this delegate belongs on a view whose model is a CategoryIconModel
    // itself; with a proxy model in between it would read the wrong type.
    const auto *model = static_cast<const CategoryIconModel *>(index.model());
    const CategoryIcon &icon = model->icons()[index.row()];
    const AppTheme &theme = currentTheme();
    CategoryItemLook look;
    look.label = icon.name.value_or(QString());
    look.icon = icon.icon;
    look.iconOptions.iconSize = _iconSize;
    look.iconOptions.isSelected = model->isSelected(index.row());
    look.elide = true;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_HasFocus)
        p->fillRect(option.rect, theme.color(ColorRole::SelectedItemSoftBgV2));
    paintCategoryGridItem(*p, QRectF(option.rect), look, theme);
    p->restore();
}

// Paints everything itself and leaves out the base class, so the style's own selection highlight
// does not appear under the tint.
void CategoryIconGroupDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = currentTheme();
    const bool chosen = option.state & QStyle::State_Selected;
    p->save();
    if (chosen) {
        QColor tint = theme.color(ColorRole::Secondary);
        tint.setAlphaF(0.15);
        p->fillRect(option.rect, tint);
    }
    QFont font = theme.text(TextRole::BodyMedium).font();
    font.setWeight(chosen ? QFont::Bold : QFont::Normal);
    p->setFont(font);
    p->setPen(theme.color(chosen ? ColorRole::Secondary : ColorRole::PrimaryTextV2));
    p->drawText(option.rect, Qt::AlignCenter, index.data().toString());
    p->restore();
}
