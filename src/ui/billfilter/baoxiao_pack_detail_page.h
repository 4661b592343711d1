#pragma once

#include "common/records/bill.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QListView;
class PlainBillRowsModel;
class DVAppBar;

// The page behind a reimbursement pack row: the pack's records, newest
// source bill first, and a note on why records are folded. It reloads on
// every bill edit or delete.
class BaoxiaoPackDetailPage : public QWidget, public BaseState {
    Q_OBJECT

public:
    explicit BaoxiaoPackDetailPage(Bill packRow, QWidget *parent = nullptr);
    ~BaoxiaoPackDetailPage() override;

    // The app bar's title for that many records: the count only above 5.
    static QString titleFor(int count);

    const QList<Bill> &records() const;
    QListView *list() const { return _list; }
    QLabel *note() const { return _note; }
    QString title() const;
    QCoro::Task<> refreshList();

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;

private:
    Bill _packRow;
    QLabel *_title = nullptr;
    QListView *_list = nullptr;
    QLabel *_note = nullptr;
    PlainBillRowsModel *_model = nullptr;
    quint64 _request = 0;
};
