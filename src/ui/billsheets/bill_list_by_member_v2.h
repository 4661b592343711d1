#pragma once

#include "bean/book_member.h"
#include "ui/billsheets/bill_list_sheet_v2.h"

// One book member's bills of the period, by kind: expense, income or any
// other type, chosen by three tabs.
class BillListByMemberV2 : public BillListSheetV2 {
public:
    BillListByMemberV2(
        BillListFilterOptions options, BookMember member, int billKind, QWidget *parent = nullptr);

    int currentKind() const { return _currentKind; }
    // A tab change: the list jumps to its top and loads again in full.
    void setKind(int kind);
    BillListSegmentedControl *tabs() const { return _tabs; }

protected:
    QCoro::Task<Result<QList<Bill>>> load() override;
    QWidget *buildHeaderExtra() override;
    void onStatTapped() override;

private:
    BookMember _member;
    int _currentKind;
    BillListSegmentedControl *_tabs = nullptr;
};
