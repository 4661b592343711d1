#pragma once

#include "ui/widget/tipssheet/base_tips_list_sheet.h"

#include <QList>

// Tips shown as numbered rows; a tip that is a view stands beside its number.
class IndexTipsListSheet : public BaseTipsListSheet {
public:
    IndexTipsListSheet(BaseTipsListSheetOptions options, QList<IndexTip> items, QWidget *parent = nullptr);
    const QList<IndexTip> &items() const { return _items; }

private:
    QList<IndexTip> _items;
};
