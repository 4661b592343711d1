#include "core/search/bill_list_figures.h"

#include "bean/billlist/range_bill_list_month.h"

BillListFigures BillListFigures::of(const BillListCore &list)
{
    BillListFigures f;
    f.count = list.bills().size();
    f.statSet = list.statSet();
    f.typeCounts = list.typeCounts();
    return f;
}

void BillListFigures::add(const BillListFigures &part)
{
    count += part.count;
    // The set's own adders, so every amount is added as a list adds it.
    statSet.copy(part.statSet);
    for (auto it = part.typeCounts.cbegin(); it != part.typeCounts.cend(); ++it)
        typeCounts[it.key()] += it.value();
}

namespace search_figures {

BillListFigures ofPlainRows(const BillTypeSums &sums)
{
    // A plain row has no currency, refund, fee or flag: a list adds its
    // amount to the one part its type feeds (the parts of an account's
    // flows are left out: a search has no account).
    BillListFigures f;
    StatSet &s = f.statSet;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const BillTypeSum &sum = it.value();
        f.count += sum.count;
        f.typeCounts.insert(it.key(), int(sum.count));
        switch (it.key()) {
        case Bill::Spend:
            s.pureSpend = sum.positive;
            break;
        case Bill::Income:
            s.pureIncome = sum.positive;
            break;
        case Bill::Transfer:
            s.transfer = sum.total;
            break;
        case Bill::CreditRepay:
            s.creditHuanKuan = sum.total;
            break;
        case Bill::InterestExpense:
            s.zhaiwuLixiSpend = sum.positive;
            break;
        case Bill::InterestIncome:
            s.zhaiwuLixiIncome = sum.positive;
            break;
        case Bill::Refund:
            s.refund = sum.total;
            break;
        default:
            break; // debts and reimbursement records feed no figure a search shows
        }
    }
    return f;
}

QHash<QDate, StatSet> monthsOf(const RangeBillListMonth &list)
{
    QHash<QDate, StatSet> months;
    const auto &items = list.items();
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i)
        if (const BillGroupMonth *g = list.groupAt(i))
            months.insert(billMonthKey(g->time), g->statSet);
    return months;
}

} // namespace search_figures
