/*
 * A bill-list sheet for bills with one of two flags, where _flagMode decides which of them load()
 * reads. The constructor settles the mode from both amounts and the initial tab. When tabs are
 * shown, a tap comes back through setFlagMode(), which stores the mode and reads the list again.
 */
#include "ui/billsheets/bill_list_by_bill_flag_v2.h"

#include "generated/l10n/s.h"
#include "ui/billsheets/bill_list_tabs_block.h"

BillListByBillFlagV2::BillListByBillFlagV2(BillListFilterOptions options, double notBudgetMoney,
    double notCountMoney, int initialTab, QWidget *parent)
    : BillListSheetV2(
        std::move(options),
        [] {
            Look l;
            l.roundFirstRow = false;
            return l;
        }(),
        parent)
    , _notBudgetMoney(notBudgetMoney)
    , _notCountMoney(notCountMoney)
    , _flagMode(BillListSheetRules::flagMode(notBudgetMoney, notCountMoney, initialTab))
{
}

bool BillListByBillFlagV2::showsTabs() const
{
    return BillListSheetRules::showsFlagTabs(_notBudgetMoney, _notCountMoney);
}

QCoro::Task<Result<QList<Bill>>> BillListByBillFlagV2::load()
{
    co_return co_await BillListSheetRules::loadFlagged(query(), _flagMode);
}

QWidget *BillListByBillFlagV2::buildHeaderExtra()
{
    if (!showsTabs())
        return nullptr;
    const QList<std::pair<QString, int>> items { { S::bill_flag_not_count(), 0 },
        { S::bill_flag_not_budget(), 1 } };
    QPointer<BillListByBillFlagV2> self = this;
    // The tabs carry 0 and 1 while the mode has its own constants, so both directions are mapped:
    // kFlagNotBudget is tab 1, any other mode tab 0.
    _tabs = new BillListSegmentedControl(
        items, _flagMode == BillListSheetRules::kFlagNotBudget ? 1 : 0, [self](int tab) {
            if (self)
                self->setFlagMode(
                    tab == 1 ? BillListSheetRules::kFlagNotBudget : BillListSheetRules::kFlagNotCount);
        });
    return new BillListTabsBlock(_tabs);
}

void BillListByBillFlagV2::setFlagMode(int mode)
{
    // Stored first, as load() reads it. select() calls back only for a new value, which ends the
    // round trip between the control and this method.
    _flagMode = mode;
    if (_tabs)
        _tabs->select(mode == BillListSheetRules::kFlagNotBudget ? 1 : 0);
    QPointer<BillListByBillFlagV2> self = this;
    // The pointer is a parameter, not a capture: the coroutine frame keeps its parameters, while
    // captures would go with the temporary lambda.
    fireAndForget(
        [](QPointer<BillListByBillFlagV2> s) -> QCoro::Task<> {
            if (s)
                co_await s->loadDataFromLocal();
        }(self),
        "flag sheet tab");
}
