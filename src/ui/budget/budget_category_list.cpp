/*
 * Shows category budgets as painted rows that can slide open to reveal Edit and Delete. The model
 * holds the rows and the one row that is open; the delegate reads both and draws everything; the
 * view turns drags, releases, a context menu and Escape into openSlide and closeSlide calls or
 * into the onTap and onAction callbacks. Painting and hit testing take the action area from the
 * same helper and the same ratio, so a button reacts where it is drawn. Loading new rows closes
 * any open one and sets the view's height again.
 */
#include "ui/budget/budget_category_list.h"

#include "core/budget/budget_view_rules.h"
#include "generated/l10n/s.h"
#include "ui/budget/budget_circle_progress_widget.h"
#include "ui/category/category_item.h"
#include "ui/theme/theme_state.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace budget_category_list_detail {
constexpr int kSlideThreshold = 24;

// A budget without a category still gets a row: it is drawn with id 0, the name "-" and an empty
// icon.
Category categoryOf(const UserBudget &b)
{
    if (b.category)
        return *b.category;
    Category placeholder;
    placeholder.id = 0;
    placeholder.name = QStringLiteral("-");
    placeholder.icon = QString();
    return placeholder;
}

double indentOf(const BudgetCategoryRow &row)
{
    return BudgetViewRules::isIndented(row.budget, row.withoutParent) ? getCategoryIconSize() + 24 : 0;
}

// QRect::right() is the last pixel inside, hence the + 1. For a row 400 wide at left 0 and a ratio
// of 0.3, w is 120 and the box runs from 280 to 400.
QRectF actionsBox(const QRect &rect, double ratio)
{
    const double w = rect.width() * ratio;
    return QRectF(rect.right() + 1 - w, rect.top(), w, rect.height());
}
} // namespace budget_category_list_detail

void BudgetCategoryListModel::setRows(QList<BudgetCategoryRow> rows)
{
    beginResetModel();
    _rows = std::move(rows);
    // The open row is kept as an index, which could point at another budget once the rows change.
    _open = -1;
    endResetModel();
}

// The delegate paints from rowAt instead; this text is for accessibility and other readers of the
// display role.
QVariant BudgetCategoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const UserBudget &b = _rows.at(index.row()).budget;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const Category c = budget_category_list_detail::categoryOf(b);
        return c.name.value_or(QString()) + QStringLiteral("，") + BudgetViewRules::categoryDetailLine(b);
    }
    return {};
}

// Opening a row replaces the one that was open, so both are reported as changed: the old one has
// to be drawn closed again.
void BudgetCategoryListModel::openSlide(int row)
{
    if (row < 0 || row >= _rows.size() || row == _open)
        return;
    const int old = _open;
    _open = row;
    if (old >= 0)
        emit dataChanged(index(old), index(old));
    emit dataChanged(index(row), index(row));
}

void BudgetCategoryListModel::closeSlide()
{
    if (_open < 0)
        return;
    const int old = _open;
    _open = -1;
    emit dataChanged(index(old), index(old));
}

void BudgetCategoryDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    namespace d = budget_category_list_detail;
    // The cast holds because the view's constructor pairs this delegate with this model; the
    // delegate can't serve another model type.
    const auto *model = static_cast<const BudgetCategoryListModel *>(index.model());
    const BudgetCategoryRow &row = model->rowAt(index.row());
    const AppTheme &theme = currentTheme();
    const QRect rect = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath bg;
    if (row.last) {
        bg.addRoundedRect(QRectF(rect), 12, 12);
        // This strip squares the two top corners and leaves only the bottom ones round. Winding
        // fill joins the overlap instead of cutting it out.
        bg.addRect(QRectF(rect.left(), rect.top(), rect.width(), 12));
        bg.setFillRule(Qt::WindingFill);
    } else {
        bg.addRect(QRectF(rect));
    }
    p->fillPath(bg.simplified(), theme.color(ColorRole::CardBgV2));

    const bool open = model->openSlideRow() == index.row();
    const QRectF actions = d::actionsBox(rect, slideRatio);
    // An open row moves its icon, texts and ring left by the width of the actions, which keeps the
    // ring clear of them.
    const double shift = open ? actions.width() : 0;
    const double indent = d::indentOf(row);
    const Category category = d::categoryOf(row.budget);
    const double icon = getCategoryIconSize();
    const double x0 = rect.left() + 16 + indent - shift;
    CategoryIconOptions iconOptions;
    paintCategoryIcon(*p, QPointF(x0, rect.center().y() - icon / 2), category.name.value_or(QString()),
        category.icon, iconOptions, theme);

    const double ringSize = 60;
    const QRectF ringBox(
        rect.right() - 16 - ringSize - shift, rect.center().y() - ringSize / 2, ringSize, ringSize);
    const double textX = x0 + icon + 12;
    // A narrow or open row can leave no room between icon and ring; the width then stops at 0
    // instead of going negative.
    const double textW = std::max(0.0, ringBox.left() - 8 - textX);
    QFont nameFont = theme.text(TextRole::BodyMedium).font();
    p->setFont(nameFont);
    p->setPen(theme.color(ColorRole::PrimaryTextV2));
    const QFontMetricsF nameFm(nameFont);
    p->drawText(QRectF(textX, rect.center().y() - nameFm.height() - 1, textW, nameFm.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        nameFm.elidedText(category.name.value_or(QString()), Qt::ElideRight, textW));
    const QFont small = theme.text(TextRole::BodySmall).font();
    const QFontMetricsF smallFm(small);
    p->setFont(small);
    p->setPen(theme.color(ColorRole::SecondaryTextV2));
    p->drawText(QRectF(textX, rect.center().y() + 2, textW, smallFm.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        smallFm.elidedText(BudgetViewRules::categoryDetailLine(row.budget), Qt::ElideRight, textW));
    paintBudgetRing(*p, ringBox, BudgetViewRules::ringOf(row.budget.used, row.budget.money), 4, theme);

    if (!row.last) {
        // Children and parents with children keep the indent; group ends run the full width.
        const bool fullWidth = row.budget.isLastSub || (indent == 0 && !row.budget.hasSub);
        // An indented row's indent already is icon + 24, so the max gives a parent with children
        // the same line start as its children.
        const double startX = fullWidth ? rect.left() : rect.left() + 16 + std::max(indent, icon + 24);
        p->setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
        p->drawLine(QPointF(startX, rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));
    }
    if (open) {
        const QRectF edit(actions.left(), actions.top(), actions.width() / 2, actions.height());
        const QRectF del(edit.right(), actions.top(), actions.width() / 2, actions.height());
        p->fillRect(edit, AppColors::warning());
        p->fillRect(del, theme.color(ColorRole::Error));
        p->setFont(theme.text(TextRole::BodyMedium).font());
        p->setPen(theme.color(ColorRole::OnError));
        p->drawText(edit, Qt::AlignCenter, S::common_edit());
        p->drawText(del, Qt::AlignCenter, S::common_delete());
    }
    p->restore();
}

BudgetCategoryListView::BudgetCategoryListView(QWidget *parent)
    : QListView(parent)
    , _model(new BudgetCategoryListModel(this))
    , _delegate(new BudgetCategoryDelegate(this))
{
    setObjectName(QStringLiteral("budget_category_list"));
    // Neither setter takes ownership, so the model and the delegate are created as children of
    // this view.
    setModel(_model);
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
}

void BudgetCategoryListView::setRows(QList<BudgetCategoryRow> rows)
{
    _model->setRows(std::move(rows));
    // Fixed at the full height of the rows, 228 for three of them, so the list has nothing to
    // scroll itself.
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

void BudgetCategoryListView::setSlideRatio(double ratio)
{
    _delegate->slideRatio = ratio;
    viewport()->update();
}

QSize BudgetCategoryListView::sizeHint() const
{
    return { 200, _model->rowCount() * BudgetCategoryDelegate::kRowHeight };
}

// visualRect is in viewport coordinates, like the mouse positions compared with it. With a box
// from 280 to 400, Edit starts at 280 and Delete at 340.
QRect BudgetCategoryListView::actionRect(int row, Action action) const
{
    const QRectF box
        = budget_category_list_detail::actionsBox(visualRect(_model->index(row)), _delegate->slideRatio);
    const double half = box.width() / 2;
    return QRectF(box.left() + (action == Edit ? 0 : half), box.top(), half, box.height()).toRect();
}

void BudgetCategoryListView::mousePressEvent(QMouseEvent *e)
{
    _pressPos = e->position().toPoint();
    // The row is -1 when the press misses the rows, which rules out a slide until the next press.
    _pressRow = indexAt(_pressPos).row();
    _slid = false;
    e->accept();
}

void BudgetCategoryListView::mouseMoveEvent(QMouseEvent *e)
{
    if (!_editable || _pressRow < 0 || _slid)
        return;
    const QPoint d = e->position().toPoint() - _pressPos;
    // The drag has to pass 24 pixels and be more sideways than vertical: (-30, 10) opens the
    // pressed row, while (-24, 0) and (-30, 40) do nothing.
    if (std::abs(d.x()) > budget_category_list_detail::kSlideThreshold && std::abs(d.x()) > std::abs(d.y())) {
        _slid = true;
        if (d.x() < 0)
            _model->openSlide(_pressRow);
        else
            _model->closeSlide();
    }
}

void BudgetCategoryListView::mouseReleaseEvent(QMouseEvent *e)
{
    // The release that ends a slide must not count as a tap, nor close the row that the slide just
    // opened.
    if (_slid || !_editable) {
        _slid = false;
        return;
    }
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int open = _model->openSlideRow();
    if (open >= 0) {
        if (index.row() == open) {
            for (Action a : { Edit, Delete }) {
                if (actionRect(open, a).contains(pos)) {
                    // Copied, since the callback may lead to other rows being set while it still
                    // uses the budget.
                    const UserBudget budget = _model->rowAt(open).budget;
                    _model->closeSlide();
                    if (onAction)
                        onAction(budget, a);
                    return;
                }
            }
        }
        // While a row is open, a release outside its two buttons only closes it and reports no
        // tap.
        _model->closeSlide();
        return;
    }
    if (index.isValid() && index.row() == _pressRow && onTap)
        onTap(_model->rowAt(index.row()).budget);
}

// Opens the row without a drag; a position below the last row has no valid index and is ignored.
void BudgetCategoryListView::contextMenuEvent(QContextMenuEvent *e)
{
    if (!_editable)
        return;
    const QModelIndex index = indexAt(e->pos());
    if (index.isValid())
        _model->openSlide(index.row());
}

void BudgetCategoryListView::keyPressEvent(QKeyEvent *e)
{
    // Escape is used up only while a row is open; otherwise it goes on to QListView like other
    // keys.
    if (e->key() == Qt::Key_Escape && _model->openSlideRow() >= 0) {
        _model->closeSlide();
        return;
    }
    QListView::keyPressEvent(e);
}
