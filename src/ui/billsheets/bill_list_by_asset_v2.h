#pragma once

#include "bean/asset.h"
#include "ui/billsheets/bill_list_sheet_v2.h"

// One account's bills of a month with its inflow and outflow under the
// title; in the account's creation month its initial amount counts and is
// shown below.
class BillListByAssetV2 : public BillListSheetV2 {
public:
    BillListByAssetV2(
        BillListFilterOptions options, Asset asset, bool withInitValue, QWidget *parent = nullptr);

    BillListSheetRules::Flow flow() const;
    // "Inflow:…, Outflow:…" as shown.
    QString flowText() const;

protected:
    QCoro::Task<Result<QList<Bill>>> load() override;
    QWidget *buildHeaderExtra() override;
    void refreshHeader() override;

private:
    Asset _asset;
    bool _withInitValue;
    QLabel *_flowLabel = nullptr;
};
