/*
 * Shows a sheet's rows without holding its items. The model keeps a count and a label callback,
 * and the delegate asks the owner's callbacks for row heights and painting. Clicks and the confirm
 * keys end in the same tap function, which hands the row index to the owner. A new count resets
 * the model before the layout is scheduled, while changed content needs only the layout.
 */
#include "ui/widget/sheet/listsheet/list_sheet_view.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

void ListSheetModel::setCount(int count)
{
    // A reset drops the view's current index, so an index into the old list cannot linger.
    // Negative counts become 0.
    beginResetModel();
    _count = std::max(0, count);
    endResetModel();
}

int ListSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : _count;
}

QVariant ListSheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _count)
        return {};
    if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && _label)
        return _label(index.row());
    return {};
}

QSize ListSheetDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view lays rows out without a width in the option: rows that wrap
    // their text measure against the viewport.
    int w = option.rect.width();
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (w <= 0 && view)
        w = view->viewport()->width();
    w = std::max(0, w);
    return { w, row.height ? row.height(index.row(), w) : 0 };
}

void ListSheetDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The owner's callback may change pen, brush or clip; restoring the painter keeps that out of
    // the overlays and the next rows.
    p->save();
    if (row.paint)
        row.paint(*p, option.rect, index.row());
    p->restore();
    const AppTheme &theme = currentTheme();
    const bool pressed = (option.state & QStyle::State_Sunken) != 0;
    const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
    if (pressed || hovered)
        p->fillRect(option.rect, colorWithOpacity(theme.color(ColorRole::OnSurface), pressed ? 0.1 : 0.04));
    const auto *view = dynamic_cast<const ListSheetView *>(option.widget);
    if ((option.state & QStyle::State_HasFocus) && view && view->showsFocusRing()) {
        p->save();
        p->setPen(QPen(theme.color(ColorRole::Secondary), 1.5));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        p->restore();
    }
}

ListSheetView::ListSheetView(QWidget *parent)
    : QListView(parent)
    , _model(new ListSheetModel(this))
    , _delegate(new ListSheetDelegate(this))
{
    setObjectName(QStringLiteral("list_sheet_list"));
    setModel(_model);
    setItemDelegate(_delegate);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { tap(index); });
}

void ListSheetView::setShrinkWrap(bool shrinkWrap)
{
    _shrinkWrap = shrinkWrap;
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Preferred lets the row height act as the wanted height; Expanding claims spare room instead.
    setSizePolicy(QSizePolicy::Expanding, shrinkWrap ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    updateGeometry();
}

int ListSheetView::contentHeight(int width) const
{
    if (!_delegate->row.height)
        return 0;
    int h = 0;
    // Each row is measured, so the cost grows with the count. Three rows of 56 give 168.
    for (int i = 0; i < _model->count(); ++i)
        h += _delegate->row.height(i, width);
    return h;
}

void ListSheetView::setRowCount(int count)
{
    _model->setCount(count);
    rowsChanged();
}

void ListSheetView::rowsChanged()
{
    // The layout runs later from the event loop, so several changes in a row share one pass. The
    // updateGeometry call makes the parent layout ask for the size again.
    scheduleDelayedItemsLayout();
    viewport()->update();
    updateGeometry();
}

QSize ListSheetView::sizeHint() const
{
    if (!_shrinkWrap)
        return QListView::sizeHint();
    // Rows that wrap need a real width to be measured, so a view still 0 wide assumes 360.
    const int w = width() > 0 ? width() : 360;
    return { w, heightForWidth(w) };
}

QSize ListSheetView::minimumSizeHint() const
{
    // Lets the parent make the list shorter than its rows, which then scroll.
    return { 0, 0 };
}

int ListSheetView::heightForWidth(int width) const
{
    return contentHeight(width) + 2 * frameWidth();
}

void ListSheetView::keyPressEvent(QKeyEvent *e)
{
    // Any key turns the focus outline on; the repaint shows it even when the current row stays the
    // same.
    _keyboard = true;
    viewport()->update();
    // Holding a key down taps once, because its repeats go to the base class instead.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
        && !e->isAutoRepeat() && currentIndex().isValid()) {
        // Accepted before the tap, since the callback may destroy this view; nothing after the
        // call touches it.
        e->accept();
        tap(currentIndex());
        return;
    }
    QListView::keyPressEvent(e);
}

void ListSheetView::mousePressEvent(QMouseEvent *e)
{
    _keyboard = false;
    QListView::mousePressEvent(e);
}

void ListSheetView::focusInEvent(QFocusEvent *e)
{
    // Focus gained by a click or from code leaves the outline off until a key is pressed.
    _keyboard = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    // Keyboard users land on the first row.
    if (!currentIndex().isValid() && _model->count() > 0)
        setCurrentIndex(_model->index(0));
    QListView::focusInEvent(e);
}

void ListSheetView::tap(const QModelIndex &index)
{
    if (!index.isValid() || !_onTap)
        return;
    // Destroying the view also destroys its stored callback, so a local copy keeps the running one
    // alive.
    const auto onTap = _onTap; // the callback may close the sheet
    onTap(index.row());
}
