/*
 * Holds a plan's entries in a list model and draws them in one widget that works out each cell's
 * place by arithmetic. A model reset, a new plan or a changed look leads to relayout(), which
 * rebuilds the row offsets of the list look and asks the parent layout for a new height. Painting,
 * hit testing and scrolling all go through itemRect() and rowAt(), so these two must agree on the
 * geometry. Mouse and keyboard share one current row, and opening an entry is handed to the
 * onActivated callback.
 */
#include "ui/savingplan/details/saving_entries_view.h"

#include "core/savingplan/saving_plan_figures.h"
#include "ui/savingplan/saving_transaction_item_widget_v2.h"
#include "ui/savingplan/widget/saving_transaction_items.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

void SavingEntryModel::setEntries(QList<SavingTransaction> entries)
{
    // The reset pair makes modelReset fire once the new list is in place. The view listens to that
    // signal to rebuild its offsets, so a swap without it would leave them sized for the old list.
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

int SavingEntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant SavingEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _entries.size())
        return {};
    const SavingTransaction &t = _entries[index.row()];
    // EntryRole hands out the whole entry in a QVariant; the two text roles below give just its
    // amount as text.
    if (role == EntryRole)
        return QVariant::fromValue(t);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return SavingTransactionGridItemWidget::amountText(t);
    return {};
}

SavingEntriesView::SavingEntriesView(SavingEntryModel *model, QWidget *parent)
    : QWidget(parent)
    , _model(model)
{
    setObjectName(QStringLiteral("saving_plan_entries"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The current row survives a reset by position: row 9 becomes row 3 when 4 entries are left,
    // and -1 becomes 0. An empty model is handled apart because std::clamp needs its upper bound
    // to be no lower than its lower one.
    connect(_model, &QAbstractItemModel::modelReset, this, [this] {
        _current = _model->rowCount() == 0 ? -1 : std::clamp(_current, 0, _model->rowCount() - 1);
        relayout();
    });
}

void SavingEntriesView::setPlan(SavingPlan plan)
{
    _plan = std::move(plan);
    _planColor = SavingPlanFigures::planColor(_plan);
    relayout();
}

void SavingEntriesView::setLook(Look look, int columns, double ratio, double gap)
{
    // The page calls this on each resize, so an unchanged look has to cost nothing.
    if (look == _look && columns == _columns && ratio == _ratio && gap == _gap)
        return;
    _look = look;
    _columns = std::max(1, columns);
    _ratio = ratio;
    _gap = gap;
    relayout();
}

void SavingEntriesView::relayout()
{
    // For n entries the list look stores n + 1 offsets: heights 50 and 70 give 0, 50, 120. The
    // last one is the total height and lets itemRect() read row + 1 without a special case. The
    // other looks leave the vector empty.
    _listTops.clear();
    if (_look == Look::List) {
        double y = 0;
        for (const SavingTransaction &t : _model->entries()) {
            _listTops.push_back(y);
            y += SavingTransactionListItemWidget::height(t);
        }
        _listTops.push_back(y);
    }
    // The height depends on the entries and the look, so the parent layout must ask for it again;
    // update() alone would repaint at the old size.
    updateGeometry();
    update();
}

QSizeF SavingEntriesView::cellSize(double width) const
{
    // The gaps between columns come off first and the rest is shared: width 346 with 3 columns and
    // gap 8 gives 330 / 3 = 110, and ratio 2.2 makes the cell 50 high. The floor of 1 keeps a very
    // narrow widget from getting zero or negative cells.
    const double w = std::max(1.0, (width - (_columns - 1) * _gap) / _columns);
    return { w, w / _ratio };
}

int SavingEntriesView::heightForWidth(int width) const
{
    const int n = _model->rowCount();
    if (n == 0)
        return 0;
    if (_look == Look::List)
        return int(std::ceil(_listTops.back()));
    // Rounds up so that a partly filled last row counts: 7 entries in 3 columns take 3 rows. With
    // cells 50 high and gap 8 that is 3 * 50 + 2 * 8 = 166.
    const int rows = (n + _columns - 1) / _columns;
    return int(std::ceil(rows * cellSize(width).height() + (rows - 1) * _gap));
}

QSize SavingEntriesView::sizeHint() const
{
    // Before the first layout there may be no width yet, so 360 stands in to give a usable height.
    const int w = width() > 0 ? width() : 360;
    return { w, heightForWidth(w) };
}

QRectF SavingEntriesView::itemRect(int row) const
{
    if (row < 0 || row >= _model->rowCount())
        return {};
    if (_look == Look::List)
        return QRectF(0, _listTops[row], width(), _listTops[row + 1] - _listTops[row]);
    const QSizeF c = cellSize(width());
    const int r = row / _columns;
    const int col = row % _columns;
    return QRectF(col * (c.width() + _gap), r * (c.height() + _gap), c.width(), c.height());
}

int SavingEntriesView::rowAt(QPoint pos) const
{
    const int n = _model->rowCount();
    if (n == 0 || pos.x() < 0 || pos.y() < 0)
        return -1;
    if (_look == Look::List) {
        // upper_bound finds the first offset below the point, and the row is the one before it.
        // With offsets 0, 50, 120, y = 50 gives row 1, while y = 120 gives row 2, which is past
        // the end and becomes -1.
        const auto it = std::upper_bound(_listTops.begin(), _listTops.end(), double(pos.y()));
        const int row = int(it - _listTops.begin()) - 1;
        return row >= 0 && row < n ? row : -1;
    }
    const QSizeF c = cellSize(width());
    const int col = int(pos.x() / (c.width() + _gap));
    const int r = int(pos.y() / (c.height() + _gap));
    if (col >= _columns)
        return -1;
    const int row = r * _columns + col;
    // The division counts the gap as part of the cell before it, so the rectangle test is what
    // rejects it: with cells 110 wide and gap 8, x = 115 lands in column 0 but hits nothing.
    return row < n && itemRect(row).contains(pos) ? row : -1;
}

void SavingEntriesView::setCurrentRow(int row)
{
    if (_model->rowCount() == 0)
        return;
    _current = std::clamp(row, 0, _model->rowCount() - 1);
    update();
    ensureCurrentVisible();
}

void SavingEntriesView::ensureCurrentVisible()
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            // ensureVisible() takes a point and margins. The cell's centre with half its size plus
            // 8 as margins asks for the whole cell and a little room around it.
            const QRect r = itemRect(_current).toAlignedRect();
            const QPoint top = mapTo(area->widget(), r.topLeft());
            area->ensureVisible(
                top.x() + r.width() / 2, top.y() + r.height() / 2, r.width() / 2 + 8, r.height() / 2 + 8);
            return;
        }
    }
}

void SavingEntriesView::paintEvent(QPaintEvent *e)
{
    const int n = _model->rowCount();
    if (n == 0)
        return;
    QPainter p(this);
    const QRect area = e->rect();
    // Only the rows that meet the painted area.
    int first = 0;
    int last = n - 1;
    if (_look == Look::List) {
        // A top edge that hits no row falls back to row 0, and a bottom edge past the last row
        // falls back to the final entry.
        first = std::max(0, rowAt(QPoint(0, area.top())));
        const int end = rowAt(QPoint(0, area.bottom()));
        last = end < 0 ? n - 1 : end;
    } else {
        const double rowStep = cellSize(width()).height() + _gap;
        // Whole grid rows are taken: with 3 columns, a step of 58 and an area from 60 to 130,
        // first is 3 and last is 8, cut to n - 1. The intersection test in the loop drops what
        // lies outside.
        first = std::clamp(int(area.top() / rowStep), 0, n) * _columns;
        last = std::min(n - 1, (int(area.bottom() / rowStep) + 1) * _columns - 1);
    }
    const bool ring = hasFocus() && _keyFocus;
    const QList<SavingTransaction> &entries = _model->entries();
    for (int i = first; i <= last; ++i) {
        const QRectF r = itemRect(i);
        if (!r.intersects(area))
            continue;
        switch (_look) {
        case Look::Grid:
            SavingTransactionGridItemWidget::paint(
                p, r, _plan, entries[i], _planColor, ring && i == _current);
            break;
        case Look::List:
            SavingTransactionListItemWidget::paint(p, r, _plan, entries[i], ring && i == _current);
            break;
        case Look::V2Grid:
            SavingTransactionItemWidgetV2::paint(p, r, _plan, entries[i]);
            if (ring && i == _current)
                paintSavingCurrentRing(p, r);
            break;
        }
    }
}

void SavingEntriesView::mousePressEvent(QMouseEvent *e)
{
    // Remembers the row under a left press; another button stores -1, which no release can match.
    // A press also hides the keyboard ring.
    _pressed = e->button() == Qt::LeftButton ? rowAt(e->position().toPoint()) : -1;
    _keyFocus = false;
    QWidget::mousePressEvent(e);
}

void SavingEntriesView::mouseReleaseEvent(QMouseEvent *e)
{
    const int row = rowAt(e->position().toPoint());
    // The stored row is cleared before the checks, so a press counts for one release. Press and
    // release must fall on the same entry, which lets the user slide off to give up.
    const int pressed = _pressed;
    _pressed = -1;
    if (e->button() != Qt::LeftButton || row < 0 || row != pressed)
        return;
    _current = row;
    update();
    if (onActivated)
        onActivated(_model->entries()[row]);
}

void SavingEntriesView::keyPressEvent(QKeyEvent *e)
{
    const int n = _model->rowCount();
    if (n == 0) {
        e->ignore();
        return;
    }
    // columns() is 1 in the list look, so Up and Down move one row there and a full grid row
    // otherwise.
    const int step = columns();
    int next = _current < 0 ? 0 : _current;
    switch (e->key()) {
    case Qt::Key_Left:
        next -= 1;
        break;
    case Qt::Key_Right:
        next += 1;
        break;
    case Qt::Key_Up:
        next -= step;
        break;
    case Qt::Key_Down:
        next += step;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = n - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (_current >= 0 && onActivated)
            onActivated(_model->entries()[_current]);
        return;
    default:
        // PageUp, PageDown and the rest go on to the scroll area.
        e->ignore();
        return;
    }
    _keyFocus = true;
    // A move past either end is dropped rather than clamped: with 7 entries in 3 columns, Down
    // from row 5 would be 8 and stays put.
    if (next < 0 || next >= n) {
        // Up from the first row leaves the grid for the controls above it.
        if (e->key() == Qt::Key_Up && next < 0)
            focusPreviousChild();
        return;
    }
    setCurrentRow(next);
}

void SavingEntriesView::focusInEvent(QFocusEvent *e)
{
    // The ring is for keyboard users, so focus gained by a click or from code does not turn it on.
    _keyFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason
        || e->reason() == Qt::ShortcutFocusReason;
    if (_current < 0 && _model->rowCount() > 0)
        _current = 0;
    if (_keyFocus)
        ensureCurrentVisible();
    update();
    QWidget::focusInEvent(e);
}

void SavingEntriesView::focusOutEvent(QFocusEvent *e)
{
    update();
    QWidget::focusOutEvent(e);
}

void SavingEntriesView::resizeEvent(QResizeEvent *e)
{
    // Cell positions are worked out from the current width when needed, so a repaint is enough
    // here and no offsets are rebuilt.
    QWidget::resizeEvent(e);
    update();
}
