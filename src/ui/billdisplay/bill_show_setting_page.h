#pragma once

#include "common/records/bill.h"
#include "core/home_page/home_switch_providers.h"
#include "ui/base/base_state.h"

#include <QWidget>

#include <memory>
#include <vector>

class BillItemWidget;
class DVListTile;
class ExcludeSemanticsSwitch;

// How bill rows look everywhere: an example bill drawn by the real row and
// the three display switches under it.
class BillShowSettingPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit BillShowSettingPage(QWidget *parent = nullptr);
    ~BillShowSettingPage() override;

    // The fixed example: breakfast in the three-meals category, today.
    static Bill initDemoItem();

    BillItemWidget *exampleRow() const { return _example; }

    void toggleBillShowIcon();
    void toggleBillFullCategory();
    void toggleBillRemarkFirst();

private:
    struct Row {
        SwitchProvider *provider;
        QString text;
        DVListTile *tile = nullptr;
        ExcludeSemanticsSwitch *toggle = nullptr;
    };
    void refreshRows();

    Bill _demoItem;
    BillItemWidget *_example = nullptr;
    std::vector<Row> _rows;
    std::vector<std::unique_ptr<SwitchProvider::Watch>> _watches;
};

// Defines the page's named route.
void registerBillDisplayRoutes();
