/*
 * Builds a numbered tips sheet by giving the base class callbacks that measure, paint and label
 * rows from _items. Text tips are wholly painted; a tip holding a view paints only its number, and
 * the live widget is laid over that row afterwards.
 */
#include "ui/widget/tipssheet/index_tips_list_sheet.h"

#include <QHBoxLayout>

IndexTipsListSheet::IndexTipsListSheet(
    BaseTipsListSheetOptions options, QList<IndexTip> items, QWidget *parent)
    : BaseTipsListSheet(std::move(options), parent)
    , _items(std::move(items))
{
    ListSheetRowPainter rows;
    rows.height = [this](int i, int width) {
        const IndexTip &tip = _items.at(i);
        const ListItemWidget row { i, tip.view ? QString() : tip.text };
        if (!tip.view)
            return row.height(width);
        // The view is measured at the width of its slot beside the number, not the full row width,
        // so wrapped content gets enough height.
        const int viewH = tip.view->hasHeightForWidth()
            ? tip.view->heightForWidth(ListItemWidget::viewRect(QRect(0, 0, width, 0)).width())
            : tip.view->sizeHint().height();
        return std::max(row.height(width), viewH + 16);
    };
    rows.paint = [this](QPainter &p, const QRect &r, int i) {
        const IndexTip &tip = _items.at(i);
        ListItemWidget { i, tip.view ? QString() : tip.text }.paint(p, r);
    };
    setRows(int(_items.size()), rows, [this](int i) {
        const IndexTip &tip = _items.at(i);
        return QString::number(i + 1) + QStringLiteral("，")
            + (tip.view ? tip.view->accessibleName() : tip.text);
    });
    // Tips that are views ride on their rows, beside the painted number.
    for (int i = 0; i < _items.size(); ++i) {
        QWidget *v = _items.at(i).view;
        if (!v)
            continue;
        auto *holder = new QWidget();
        // Margins come from a sample 1000 × 100 row. QRect::right() is inclusive, hence the extra
        // 1: a slot ending at x = 999 gives 1000 - 999 - 1 = 0.
        const QRect slot = ListItemWidget::viewRect(QRect(0, 0, 1000, 100));
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(slot.left(), slot.top(), 1000 - slot.right() - 1, 100 - slot.bottom() - 1);
        row->addWidget(v);
        list()->setIndexWidget(list()->listModel()->index(i), holder);
    }
}
