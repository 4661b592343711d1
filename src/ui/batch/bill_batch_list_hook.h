#pragma once

#include "common/records/bill.h"

#include <QIdentityProxyModel>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QTimer;
class BillBatchOperationPanel;

// Puts the bill rows of any bill list model (BillListModel,
// PlainBillRowsModel, or a proxy over them) into the batch form while the
// shared selection is on: a check box instead of the icon, ticked when the
// row's key is selected. Outside selection the rows pass through as they are.
class BillBatchRowsProxy : public QIdentityProxyModel {
public:
    explicit BillBatchRowsProxy(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
};

// What a host list adopts to take part in the shared selection. Installed on
// a view whose model is (or sits over) a BillBatchRowsProxy:
// - a long press on a bill row starts the selection with that bill when it
//   is off;
// - while it is on, a tap on a row toggles its bill and the row does not open;
// - the select-all rule of the batch panel over the bills the host shows.
class BillBatchListHook : public QObject {
public:
    // Long press, in milliseconds.
    static constexpr int kLongPressMs = 500;

    // `shownBills` gives the bills the host lists (group headers skipped);
    // none reads them off the view's model.
    BillBatchListHook(QAbstractItemView *view, std::function<QList<Bill>()> shownBills = {});

    QList<Bill> shownBills() const;
    // The panel's selectable count over the shown bills.
    int selectableCount() const;
    // Everything counts as selected once at least one row is selectable and
    // the selection holds that many.
    bool allSelected() const;
    // The panel's select-all action: selects the shown bills, or, on a
    // toggling host with everything selected, ends the selection. The wide
    // home's lists never end it here (`toggles` false).
    void onSelectAll(bool toggles = true);
    // A host whose list is read a page at a time takes the panel's select
    // all itself, to take the whole result; it ends with selectAllShown.
    void setSelectAllHandler(std::function<void(bool toggles)> handler)
    {
        _selectAllHandler = std::move(handler);
    }
    // What onSelectAll does without a handler.
    void selectAllShown(bool toggles);

    // The batch panel the host shows while selecting: at the bottom of the
    // visible list (the scroll area the list sits in, else the list itself).
    BillBatchOperationPanel *panel() const;
    // The wide home's lists never end the selection from select all; the
    // account details put the panel at the very bottom.
    void setPanelOptions(bool selectAllToggles, double bottomPadding);

    // What a press held for kLongPressMs on the row does.
    void longPress(const QModelIndex &index);
    // What a tap on the row does while selecting.
    void tap(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncPanel();
    QWidget *panelHost() const;

    QPointer<QAbstractItemView> _view;
    QPointer<BillBatchOperationPanel> _panel;
    bool _selectAllToggles = true;
    double _bottomPadding = 22;
    std::function<QList<Bill>()> _shownBills;
    std::function<void(bool)> _selectAllHandler;
    QTimer *_timer = nullptr;
    QPersistentModelIndex _pressed;
    bool _longPressed = false;
};
