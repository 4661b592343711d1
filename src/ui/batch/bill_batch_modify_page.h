#pragma once

#include "core/batch/bill_batch_modify_operation.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class DVTappable;

// Changes the book or category, remark, tags, time and flag of every
// selected bill in one server operation. Every field starts unchanged; only
// what the user sets is sent. A long press on a row clears its value.
class BillBatchModifyPage : public QWidget {
    Q_OBJECT
public:
    BillBatchModifyPage(int selectedCount, QList<Bill> bills, QWidget *parent = nullptr);

    const QList<Bill> &allBills() const { return _allBills; }
    bool mixedCategoryTypes() const { return _mixed; }
    BillBatchModifyChoice &choice() { return _choice; }
    DVTappable *row(const QString &identifier) const;
    QLineEdit *remarkInput() const { return _remark; }
    QString valueText(const QString &identifier) const;

    static QString formatDateTime(qint64 seconds);
    static QString flagText(int flag);

    // The long press of a row.
    void clearRow(const QString &identifier);
    void onSave();
    QCoro::Task<> executeSave();
    void refresh();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> _onChooseBook();
    QCoro::Task<> _onChooseCategory();
    QCoro::Task<> _onChooseTags();
    QCoro::Task<> _onChooseTime();
    QCoro::Task<> _onChooseFlag();
    void tips(const QString &message);

    int _selectedCount;
    QList<Bill> _allBills;
    bool _mixed = false;
    bool _saving = false;
    BillBatchModifyChoice _choice;
    QList<DVTappable *> _rows;
    QHash<QString, QLabel *> _values;
    QLineEdit *_remark = nullptr;
};
