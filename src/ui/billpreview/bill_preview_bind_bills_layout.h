#pragma once

#include "common/records/bill.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QListView;
class QVBoxLayout;
class ActivityIndicator;
class PlainBillRowsModel;

// The linked bills of a detail sheet, read once from the local database
// while the section is shown: a spinner while loading, a not-found text on
// failure, else the rows (a tap opens that bill's detail sheet).
class BillLinkedSection : public QWidget {
public:
    enum class State { Loading, Failed, Empty, Done };
    State state() const { return _state; }
    QListView *list() const { return _list; }
    QLabel *message() const { return _message; }
    bool isInV2Sheet() const { return _inV2; }

protected:
    BillLinkedSection(Bill bill, bool isInV2Sheet, bool fullDate, QWidget *parent);
    void showLoading();
    void showMessage(const QString &text, State state);
    void showBills(QList<Bill> bills);
    void paintEvent(QPaintEvent *) override;

    Bill _bill;
    QVBoxLayout *_column = nullptr;

private:
    void openBill(const QModelIndex &index);
    bool _inV2;
    State _state = State::Loading;
    ActivityIndicator *_spinner = nullptr;
    QLabel *_message = nullptr;
    QListView *_list = nullptr;
    PlainBillRowsModel *_model = nullptr;
};

// The refunds and reimbursement records of a bill.
class BillPreviewBindBillsLayout : public BillLinkedSection {
public:
    BillPreviewBindBillsLayout(Bill bill, bool isInV2Sheet, QWidget *parent = nullptr);

private:
    QCoro::Task<> load();
};

// The source bill of a refund or a reimbursement record.
class BillPreviewSourceBillsLayout : public BillLinkedSection {
public:
    BillPreviewSourceBillsLayout(Bill bill, bool isInV2Sheet, QWidget *parent = nullptr);

private:
    QCoro::Task<> load();
};
