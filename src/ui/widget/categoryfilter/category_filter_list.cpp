/*
 * Turns category trees into a flat, collapsible check list. The builder merges the roots of
 * several loads into groups, and the model flattens these into rows that hold indices into the
 * groups, not data of their own. A click or key goes from the list view to activate(), which
 * changes the selection or the set of open groups and rebuilds the rows under a model reset. The
 * delegate then paints from the model's groups and selection, and shares its check box geometry
 * with the view's hit test.
 */
#include "ui/widget/categoryfilter/category_filter_list.h"

#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/category/category_item.h"
#include "ui/theme/theme_state.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The accent of the tree's check boxes and badges.
const QColor kTreeAccent(0xFF3792FA);

QString nameOf(const Category &c)
{
    return c.name.value_or(QString());
}

} // namespace

// Each child must have an id, as it is read unchecked. The builder admits no others, but
// setGroups() tests the parent alone, so groups made elsewhere must keep this rule.
QList<qint64> CategoryFilterGroup::childIds() const
{
    QList<qint64> ids;
    for (const Category &c : children)
        ids << *c.id;
    return ids;
}

// Merges by id, and the first copy wins. If one call brings root 1 with children 10 and 11 and the
// next root 1 with 11 and 12, the result is one group with 10, 11 and 12, its name and icon from
// the first call. One level below the root is read.
void CategoryFilterGroupsBuilder::add(const QList<Category> &roots)
{
    for (const Category &root : roots) {
        if (!root.id)
            continue;
        auto it = std::find_if(_groups.begin(), _groups.end(),
            [&](const CategoryFilterGroup &g) { return *g.parent.id == *root.id; });
        if (it == _groups.end()) {
            _groups.append(CategoryFilterGroup { root, {} });
            // Appending can move the list's storage, so the iterator is taken anew instead of
            // reusing the old end.
            it = _groups.end() - 1;
        }
        for (const Category &child : root.subList.value_or(QList<Category>())) {
            // The ids are gathered afresh for each child, which also catches a duplicate within
            // the same root.
            if (child.id && !it->childIds().contains(*child.id))
                it->children.append(child);
        }
    }
}

// The ids arrive before the groups do. One that matches no group or child later is simply not part
// of result().
CategoryFilterTreeModel::CategoryFilterTreeModel(QList<qint64> selectedIds, QObject *parent)
    : QAbstractListModel(parent)
    , _selection(selectedIds)
{
}

void CategoryFilterTreeModel::setGroups(QList<CategoryFilterGroup> groups)
{
    beginResetModel();
    _groups.clear();
    for (CategoryFilterGroup &g : groups) {
        // The other methods read the parent's id unchecked, so a group without one must not get
        // in. Ticks and open groups are left as they are.
        if (g.parent.id)
            _groups.append(std::move(g));
    }
    rebuildRows();
    endResetModel();
}

// Open groups are remembered by category id, not by position, so they stay open when setGroups()
// brings a different order. An index out of range counts as closed.
bool CategoryFilterTreeModel::isExpanded(int group) const
{
    return group >= 0 && group < _groups.size() && _expandedIds.contains(*_groups[group].parent.id);
}

// Flattens the groups in order. An open group with two children followed by a closed one gives six
// rows: group, selectAll, child, child, divider, group. The last group has no divider after it,
// and -1 stands in rows that have no child.
void CategoryFilterTreeModel::rebuildRows()
{
    _rows.clear();
    for (int g = 0; g < _groups.size(); ++g) {
        _rows.append({ RowKind::group, g, -1 });
        if (isExpanded(g) && !_groups[g].children.isEmpty()) {
            _rows.append({ RowKind::selectAll, g, -1 });
            for (int c = 0; c < _groups[g].children.size(); ++c)
                _rows.append({ RowKind::child, g, c });
        }
        if (g + 1 < _groups.size())
            _rows.append({ RowKind::divider, g, -1 });
    }
}

// Called after a change of ticks or open groups. The reset invalidates indexes held outside, among
// them the view's current one, which the list view therefore sets again after activate().
void CategoryFilterTreeModel::changed()
{
    // Rows come and go as groups open; a reset keeps the view simple.
    beginResetModel();
    rebuildRows();
    endResetModel();
}

int CategoryFilterTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

// A group with children passes false for its own tick and reports its open state and the number of
// ticked children instead. A group without children is read out like a plain item, with its tick.
QString CategoryFilterTreeModel::a11yLabel(const Row &row) const
{
    const CategoryFilterGroup &g = _groups[row.group];
    switch (row.kind) {
    case RowKind::group: {
        const QString name = nameOf(g.parent).trimmed();
        if (g.children.isEmpty())
            return A11ySemantics::categoryFilterItemLabel(name, _selection.contains(*g.parent.id));
        return A11ySemantics::categoryFilterItemLabel(
            name, false, isExpanded(row.group), false, _selection.selectedChildCount(g.childIds()));
    }
    case RowKind::selectAll:
        return _selection.areAllSelected(g.childIds()) ? S::category_unselect_all_children()
                                                       : S::category_select_all_children();
    case RowKind::child: {
        const Category &c = g.children[row.child];
        return A11ySemantics::withSelectionState(nameOf(c).trimmed(), _selection.contains(*c.id));
    }
    case RowKind::divider:
        break;
    }
    return {};
}

QVariant CategoryFilterTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &row = _rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case GroupRole:
        return row.group;
    case ChildRole:
        return row.child;
    // The delegate draws its texts from the groups, so the display text can be the spoken label.
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return a11yLabel(row);
    default:
        return {};
    }
}

// onCheckbox matters just for a group with children, where the box ticks and the rest of the row
// opens or closes. A group without children, the selectAll row and a child toggle wherever they
// are hit, and a divider does nothing.
void CategoryFilterTreeModel::activate(int row, bool onCheckbox)
{
    if (row < 0 || row >= _rows.size())
        return;
    // A copy, because the toggles below rebuild _rows.
    const Row r = _rows[row];
    switch (r.kind) {
    case RowKind::group:
        if (onCheckbox || _groups[r.group].children.isEmpty())
            toggleParent(r.group);
        else
            toggleExpanded(r.group);
        break;
    case RowKind::selectAll:
        toggleChildren(r.group);
        break;
    case RowKind::child:
        toggleChild(r.group, r.child);
        break;
    case RowKind::divider:
        break;
    }
}

// Both indices must be valid, as they are not checked here; activate() takes them from an existing
// row.
void CategoryFilterTreeModel::toggleChild(int group, int child)
{
    _selection.toggle(*_groups[group].children[child].id);
    changed();
}

void CategoryFilterTreeModel::toggleParent(int group)
{
    _selection.toggleGroup(*_groups[group].parent.id, _groups[group].childIds());
    changed();
}

// Ticks the children unless they are all ticked already: with 2 of 5 ticked it asks for all 5,
// with 5 of 5 for none. The parent's id is not in the list.
void CategoryFilterTreeModel::toggleChildren(int group)
{
    const QList<qint64> ids = _groups[group].childIds();
    if (ids.isEmpty())
        return;
    _selection.setSelected(ids, !_selection.areAllSelected(ids));
    changed();
}

void CategoryFilterTreeModel::toggleExpanded(int group)
{
    if (_groups[group].children.isEmpty())
        return;
    const qint64 id = *_groups[group].parent.id;
    // remove() returns false when the id was not in the set, so a single test flips the state both
    // ways.
    if (!_expandedIds.remove(id))
        _expandedIds.insert(id);
    changed();
}

// Clears the ticks but not _expandedIds, so open groups stay open.
void CategoryFilterTreeModel::reset()
{
    _selection.clear();
    changed();
}

// Follows the order of the groups, not the order of ticking. Parent and children are tested one by
// one: with only child 11 of group 1 in the selection, the result holds 11 without its parent.
CategoriesFilter CategoryFilterTreeModel::result() const
{
    QList<Category> chosen;
    if (_selection.selectedIds().isEmpty())
        return CategoriesFilter(chosen);
    for (const CategoryFilterGroup &g : _groups) {
        if (_selection.contains(*g.parent.id))
            chosen << g.parent;
        for (const Category &c : g.children) {
            if (_selection.contains(*c.id))
                chosen << c;
        }
    }
    return CategoriesFilter(chosen);
}

// The area is the box plus checkboxSpace on each side, so it takes clicks a little outside the
// drawn box. QRect::right() is one less than the real edge, hence the + 1: in a row 360 wide from
// 0 it is 359, and the area starts at 360 - sidePadding - side.
QRect CategoryFilterRowMetrics::checkboxArea(const QRect &row)
{
    const int side = checkboxBox + 2 * checkboxSpace;
    return QRect(row.right() - sidePadding - side + 1, row.center().y() - side / 2, side, side);
}

void paintCategoryTreeCheckbox(QPainter &p, const QRectF &box, bool checked, bool indeterminate, bool dark)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = checked || indeterminate;
    // Half the pen width of 1.5, so the stroke stays inside the box.
    const QRectF r = box.adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(active ? kTreeAccent : QColor(dark ? 0xFF55575B : 0xFFD6DAE1), 1.5));
    p.setBrush(active ? QBrush(kTreeAccent) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, 4, 4);
    if (active) {
        // The 14-point icon, centred.
        const QRectF icon(box.center() - QPointF(7, 7), QSizeF(14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // checked wins when both flags are set; indeterminate alone draws a bar.
        if (checked) {
            QPainterPath tick;
            tick.moveTo(icon.left() + 2.5, icon.center().y());
            tick.lineTo(icon.left() + 5.8, icon.bottom() - 3.5);
            tick.lineTo(icon.right() - 2.2, icon.top() + 3.5);
            p.drawPath(tick);
        } else {
            p.drawLine(
                QPointF(icon.left() + 3, icon.center().y()), QPointF(icon.right() - 3, icon.center().y()));
        }
    }
    p.restore();
}

// leftCenter is the middle of the pill's left edge. The pill is 14 wider and 4 higher than the
// text, so 7 at each side and 2 above and below, and its width is returned for placing what
// follows.
double paintSelectedCountBadge(QPainter &p, QPointF leftCenter, int count)
{
    TextStyle style = currentTheme().text(TextRole::BodySmall);
    style.weight = 600;
    const QFont font = style.font();
    const QString text = QString::number(count);
    const QFontMetricsF fm(font);
    const QRectF pill(leftCenter.x(), leftCenter.y() - fm.height() / 2 - 2, fm.horizontalAdvance(text) + 14,
        fm.height() + 4);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor soft = kTreeAccent;
    soft.setAlphaF(0.10);
    p.setBrush(soft);
    p.drawRoundedRect(pill, 6, 6);
    p.setFont(font);
    p.setPen(kTreeAccent);
    p.drawText(pill, Qt::AlignCenter, text);
    p.restore();
    return pill.width();
}

namespace {

// Drawn at a fixed size around the centre of the box: pointing down for an open group, right for a
// closed one.
void paintChevron(QPainter &p, const QRectF &box, bool down, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = box.center();
    QPainterPath path;
    if (down) {
        path.moveTo(c + QPointF(-4.5, -2));
        path.lineTo(c + QPointF(0, 2.5));
        path.lineTo(c + QPointF(4.5, -2));
    } else {
        path.moveTo(c + QPointF(-2, -4.5));
        path.lineTo(c + QPointF(2.5, 0));
        path.lineTo(c + QPointF(-2, 4.5));
    }
    p.drawPath(path);
    p.restore();
}

} // namespace

void CategoryFilterDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using M = CategoryFilterRowMetrics;
    using Kind = CategoryFilterTreeModel::RowKind;
    // The groups and the selection are not reachable through roles, so the concrete model is
    // needed. With another model, such as a proxy around it, nothing is painted.
    const auto *model = dynamic_cast<const CategoryFilterTreeModel *>(index.model());
    if (!model)
        return;
    const AppTheme &theme = currentTheme();
    const QRect rect = option.rect;
    const auto kind = Kind(index.data(CategoryFilterTreeModel::KindRole).toInt());
    const int gi = index.data(CategoryFilterTreeModel::GroupRole).toInt();
    const CategoryFilterGroup &g = model->groups()[gi];
    const CategoryTreeSelection &sel = model->selection();
    p->save();
    if (kind == Kind::divider) {
        p->fillRect(QRect(rect.left() + M::sidePadding, rect.top(), rect.width() - M::sidePadding, 1),
            theme.color(ColorRole::Divider));
        p->restore();
        return;
    }
    if (kind == Kind::selectAll || kind == Kind::child) {
        // The expanded part sits on a card of the canvas colour.
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(theme.color(ColorRole::Canvas));
        const bool first = kind == Kind::selectAll;
        const int row = index.row();
        // The count is tested first, so the row after the end is not asked for. A selectAll row
        // has a child below it, so the last slice is a child followed by a divider or by nothing.
        const bool last = row + 1 >= model->rowCount()
            || Kind(model->index(row + 1).data(CategoryFilterTreeModel::KindRole).toInt()) != Kind::child;
        // Every row paints its own slice of one tall card. Inner edges reach 8 beyond the row, as
        // far as the corner radius, so the clip cuts their rounding off and the slices join. The
        // last slice stops 4 short, which leaves a gap below the card.
        QRectF card = QRectF(rect).adjusted(M::sidePadding, first ? 0 : -8, -M::sidePadding, last ? -4 : 8);
        p->setClipRect(rect);
        p->drawRoundedRect(card, 8, 8);
        p->setClipping(false);
    }
    const QRect box = M::checkboxArea(rect);
    const QRectF indicator(
        box.x() + M::checkboxSpace, box.y() + M::checkboxSpace, M::checkboxBox, M::checkboxBox);
    if (kind == Kind::group) {
        const double icon = getCategoryIconSize();
        const QString name = nameOf(g.parent);
        paintCategoryIcon(*p, QPointF(rect.left() + M::sidePadding, rect.center().y() - icon / 2.0), name,
            g.parent.icon, CategoryIconOptions {}, theme);
        TextStyle style = theme.text(TextRole::BodyLarge);
        style.weight = 600;
        p->setFont(style.font());
        p->setPen(style.color);
        const int textLeft = rect.left() + M::sidePadding + int(icon) + 12;
        const int count = sel.selectedChildCount(g.childIds());
        // Keeps the right end free: 22 for the chevron, the box with its padding, and 48 for the
        // badge when a child is ticked. The name is cut to what remains, and the badge follows the
        // shortened text, not the full name.
        const int reserved
            = (g.children.isEmpty() ? 0 : 22) + box.width() + M::sidePadding + (count > 0 ? 48 : 0);
        const QRect textRect(textLeft, rect.top(), rect.right() - textLeft - reserved, rect.height());
        const QString shown = QFontMetrics(p->font()).elidedText(name, Qt::ElideRight, textRect.width());
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (!g.children.isEmpty()) {
            if (count > 0)
                paintSelectedCountBadge(*p,
                    QPointF(
                        textLeft + QFontMetrics(p->font()).horizontalAdvance(shown) + 8, rect.center().y()),
                    count);
            paintChevron(*p, QRectF(box.left() - 22, rect.center().y() - 11, 22, 22), model->isExpanded(gi),
                theme.color(ColorRole::Hint));
            // With children the box has three states, worked out from the parent's id and the
            // children's ids together.
            const auto state = sel.groupState(*g.parent.id, g.childIds());
            paintCategoryTreeCheckbox(*p, indicator, state == CategoryGroupSelectionState::checked,
                state == CategoryGroupSelectionState::indeterminate, theme.isDark());
        } else {
            paintCategoryTreeCheckbox(*p, indicator, sel.contains(*g.parent.id), false, theme.isDark());
        }
    } else if (kind == Kind::selectAll) {
        TextStyle style = theme.text(TextRole::BodyMedium);
        p->setFont(style.font());
        p->setPen(theme.color(ColorRole::Secondary));
        // The card ends sidePadding before the row does; the further 12 keeps the text off its
        // edge.
        p->drawText(rect.adjusted(0, 0, -M::sidePadding - 12, 0), Qt::AlignVCenter | Qt::AlignRight,
            sel.areAllSelected(g.childIds()) ? S::category_unselect_all_children()
                                             : S::category_select_all_children());
    } else {
        const int ci = index.data(CategoryFilterTreeModel::ChildRole).toInt();
        const Category &c = g.children[ci];
        CategoryIconOptions icon;
        icon.iconSize = 28;
        const int left = rect.left() + M::sidePadding + 12;
        paintCategoryIcon(*p, QPointF(left, rect.center().y() - 14), nameOf(c), c.icon, icon, theme);
        if (ci > 0) {
            // Dividers between children start under the names.
            p->fillRect(QRect(rect.left() + 60, rect.top(), rect.width() - 60 - M::sidePadding, 1),
                theme.color(ColorRole::Divider));
        }
        const TextStyle style = theme.text(TextRole::BodyMedium);
        p->setFont(style.font());
        p->setPen(style.color);
        // 40 is the 28 icon plus a gap of 12.
        const QRect textRect(left + 40, rect.top(), box.left() - left - 40, rect.height());
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(p->font()).elidedText(nameOf(c), Qt::ElideRight, textRect.width()));
        // Shifted 12 inwards to sit within the card. The hit area need not follow, since a child
        // toggles wherever its row is clicked.
        paintCategoryTreeCheckbox(
            *p, indicator.translated(-12, 0), sel.contains(*c.id), false, theme.isDark());
    }
    p->restore();
}

QSize CategoryFilterDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using M = CategoryFilterRowMetrics;
    using Kind = CategoryFilterTreeModel::RowKind;
    // The list stretches each row to its width; asking for more would add a
    // sideways scroll and push the check box out of sight.
    const int w = 1;
    Q_UNUSED(option);
    switch (Kind(index.data(CategoryFilterTreeModel::KindRole).toInt())) {
    case Kind::group:
        return { w, M::groupHeight };
    case Kind::selectAll:
        return { w, M::selectAllHeight };
    case Kind::child:
        return { w, M::childHeight };
    case Kind::divider:
        return { w, M::dividerHeight };
    }
    return { w, M::groupHeight };
}

CategoryFilterListView::CategoryFilterListView(CategoryFilterTreeModel *model, QWidget *parent)
    : QListView(parent)
    , _model(model)
{
    setObjectName(QStringLiteral("categories_filter_list"));
    setModel(model);
    setItemDelegate(new CategoryFilterDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Row heights differ by kind; uniform sizes would let the view apply one height to them all.
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Ticks live in the model's own selection, so Qt's is turned off. The current index still
    // works and tells the keyboard which row to act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Rows take the width they are given: never a sideways scroll.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // sizeHint() adds up the rows, so the surrounding layout has to ask again when they change.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometry(); });
}

// Between 240 and 560 high: rows adding up to 100 give 240, and 300 stays 300. Adding stops once
// the cap is reached, so a long list is not measured to its end. The minimum must stay below
// kMaxHeight, as std::clamp needs ordered bounds.
QSize CategoryFilterListView::sizeHint() const
{
    constexpr int kMaxHeight = 560;
    int h = 0;
    for (int row = 0; row < _model->rowCount() && h < kMaxHeight; ++row)
        h += sizeHintForRow(row);
    return { 360, std::clamp(h + 2 * frameWidth(), minimumSizeHint().height(), kMaxHeight) };
}

QSize CategoryFilterListView::minimumSizeHint() const
{
    return { 240, 240 };
}

// A point in the viewport that hits the given row, on the centre of its check box or 80 from its
// left edge, where a click counts as one on the row itself.
QPoint CategoryFilterListView::rowPoint(int row, bool onCheckbox) const
{
    const QRect r = visualRect(_model->index(row));
    return onCheckbox ? CategoryFilterRowMetrics::checkboxArea(r).center()
                      : QPoint(r.left() + 80, r.center().y());
}

void CategoryFilterListView::mouseReleaseEvent(QMouseEvent *e)
{
    QListView::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid())
        return;
    // Worked out before activate(), whose reset makes the index and its rectangle useless; after
    // that just the row number is kept.
    const bool onBox
        = CategoryFilterRowMetrics::checkboxArea(visualRect(index)).contains(e->position().toPoint());
    const int row = index.row();
    _model->activate(row, onBox);
    // The reset dropped the current index. Opening or closing a group changes only rows below it,
    // so the same number still names the same row.
    setCurrentIndex(_model->index(qMin(row, _model->rowCount() - 1)));
}

// Space acts like a click on the check box, Return and Enter like one on the row: on a group with
// children Space ticks and Enter opens or closes, while on other rows they do the same. Without a
// current row the keys go to the base class.
void CategoryFilterListView::keyPressEvent(QKeyEvent *e)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()
        && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        const int row = current.row();
        _model->activate(row, e->key() == Qt::Key_Space);
        setCurrentIndex(_model->index(qMin(row, _model->rowCount() - 1)));
        return;
    }
    QListView::keyPressEvent(e);
}
