#pragma once

#include "core/batch/bill_batch_state.h"

#include <QObject>

// The one application-wide bill multi-select. Every operation builds a new
// state from the current one and replaces it in one step, so watchers never
// see a half-changed selection.
class BillBatchNotifier : public QObject {
    Q_OBJECT
public:
    const BillBatchState &state() const { return _state; }

    // A new selection holding the bill (a pack with its inner bills).
    void enterSelectionMode(const Bill &bill);
    // Adds the bill when it is not selected, removes it when it is; an empty
    // selection ends.
    void toggleSelection(const Bill &bill);
    // Every given bill in order, each pack followed by its inner bills; an
    // empty list ends the selection.
    void selectAll(const QList<Bill> &bills);
    void exitSelectionMode();

    void resetForTest();

signals:
    void stateChanged(const BillBatchState &state);

private:
    static QList<Bill> &_removeBillByBatchKey(QList<Bill> &bills, const BillBatchKey &key);
    void setState(BillBatchState state);

    BillBatchState _state;
};

// The process-wide selection, created on first use.
BillBatchNotifier &billBatchProvider();
