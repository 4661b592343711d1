#pragma once

#include "ui/billsheets/bill_list_sheet_v2.h"

// The bills of one period, over the plain range of the date filter.
class BillListByDateV2 : public BillListSheetV2 {
public:
    explicit BillListByDateV2(BillListFilterOptions options, QWidget *parent = nullptr);

protected:
    QCoro::Task<Result<QList<Bill>>> load() override;
};
