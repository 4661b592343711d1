#pragma once

#include "common/records/installment.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class BillRowsModel;
class QLabel;
class QListView;

// The billing plan of a plan, saved or not: its totals and one row per
// period (at most 120), computed on the device from the plan record.
class InstallmentPlanBillsSheet : public QWidget {
    Q_OBJECT
public:
    explicit InstallmentPlanBillsSheet(Installment plan, QWidget *parent = nullptr);

    // Opens the sheet for `plan` over `context` and waits until it closes.
    static QCoro::Task<> show(QWidget *context, Installment plan);

    BillRowsModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    // Present only for plans of more than 120 periods.
    QLabel *maxTips() const { return _maxTips; }
    QString totalText(int i) const;

    QSize sizeHint() const override { return { 420, 620 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    BillRowsModel *_model = nullptr;
    QListView *_list = nullptr;
    QLabel *_maxTips = nullptr;
    QList<QLabel *> _totals;
};
