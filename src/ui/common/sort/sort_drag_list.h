#pragma once

#include "ui/base/animations.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <functional>

// The drag list of the ordering pages: a pressed row that moves follows the
// pointer raised over the others (shadow and a slight scale, elevation up
// to 8), the rows it passes make room, and the drop puts it there. Alt+Up
// and Alt+Down move the current row: the keyboard form of dragging.
class SortDragList : public QListView {
public:
    static constexpr double kMaxElevation = 8;
    explicit SortDragList(int rowHeight, QWidget *parent = nullptr)
        : QListView(parent)
        , kRowHeight(rowHeight)
    {
    }
    // The ordering pages' common set-up: a bare single-selection list over
    // `model`, scrolled by pixel and painted through `paintRow`.
    void setUp(QAbstractItemModel *model, const QString &name);

    const int kRowHeight;
    std::function<void(int row, int delta)> onMove;
    std::function<void(int from, int to)> onDrop;
    // Paints one row in its rect; `first` and `last` round the card's ends.
    std::function<void(QPainter *, const QRectF &, const QModelIndex &, bool first, bool last)> paintRow;

    int draggedRow() const { return _dragRow; }
    int dropTarget() const { return _target; }
    double elevation() const { return _elevation; }

    // Where row `row` is drawn while a drag runs: its place after the
    // dragged row moved to the target.
    int shownPosition(int row) const
    {
        if (_dragRow < 0)
            return row;
        if (row == _dragRow)
            return _target;
        if (_dragRow < _target && row > _dragRow && row <= _target)
            return row - 1;
        if (_target < _dragRow && row >= _target && row < _dragRow)
            return row + 1;
        return row;
    }
    // The raised row's card: at the pointer, scaled up with the elevation.
    QRectF raisedRect() const
    {
        const QRectF base(12, _pointerY - _grabOffset, viewport()->width() - 24, kRowHeight);
        const double grow = 1 + 0.03 * _elevation / kMaxElevation;
        const QPointF c = base.center();
        return QRectF(c.x() - base.width() * grow / 2, c.y() - base.height() * grow / 2, base.width() * grow,
            base.height() * grow);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if ((e->modifiers() & Qt::AltModifier) && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
            if (onMove && currentIndex().isValid())
                onMove(currentIndex().row(), e->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
        QListView::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        QListView::mousePressEvent(e);
        const QModelIndex i = indexAt(e->position().toPoint());
        _pressRow = e->button() == Qt::LeftButton && i.isValid() ? i.row() : -1;
        _pressPos = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPoint pos = e->position().toPoint();
        if (_dragRow < 0 && _pressRow >= 0 && (e->buttons() & Qt::LeftButton)
            && (pos - _pressPos).manhattanLength() >= QApplication::startDragDistance())
            beginDrag(pos);
        if (_dragRow < 0) {
            QListView::mouseMoveEvent(e);
            return;
        }
        _pointerY = pos.y() + verticalOffset();
        const int n = model()->rowCount();
        const double top = _pointerY - _grabOffset;
        _target = std::clamp(int(std::floor(top / kRowHeight + 0.5)), 0, n - 1);
        viewport()->update();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        _pressRow = -1;
        if (_dragRow < 0) {
            QListView::mouseReleaseEvent(e);
            return;
        }
        const int from = _dragRow;
        const int to = _target;
        _dragRow = -1;
        _target = -1;
        Animations::run(this, _elevation, 0, 120, QEasingCurve::OutCubic, [this](double v) {
            _elevation = v;
            viewport()->update();
        });
        viewport()->update();
        if (from != to && onDrop)
            onDrop(from, to);
    }
    void paintEvent(QPaintEvent *e) override
    {
        // While a drag runs rows are drawn away from their own places, so a
        // repaint of part of the list (a press, a hover) must take in all of it.
        if (_dragRow >= 0 && !QRegion(viewport()->rect()).subtracted(e->region()).isEmpty())
            viewport()->update();
        QListView::paintEvent(e);
        if (_dragRow < 0)
            return;
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(0, -verticalOffset());
        const QRectF card = raisedRect();
        // A soft shadow: rings of falling alpha under the card, lower as it rises.
        QColor shadow(0, 0, 0);
        const int rings = int(std::ceil(_elevation));
        for (int k = rings; k >= 1; --k) {
            shadow.setAlphaF(0.05 * (1.0 - double(k) / (rings + 1)) + 0.01);
            p.setPen(Qt::NoPen);
            p.setBrush(shadow);
            p.drawRoundedRect(card.adjusted(-k, -k + _elevation / 2, k, k + _elevation / 2), 10 + k, 10 + k);
        }
        if (paintRow)
            paintRow(&p, card, model()->index(_dragRow, 0), true, true);
    }

private:
    void beginDrag(QPoint pos)
    {
        _dragRow = _pressRow;
        _target = _pressRow;
        _grabOffset = _pressPos.y() + verticalOffset() - _pressRow * kRowHeight;
        _pointerY = pos.y() + verticalOffset();
        Animations::run(this, _elevation, kMaxElevation, 150, QEasingCurve::OutCubic, [this](double v) {
            _elevation = v;
            viewport()->update();
        });
    }

    int _pressRow = -1;
    QPoint _pressPos;
    int _dragRow = -1;
    int _target = -1;
    double _grabOffset = 0;
    double _pointerY = 0;
    double _elevation = 0;
};

// Rows in their shown places; the dragged row leaves a gap where it will land.
class SortDragRowDelegate : public QStyledItemDelegate {
public:
    explicit SortDragRowDelegate(SortDragList *list)
        : QStyledItemDelegate(list)
        , _list(list)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { option.rect.width(), _list->kRowHeight };
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.row() == _list->draggedRow())
            return;
        const int count = index.model()->rowCount();
        const int shown = _list->shownPosition(index.row());
        const QRectF r = QRectF(option.rect)
                             .translated(0, (shown - index.row()) * _list->kRowHeight)
                             .adjusted(12, 0, -12, 0);
        if (_list->paintRow)
            _list->paintRow(p, r, index, shown == 0, shown == count - 1);
    }

private:
    SortDragList *_list;
};

inline void SortDragList::setUp(QAbstractItemModel *model, const QString &name)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setModel(model);
    setItemDelegate(new SortDragRowDelegate(this));
}
