#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "core/bill/bill_display_money.h"
#include "core/bill/bill_preview_content.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class Route;
class DVButtonV2;
class DVBottomSheetV2;

// The second-generation detail sheet of one bill: the amount block and the
// bill's rows on a card, the linked bills below it, and Copy, Refund, Edit
// and Delete in the header. It shows the copy of the bill taken when it
// opened and never writes the bill itself.
class BillPreviewSheetV2 : public QWidget, public BaseState {
public:
    BillPreviewSheetV2(
        Bill bill, bool showLinkedBills = true, bool showActions = true, QWidget *parent = nullptr);
    ~BillPreviewSheetV2() override;

    // The sheet's route, sized by shouldBillPreviewOverHalf; not yet pushed.
    static Route *route(Bill bill, bool showLinkedBills = true, bool showActions = true);
    static Route *open(QWidget *context, Bill bill, bool showLinkedBills = true, bool showActions = true);

    const Bill &bill() const { return _bill; }
    bool showsLinkedBills() const { return _showLinkedBills; }
    const BillPreviewContent &content() const { return _content; }
    DVBottomSheetV2 *frame() const { return _frame; }
    DVButtonV2 *action(BillPreviewContent::Action action) const;

    void _onRefund();
    // A tapped row; the account row opens one account or a choice.
    void onRowTapped(BillPreviewContent::Tap tap);

    QSize sizeHint() const override;

protected:
    EventMap initEventBus() override;

private:
    QList<DVButtonV2 *> _buildHeaderActions();
    QWidget *buildBody();
    QWidget *buildCard(QWidget *parent);
    QWidget *_buildTagsLayout(QWidget *parent);
    QWidget *_bindBillTitle(const QString &text, QWidget *parent);
    void close();

    Bill _bill;
    bool _showLinkedBills;
    bool _showActions;
    BillMoneyItems _money;
    BillPreviewContent _content;
    DVBottomSheetV2 *_frame = nullptr;
    std::vector<std::pair<BillPreviewContent::Action, DVButtonV2 *>> _actions;
};

// Opens the detail sheet of `bill` by its route name, as bill rows do.
Route *openBillPreviewV2(
    QWidget *context, const Bill &bill, bool showLinkedBills = true, bool showActions = true);
