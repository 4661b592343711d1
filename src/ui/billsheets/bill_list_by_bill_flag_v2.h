#pragma once

#include "ui/billsheets/bill_list_sheet_v2.h"

// The flagged bills behind a figure: not counted in income and expense
// (mode 1) or kept out of budgets (mode 2); with both amounts present two
// tabs switch between them.
class BillListByBillFlagV2 : public BillListSheetV2 {
public:
    BillListByBillFlagV2(BillListFilterOptions options, double notBudgetMoney, double notCountMoney,
        int initialTab, QWidget *parent = nullptr);

    int flagMode() const { return _flagMode; }
    bool showsTabs() const;
    // A tab change: the mode follows and the list reads again without the
    // loading indicator.
    void setFlagMode(int mode);
    BillListSegmentedControl *tabs() const { return _tabs; }

protected:
    QCoro::Task<Result<QList<Bill>>> load() override;
    QWidget *buildHeaderExtra() override;

private:
    double _notBudgetMoney;
    double _notCountMoney;
    int _flagMode;
    BillListSegmentedControl *_tabs = nullptr;
};
