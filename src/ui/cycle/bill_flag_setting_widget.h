#pragma once

#include "ui/widget/dv_option_item.h"

#include <functional>
#include <optional>

class QLabel;

// The "Bill Mark" row of the repeat task and instalment editors: shows the
// chosen flag bits and changes them through the bill flag sheet. Its flag
// is its own once created; the editor hears (feature still on, flag).
class BillFlagSettingWidget : public OptionItem {
    Q_OBJECT
public:
    using OnChanged = std::function<void(bool enabled, int flag)>;

    BillFlagSettingWidget(std::optional<int> initialFlag, int billType, OnChanged onChanged,
        RowDecoration decoration = RowDecoration::optionItemDefault(), QWidget *parent = nullptr);

    int flag() const { return _flag; }
    // The bill type the sheet offers options for.
    void setBillType(int type) { _billType = type; }
    // The label of a flag; empty for none.
    static QString labelOf(int flag);
    // The sheet's report, as the row takes it.
    void onResult(bool enabled, int flag);
    QCoro::Task<> _openBillFlagDialog();

private:
    void refresh();

    int _flag;
    int _billType;
    OnChanged _onChanged;
    QLabel *_label;
};
