#pragma once

#include "bean/book_config.h"
#include "common/records/category.h"
#include "ui/billsheets/bill_list_sheet_v2.h"

// One category's bills of the period (with its children's when asked),
// reimbursement records and packs left out.
class BillListByCategoryV2 : public BillListSheetV2 {
public:
    BillListByCategoryV2(BillListFilterOptions options, Category category,
        std::optional<BookConfig> bookConfig, bool withSubCategories, QWidget *parent = nullptr);

protected:
    QCoro::Task<Result<QList<Bill>>> load() override;
    void onStatTapped() override;

private:
    Category _category;
    std::optional<BookConfig> _bookConfig;
    bool _withSubCategories;
};
