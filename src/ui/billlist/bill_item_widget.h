#pragma once

#include "core/home_page/home_switch_providers.h"
#include "ui/base/dv_tappable.h"
#include "ui/billlist/bill_item_row.h"

class QAbstractItemView;

#include <functional>
#include <memory>
#include <vector>

// The edit and delete handlers of a bill row are installed by their own
// features; a row only calls.
struct BillRowHooks {
    std::function<void(QWidget *from, const Bill &bill)> editBill;
    std::function<void(QWidget *from, const Bill &bill)> deleteBill;

    static BillRowHooks &instance();
};

// A tap on a bill row as every list handles it: the pack page for a pack
// shown as itself, else the detail sheet of the shown bill; nothing when
// the row cannot be clicked.
void onBillRowTapped(QWidget *from, const Bill &bill, const BillItemOptions &options);
// What a tap on the row of `bill` opens, through the named routes: a pack
// of two or more records its page, a pack of one that record's detail
// sheet, any other bill its detail sheet (`withActions` shows its buttons).
void openBillRow(QWidget *from, const Bill &bill, bool withActions = true);
// The spoken actions a bill row offers ("Edit", "Delete"), in order: those
// of a row made with actions, outside batch form, of a bill of its own.
QStringList billRowActionNames(const BillRowData &row);
// Runs one of them on `bill` through the installed hooks.
void runBillRowAction(QWidget *from, const Bill &bill, const QString &name);
// The rows a bill list view draws speak their summary and offer the row's
// actions and, in batch form, their check state to assistive tools.
void installBillRowActions(QAbstractItemView *view);

// The check box of a batch row: asks `onPreCheckClicked`, then reports.
// False when the change was refused.
bool onBillRowCheckTapped(const Bill &bill, const BillItemOptions &options);

// One bill row as a widget, for the few places that show single rows (the
// example of the display settings, linked bills); lists paint the same row
// through BillListDelegate. It follows the display switches.
class BillItemWidget : public DVTappable {
    Q_OBJECT
public:
    BillItemWidget(int index, Bill bill, BillItemOptions options = {}, QWidget *parent = nullptr);

    const Bill &bill() const { return shownBill(_bill); }
    const Bill &givenBill() const { return _bill; }
    const BillItemOptions &options() const { return _options; }
    const BillRowData &row() const { return _row; }
    void setChecked(bool checked);

    // The spoken actions the row offers ("Edit", "Delete"), in order.
    QStringList spokenActionNames() const;
    void runSpokenAction(const QString &name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void rebuild();
    bool inCheckBox(const QPoint &pos) const;
    void tap();

    int _index;
    Bill _bill;
    BillItemOptions _options;
    BillRowData _row;
    std::vector<std::unique_ptr<SwitchProvider::Watch>> _watches;
};

// The row factory of every list: the actions flag on, the rest by name.
BillItemWidget *buildBillItemRow(
    int index, const Bill &bill, BillItemOptions options = {}, QWidget *parent = nullptr);
