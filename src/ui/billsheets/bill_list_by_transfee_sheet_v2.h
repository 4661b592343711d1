#pragma once

#include "ui/billsheets/bill_list_sheet_v2.h"

// Bills carrying a transfer fee (`isFee`) or a discount.
class BillListByTransfeeSheetV2 : public BillListSheetV2 {
public:
    // The fixed titles its callers give.
    static QString feeTitle();
    static QString discountTitle();

    BillListByTransfeeSheetV2(BillListFilterOptions options, bool isFee, QWidget *parent = nullptr);

protected:
    QCoro::Task<Result<QList<Bill>>> load() override;

private:
    bool _isFee;
};
