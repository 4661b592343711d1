#pragma once

#include "ui/billfilter/abs_bill_list_by_filter_sheet.h"

class DVTappable;

// The flagged bills of a statistics view: those left out of the income and
// expense totals (mode 1) or out of budgets (mode 2). With both kinds
// present a segmented control switches between them.
class BillListByBillFlag : public AbsBillListByFilterSheet {
public:
    BillListByBillFlag(BillListFilterOptions options, double notBudgetTotal, double notCountTotal,
        int initialPage, QWidget *parent = nullptr);

    int mode() const { return _mode; }
    void setMode(int mode);
    QString titleText() const;
    bool showsSegments() const;

protected:
    QWidget *buildTitle(const QString &title, std::optional<QString> subTitle) override;
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;

private:
    void updateSegments();

    double _notBudget;
    double _notCount;
    int _mode;
    QString _givenTitle;
    QList<DVTappable *> _segments;
};
