/*
 * Keeps the picked bills in a hash by id, so picking a bill again replaces its copy instead of
 * counting it twice. Each change emits changed() once, after the hash is updated, so listeners
 * read the new state. The totals are computed from the stored copies at every call.
 */
#include "core/baoxiao/select_bill_notifier.h"

#include "common/money/decimal.h"

void SelectBillNotifier::addAll(const QList<Bill> &bills)
{
    for (const Bill &b : bills)
        _bills.insert(b.id, b);
    emit changed();
}

void SelectBillNotifier::removeAll(const QList<Bill> &bills)
{
    for (const Bill &b : bills)
        _bills.remove(b.id);
    emit changed();
}

bool SelectBillNotifier::toggle(const Bill &bill)
{
    const bool selected = !_bills.contains(bill.id);
    if (selected)
        _bills.insert(bill.id, bill);
    else
        _bills.remove(bill.id);
    emit changed();
    return selected;
}

void SelectBillNotifier::clear()
{
    _bills.clear();
    emit changed();
}

double SelectBillNotifier::totalMoney() const
{
    double total = 0;
    for (const Bill &b : _bills) {
        const double v = b.getRealMoney();
        // Bills with nothing outstanding must not lower the total: 50, -20 and 30 give 80, not 60.
        if (v > 0)
            total = Decimal::add(total, v);
    }
    return total;
}

double SelectBillNotifier::totalEDMoney() const
{
    double total = 0;
    for (const Bill &b : _bills)
        if (b.hasBaoxiaoedCompat())
            total += b.getBaoXiaoedMoneyCompat();
    return total;
}

bool SelectBillNotifier::anyReimbursed() const
{
    return std::any_of(_bills.begin(), _bills.end(), [](const Bill &b) { return b.hasBaoxiaoedCompat(); });
}

std::shared_ptr<SelectBillNotifier> baoxiaoSelectProvider()
{
    // Weak, so that this static does not keep the selection alive; callers must hold the returned
    // pointer while they use it.
    static std::weak_ptr<SelectBillNotifier> held;
    std::shared_ptr<SelectBillNotifier> s = held.lock();
    if (!s) {
        s = std::make_shared<SelectBillNotifier>();
        held = s;
    }
    return s;
}
