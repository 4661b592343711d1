/*
 * Feeds the base list from _items: a temporary tile measures or paints a row on demand, and the
 * accessible label joins title and text. The callbacks capture this, so they must not outlive the
 * sheet.
 */
#include "ui/widget/tipssheet/tile_tips_list_sheet.h"

TileTipsListSheet::TileTipsListSheet(BaseTipsListSheetOptions options, QList<TileItem> items, QWidget *parent)
    : BaseTipsListSheet(std::move(options), parent)
    , _items(std::move(items))
{
    ListSheetRowPainter rows;
    rows.height = [this](int i, int width) { return TileTipsItemWidget { _items.at(i) }.height(width); };
    rows.paint
        = [this](QPainter &p, const QRect &r, int i) { TileTipsItemWidget { _items.at(i) }.paint(p, r); };
    setRows(int(_items.size()), rows,
        [this](int i) { return _items.at(i).title + QStringLiteral("，") + _items.at(i).text; });
}
