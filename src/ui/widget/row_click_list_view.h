#pragma once

#include <QListView>
#include <QMouseEvent>

#include <functional>

// A list whose released clicks on a row report the row and where in it the
// click fell (for rows that hold more than one target).
class RowClickListView : public QListView {
public:
    using QListView::QListView;
    std::function<void(int row, QPoint inRow)> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QListView::mouseReleaseEvent(e);
        const QPoint pos = e->position().toPoint();
        const QModelIndex i = indexAt(pos);
        if (i.isValid() && onClick)
            onClick(i.row(), pos - visualRect(i).topLeft());
    }
};
