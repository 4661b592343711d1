#pragma once

#include "ui/billsheets/bill_list_sheet_v2.h"

// Expenses and reimbursable expenses refunded for more than they cost.
class BillListByRefundDiffV2 : public BillListSheetV2 {
public:
    explicit BillListByRefundDiffV2(BillListFilterOptions options, QWidget *parent = nullptr);

protected:
    QCoro::Task<Result<QList<Bill>>> load() override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
};
