#pragma once

#include "ui/asset/preview/asset_list_model.h"
#include "ui/asset/preview/asset_list_page_kit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <functional>

// The account rows' list of the account list and the hidden accounts page.
namespace asset_list_view_detail {
constexpr int kSlideThreshold = 24;
// Travel before a drag counts as a slide or a pull.
constexpr int kGestureSlop = 8;
} // namespace asset_list_view_detail

// Clicks on the list carry their position, so a header can tell its fold
// line from its extra lines. A horizontal drag on an account row slides it
// open (to the leading side) or shut; the context-menu key or a right click
// opens it too, and the arrows, Enter and Escape work its actions. The list
// is a Tab stop of its own: Up and Down move its current account row, Enter
// opens it, and a focus that came by keys marks that row with the kit's ring.
class AssetListView : public QListView {
public:
    explicit AssetListView(AssetListModel *model, QWidget *parent)
        : QListView(parent)
        , _model(model)
    {
        // Sliding rows close when the list scrolls.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _model->closeSlide(); });
    }
    std::function<void(const QModelIndex &, QPoint)> onClick;
    std::function<void(int row, int action)> onSlideAction;
    // Enter on the current account row.
    std::function<void(const QModelIndex &)> onOpen;

    // Called once the pull-to-refresh indicator watches the viewport: the
    // filter installed last sees the events first, so this one decides
    // between a row slide and a pull before the indicator sees a move.
    void watchGestures() { viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched != viewport())
            return QListView::eventFilter(watched, e);
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(e);
            _pressPos = me->position().toPoint();
            _gesture = Gesture::Undecided;
            _dragged = false;
            break;
        }
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(e);
            if (!(me->buttons() & Qt::LeftButton) || _gesture == Gesture::None)
                break;
            const QPoint d = me->position().toPoint() - _pressPos;
            if (_gesture == Gesture::Undecided) {
                // Neither the list nor the pull sees a move until its
                // direction is known.
                if (std::max(std::abs(d.x()), std::abs(d.y())) < asset_list_view_detail::kGestureSlop)
                    return true;
                _dragged = true;
                if (std::abs(d.x()) > std::abs(d.y())) {
                    _gesture = Gesture::Slide;
                } else {
                    _gesture = Gesture::Pull;
                    _model->closeSlide();
                }
            }
            if (_gesture == Gesture::Pull)
                break;
            if (!_slid && std::abs(d.x()) > asset_list_view_detail::kSlideThreshold) {
                _slid = true;
                const QModelIndex index = indexAt(_pressPos);
                if (d.x() < 0 && index.isValid())
                    _model->openSlide(index.row());
                else
                    _model->closeSlide();
            }
            // A slide never becomes a pull, however far it drifts down.
            return true;
        }
        case QEvent::MouseButtonRelease:
            _gesture = Gesture::None;
            _slid = false;
            break;
        default:
            break;
        }
        return QListView::eventFilter(watched, e);
    }
    void focusInEvent(QFocusEvent *e) override
    {
        AssetListPageKit::listFocusIn(this, _model, e->reason());
        QListView::focusInEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        AssetListPageKit::listPressed(this);
        QListView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QListView::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton || _dragged)
            return;
        AssetListPageKit::releaseTap(
            this, _model, e->position().toPoint(), [this](int row, int action) { runAction(row, action); },
            onClick);
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        const QModelIndex index
            = e->reason() == QContextMenuEvent::Mouse ? indexAt(e->pos()) : currentIndex();
        if (index.isValid() && _model->openSlide(index.row()))
            e->accept();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        const int open = _model->openSlideRow();
        if (open < 0) {
            if (e->key() == Qt::Key_Menu
                || (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier))) {
                const QModelIndex index = currentIndex();
                if (index.isValid() && _model->openSlide(index.row())) {
                    _model->setSlideFocus(0);
                    return;
                }
            }
            if (AssetListPageKit::listKey(this, _model, e, onOpen))
                return;
            QListView::keyPressEvent(e);
            return;
        }
        if (!AssetListPageKit::slideKey(_model, e, [this](int row, int action) { runAction(row, action); }))
            QListView::keyPressEvent(e);
    }

private:
    void runAction(int row, int action)
    {
        // The slide closes before the action runs.
        _model->closeSlide();
        if (onSlideAction)
            onSlideAction(row, action);
    }

    enum class Gesture { None, Undecided, Slide, Pull };

    AssetListModel *_model;
    QPoint _pressPos;
    Gesture _gesture = Gesture::None;
    bool _slid = false;
    bool _dragged = false;
};
