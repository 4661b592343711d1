/*
 * Keeps the chosen marks as bits of one integer beside a feature switch that gates every change to
 * them. A second set of stateless rules picks the mode and title of a flagged list by testing
 * which of two totals is non-zero.
 */
#include "core/bill/bill_flag_state.h"

#include "common/records/bill.h"
#include "core/settings/user_switches.h"
#include "generated/l10n/s.h"

BillFlagState::BillFlagState(int flag, std::optional<int> billType)
    : _flag(flag)
    , _billType(billType)
{
}

bool BillFlagState::showsBudgetRow() const
{
    // With no bill type given the comparison is true, so the row shows.
    return _billType != Bill::Income;
}

bool BillFlagState::toggle(int bit)
{
    if (!_featureOn)
        return false;
    // Flips only the given bit: 1 with bit 2 becomes 3, and bit 1 then leaves 2.
    _flag = isSet(bit) ? (_flag & ~bit) : (_flag | bit);
    return true;
}

bool BillFlagState::flipSwitch()
{
    _featureOn = !_featureOn;
    return !_featureOn;
}

void BillFlagState::storeSwitchOff()
{
    UserSwitches::switchOff(UserSwitch::BillFlag, Json(false));
}

int BillFlagListMode::initialMode(double notBudgetTotal, double notCountTotal, int initialPage)
{
    const bool budget = notBudgetTotal != 0;
    const bool count = notCountTotal != 0;
    if (budget && count)
        return initialPage == 1 ? NotBudgetMode : NotCountMode;
    if (budget)
        return NotBudgetMode;
    return NotCountMode;
}

bool BillFlagListMode::showsSegments(double notBudgetTotal, double notCountTotal)
{
    return notBudgetTotal != 0 && notCountTotal != 0;
}

QString BillFlagListMode::title(double notBudgetTotal, double notCountTotal, const QString &givenTitle)
{
    const bool budget = notBudgetTotal != 0;
    const bool count = notCountTotal != 0;
    if (budget && !count)
        return S::bill_flag_not_budget() + S::bill_list_sheet_title_suffix();
    if (count && !budget)
        return S::bill_flag_not_count() + S::bill_list_sheet_title_suffix();
    // Reached when both totals are non-zero or both are zero.
    return givenTitle;
}
