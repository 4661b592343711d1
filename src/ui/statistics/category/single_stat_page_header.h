#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "core/statistics/single_stat_chart_rules.h"

#include <QWidget>

class StatTopItemsCellWidget;

// The grid of totals, counts and averages at the top of the single
// statistics card; two averages explain themselves in a dialog and the flag
// totals open the flagged bills on category and member pages.
class SingleStatePageHeader : public QWidget {
    Q_OBJECT
public:
    SingleStatePageHeader(
        SingleStatFilter filter, DateFilter date, const BillListCore &list, QWidget *parent = nullptr);

    const QList<SingleStatHeaderCell> &cells() const { return _cells; }
    QList<StatTopItemsCellWidget *> cellWidgets() const { return _widgets; }
    void onCell(const SingleStatHeaderCell &cell);

private:
    SingleStatFilter _filter;
    DateFilter _date;
    QList<SingleStatHeaderCell> _cells;
    QList<StatTopItemsCellWidget *> _widgets;
    double _notBudget = 0;
    double _notCount = 0;
};
