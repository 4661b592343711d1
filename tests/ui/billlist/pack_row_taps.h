#pragma once

#include "common/records/bill.h"
#include "support/await.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"

#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

// The row of `view` that shows the reimbursement pack `packId`; -1 when none.
inline int packRowOf(QListView *view, qint64 packId)
{
    for (int i = 0; i < view->model()->rowCount(); ++i) {
        const std::optional<Bill> b = billAtIndex(view->model()->index(i, 0));
        if (b && b->type == Bill::BaoxiaoPack && b->packId == packId)
            return i;
    }
    return -1;
}

// Clicks the pack's row once it is listed, checks that `route` opens on top
// and goes back to `back`.
inline void tapPackRow(QListView *view, Navigator *nav, qint64 packId, const char *route, const char *back)
{
    ASSERT_TRUE(pumpUntil([&] { return packRowOf(view, packId) >= 0; }, 3000)) << packId;
    const QModelIndex index = view->model()->index(packRowOf(view, packId), 0);
    view->scrollTo(index);
    pumpEvents(10);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    ASSERT_TRUE(pumpUntil([&] { return nav->top() && nav->top()->name() == route; }, 3000)) << route;
    nav->pop();
    ASSERT_TRUE(pumpUntil([&] { return nav->top() && nav->top()->name() == back; }, 3000)) << back;
}
