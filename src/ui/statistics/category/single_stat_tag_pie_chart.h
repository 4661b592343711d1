#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "core/statistics/single_stat_chart_rules.h"

#include <QWidget>

class DVPieChart;
class SwitchButton;

// The ring of a tag group's tags on its single statistics page, by amount
// of the bills carrying each tag; labels in percent or in money.
class SingleStatTagPieChart : public QWidget {
    Q_OBJECT
public:
    SingleStatTagPieChart(SingleStatFilter filter, const BillListCore &list, QWidget *parent = nullptr);

    const QList<SingleStatTagSlice> &slices() const { return _slices; }
    int pieShowType() const { return _type; }
    bool moneyLabels() const { return _moneyLabels; }
    SwitchButton *typeSwitch() const { return _typeSwitch; }
    SwitchButton *labelSwitch() const { return _labelSwitch; }
    void setType(int type);
    void setMoneyLabels(bool money);

private:
    void rebuild();

    SingleStatFilter _filter;
    const BillListCore &_list;
    int _type = 0;
    bool _moneyLabels = false;
    QList<SingleStatTagSlice> _slices;
    QWidget *_body = nullptr;
    SwitchButton *_typeSwitch = nullptr;
    SwitchButton *_labelSwitch = nullptr;
};
