/*
 * Shows a list of rows that the user reorders by dragging a handle at the right edge or with
 * Alt+Up and Alt+Down. The view turns a press and release, or a key, into a pair of row indexes;
 * the model checks them and changes its list, and only a move that took place reaches `onMove`.
 * The delegate paints straight from the model's row structs, since the model's roles give out just
 * the name. Nothing moves while the pointer is dragged: the list changes once, on release.
 */
#include "ui/common/sort/sort_rows_view.h"

#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/category/category_item.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

void SortRowsModel::setRows(QList<SortRow> rows)
{
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

bool SortRowsModel::moveRow(int from, int to)
{
    // With three rows, 0 to 2 passes while 0 to 3 and 1 to 1 are refused. The false result is what
    // keeps the view from calling `onMove` for a drop on the same row.
    if (from == to || from < 0 || to < 0 || from >= _rows.size() || to >= _rows.size())
        return false;
    // A reset makes the view drop its current index, so a caller that wants to keep it must set it
    // again. The move takes the row out and puts it in at `to`: A B C with 0 to 2 becomes B C A.
    beginResetModel();
    _rows.move(from, to);
    endResetModel();
    return true;
}

int SortRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant SortRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return _rows[index.row()].name;
    return {};
}

QRectF SortRowsDelegate::handleRect(const QRectF &row)
{
    // Used for both painting and hit testing, so the drawn grip and the area that starts a drag
    // stay the same.
    return QRectF(row.right() - 56, row.top(), 56, row.height());
}

QSize SortRowsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return { option.rect.width(), kRowHeight };
}

void SortRowsDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast holds only while the view works on a SortRowsModel directly; a proxy model in
    // between would break it.
    const auto *model = static_cast<const SortRowsModel *>(index.model());
    const SortRow &row = model->rows()[index.row()];
    const bool first = index.row() == 0;
    const bool last = index.row() == model->rowCount() - 1;
    const AppTheme &theme = currentTheme();
    const QRectF r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const double radius = 8;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // Strips as high as the corner radius square off the corners that meet a neighbour. A middle
    // row gets both strips and becomes a plain rectangle, while a single row is first and last at
    // once and keeps all four round corners.
    if (!first)
        path.addRect(QRectF(r.left(), r.top(), r.width(), radius));
    if (!last)
        path.addRect(QRectF(r.left(), r.bottom() - radius, r.width(), radius));
    // The strips overlap the rounded rectangle; with the default odd-even rule the overlaps would
    // be left unfilled.
    path.setFillRule(Qt::WindingFill);
    p->fillPath(path.simplified(), theme.color(ColorRole::CardBgV2));
    if (option.state & QStyle::State_HasFocus)
        p->fillPath(path.simplified(), theme.color(ColorRole::SelectedItemSoftBgV2));
    double x = r.left() + 16;
    if (row.withCategoryIcon) {
        const double size = getCategoryIconSize();
        CategoryIconOptions icon;
        icon.iconSize = size;
        paintCategoryIcon(*p, QPointF(x, r.center().y() - size / 2), row.name, row.icon, icon, theme);
        x += size + 12;
    }
    TextStyle style = theme.text(TextRole::BodyMedium);
    QFont font = style.font();
    if (row.color)
        font.setBold(true);
    p->setFont(font);
    p->setPen(row.color ? *row.color : theme.color(ColorRole::PrimaryTextV2));
    const QRectF handle = handleRect(r);
    // The name ends where the handle begins, and a longer one is cut with an ellipsis.
    p->drawText(QRectF(x, r.top(), handle.left() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
        p->fontMetrics().elidedText(row.name, Qt::ElideRight, int(handle.left() - x)));
    // The grip is rendered in device pixels and drawn into 24 logical ones, so at a ratio of 2 a
    // 48-pixel image stays sharp.
    const double dpr = p->device()->devicePixelRatioF();
    const QImage grip
        = IconPixmapCache::instance().icon(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"),
            QSize(int(24 * dpr), int(24 * dpr)), theme.color(ColorRole::Hint));
    p->drawImage(QRectF(handle.center().x() - 12, handle.center().y() - 12, 24, 24), grip);
    if (!last) {
        p->setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
        p->drawLine(QPointF(r.left() + 16, r.bottom()), QPointF(r.right(), r.bottom()));
    }
    p->restore();
}

SortRowsView::SortRowsView(SortRowsModel *model, QWidget *parent)
    : QListView(parent)
    , _model(model)
{
    setModel(model);
    // A view does not take ownership of its delegate, so the parent is what deletes it.
    setItemDelegate(new SortRowsDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setViewportMargins(12, 0, 12, 0);
    // The style's own selection colour is kept clear so that it does not cover the card the
    // delegate paints.
    setStyleSheet(QStringLiteral(
        "QListView { background: transparent; } QListView::item:selected { background: transparent; }"));
}

void SortRowsView::moveRow(int from, int to)
{
    if (_model->moveRow(from, to) && onMove)
        onMove(from, to);
}

void SortRowsView::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Forgets any earlier drag; only a press inside the handle sets a row again, while a press
    // elsewhere on a row just makes it current.
    _from = -1;
    if (index.isValid()) {
        if (SortRowsDelegate::handleRect(visualRect(index)).contains(pos))
            _from = index.row();
        setCurrentIndex(index);
    }
    e->accept();
}

void SortRowsView::mouseMoveEvent(QMouseEvent *e)
{
    // The base class is not called, so its own drag and selection handling stays out of the way.
    e->accept();
}

void SortRowsView::mouseReleaseEvent(QMouseEvent *e)
{
    if (_from < 0)
        return;
    const QModelIndex target = indexAt(e->position().toPoint());
    // A release over no row goes to an end of the list: above the top gives row 0, any other empty
    // spot the last row, which is 4 in a list of five.
    const int to = target.isValid() ? target.row() : (e->position().y() < 0 ? 0 : _model->rowCount() - 1);
    const int from = _from;
    // Cleared before the move, so no drag is pending when `onMove` runs.
    _from = -1;
    moveRow(from, to);
}

void SortRowsView::keyPressEvent(QKeyEvent *e)
{
    if ((e->modifiers() & Qt::AltModifier) && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        const int from = currentIndex().row();
        const int to = from + (e->key() == Qt::Key_Up ? -1 : 1);
        // Without a current row `from` is -1, and Alt+Down would then make `to` 0, so `from` needs
        // its own check.
        if (from >= 0 && to >= 0 && to < _model->rowCount()) {
            moveRow(from, to);
            // The model reset dropped the current index; setting it to the new place lets repeated
            // key presses carry the same row on.
            setCurrentIndex(_model->index(to, 0));
        }
        return;
    }
    QListView::keyPressEvent(e);
}

QWidget *buildSortTipsWidget(QWidget *parent)
{
    auto *hint = new QLabel(S::category_sort_by_drag(), parent);
    hint->setObjectName(QStringLiteral("sort_tips"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setContentsMargins(0, 12, 0, 12);
    hint->setFont(currentTheme().text(TextRole::BodySmall).font());
    bindThemePalette(hint, { { QPalette::WindowText, roleColor(ColorRole::SecondaryTextV2) } });
    return hint;
}
