#pragma once

#include "ui/billsheets/bill_list_sheet_v2.h"

// The bills of one type, optionally without those not counted.
class BillListByTypeSheetV2 : public BillListSheetV2 {
public:
    BillListByTypeSheetV2(
        BillListFilterOptions options, int billType, bool excludeNotCount, QWidget *parent = nullptr);

protected:
    QCoro::Task<Result<QList<Bill>>> load() override;

private:
    int _billType;
    bool _excludeNotCount;
};
