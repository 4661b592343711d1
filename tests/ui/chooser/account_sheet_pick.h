#pragma once

#include "support/await.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"

#include <QTest>

#include <gtest/gtest.h>

// The account sheet on top of `nav`, once it shows; the class has no
// meta-object of its own, so it is found by its route's content.
inline ChooseAssetSheetV2 *accountSheetOn(Navigator *nav)
{
    return nav->top() ? dynamic_cast<ChooseAssetSheetV2 *>(nav->top()->content()) : nullptr;
}

// Picks the account `id` in the account sheet that is open (in list mode), by
// keys as a person does, and waits for the sheet to close.
inline void pickAccountInSheet(Navigator *nav, qint64 id)
{
    ChooseAssetSheetV2 *sheet = nullptr;
    pumpUntil(
        [&] {
            sheet = accountSheetOn(nav);
            if (sheet && sheet->isVisible() && !sheet->loading() && !sheet->items().isEmpty())
                return true;
            sheet = nullptr;
            return false;
        },
        8000);
    ASSERT_NE(sheet, nullptr) << "no account sheet";
    int row = -1;
    for (int i = 0; i < sheet->items().size(); ++i)
        if (sheet->items()[i].asset && sheet->items()[i].asset->assetId == id)
            row = i;
    ASSERT_GE(row, 0) << id;
    ListSheetView *list = sheet->listView();
    list->setFocus();
    list->setCurrentIndex(list->listModel()->index(row));
    QTest::keyClick(list, Qt::Key_Return);
    pumpUntil([&] { return accountSheetOn(nav) == nullptr; }, 8000);
    ASSERT_EQ(accountSheetOn(nav), nullptr) << "the sheet stays open";
}
