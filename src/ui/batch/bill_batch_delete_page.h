#pragma once

#include "core/batch/bill_batch_delete_operation.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QListView;
class QStackedLayout;
class PlainBillRowsModel;
class DVButtonV2;

// Shows what a batch deletion takes away (books, types, sub-bills and the
// full list, with three warnings) and deletes on the user's confirmation.
// Closes with true when it deleted bills.
class BillBatchDeletePage : public QWidget {
    Q_OBJECT
public:
    explicit BillBatchDeletePage(QList<Bill> bills, QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    const BillBatchDeletePlan &plan() const { return _plan; }
    QLabel *booksValue() const { return _books; }
    QLabel *typesValue() const { return _types; }
    QLabel *subBillsValue() const { return _subBills; }
    DVButtonV2 *confirmButton() const { return _confirm; }

    static QString bookNamesText(const BillBatchDeletePlan &plan);
    static QString billTypeNamesText(const BillBatchDeletePlan &plan);

    void executeDelete();
    // Runs after the confirmation code was typed.
    QCoro::Task<> performDelete();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> _initData();
    void close(bool result);

    QList<Bill> _selected;
    BillBatchDeletePlan _plan;
    bool _loading = true;
    bool _deleting = false;
    QStackedLayout *_stack = nullptr;
    QLabel *_books = nullptr;
    QLabel *_types = nullptr;
    QLabel *_subBills = nullptr;
    QWidget *_subBillsRow = nullptr;
    QLabel *_listTitle = nullptr;
    QListView *_list = nullptr;
    PlainBillRowsModel *_model = nullptr;
    DVButtonV2 *_confirm = nullptr;
};
