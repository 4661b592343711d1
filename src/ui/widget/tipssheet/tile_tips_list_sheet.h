#pragma once

#include "ui/widget/tipssheet/base_tips_list_sheet.h"

#include <QList>

// Tips shown as tiles with a picture, a title and a text; never numbered.
class TileTipsListSheet : public BaseTipsListSheet {
public:
    TileTipsListSheet(BaseTipsListSheetOptions options, QList<TileItem> items, QWidget *parent = nullptr);
    const QList<TileItem> &items() const { return _items; }

private:
    QList<TileItem> _items;
};
