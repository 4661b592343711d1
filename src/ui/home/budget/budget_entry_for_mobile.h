#pragma once

#include "core/home_page/home_budget_figures.h"
#include "ui/home/budget/base_home_budget_entry.h"

// The budget card of the narrow home: title with the settings button, the
// progress bar, what is left or exceeded with the daily share, and the
// total. A tap elsewhere opens the budget page of the set's period.
class BudgetEntryForMobile : public BaseHomeBudgetEntry {
    Q_OBJECT
public:
    explicit BudgetEntryForMobile(QWidget *parent = nullptr);
    const BudgetCardFigures &figures() const { return _figures; }

protected:
    QWidget *buildContent(const BudgetSetV2 &set) override;

private:
    BudgetCardFigures _figures;
};

// The sheet that shows or hides the budget card and picks its budget type,
// previewed on the card until Confirm stores it.
class BudgetEntrySettingSheet : public QWidget {
    Q_OBJECT
public:
    explicit BudgetEntrySettingSheet(QWidget *parent = nullptr);

    int style() const { return _style; }
    int type() const { return _type; }
    void chooseStyle(int style);
    void chooseType(int type);
    void _onConfirm();

    static void show(QWidget *context);

private:
    void rebuild();
    void _showTypeHint();

    int _style = 1;
    int _type = 0;
    QWidget *_body = nullptr;
};
