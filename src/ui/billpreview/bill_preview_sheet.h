#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "core/bill/bill_preview_content.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class Route;
class QVBoxLayout;
class BillPreviewActionChip;

// A stored bill shown read-only in a bottom sheet, with copy, refund, edit
// and delete. Nothing is written by the sheet itself: every change goes
// through the actions, which leave the sheet.
class BillPreviewSheet : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit BillPreviewSheet(Bill bill, QWidget *parent = nullptr);
    ~BillPreviewSheet() override;

    // The sheet's route for `bill`, not yet pushed.
    static Route *route(Bill bill);
    // Opens the sheet for `bill` on the navigator of `context`.
    static Route *open(QWidget *context, Bill bill);
    // Reads the bill by id with its category and tags first; a missing bill
    // is the "No bill data" toast and no sheet.
    static QCoro::Task<> openById(QWidget *context, qint64 billId);

    const Bill &bill() const { return _bill; }
    const BillPreviewContent &content() const { return _content; }
    BillPreviewActionChip *action(BillPreviewContent::Action action) const;

    void onRefund();
    // A tapped row; the account row opens one account or a choice.
    void onRowTapped(BillPreviewContent::Tap tap);

    QSize sizeHint() const override;

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;

private:
    void build();
    void close();
    QWidget *buildCard();
    QWidget *sectionTitle(const QString &text);

    Bill _bill;
    BillPreviewContent _content;
    QVBoxLayout *_column = nullptr;
    std::vector<std::pair<BillPreviewContent::Action, BillPreviewActionChip *>> _actions;
};

// The notice of a bill type newer than the application, with the link to
// the app store; both detail sheets show it.
QWidget *buildBillPreviewNeedUpgrade(QWidget *parent);

// The money texts the preview's amount row shows for a bill.
BillPreviewContent::Money billPreviewMoney(const Bill &bill);
