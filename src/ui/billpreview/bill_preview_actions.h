#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "core/bill/bill_preview_content.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// What a bill's detail sheet does with its header buttons and tapped rows.
// Both generations of the sheet act through these, so they never drift apart.
// Each takes the sheet as the context its routes open from; the actions that
// leave the sheet close its route first.
namespace BillPreviewActions {

// How the account choice looks when a bill touches several accounts.
struct AccountChoiceLook {
    QString sheetRouteName; // popped back to before an account opens
    QString semanticsIdentifier;
    int iconSize = 0; // 0: the option sheet's own
    bool serverIcons = false; // debt and loan icons from the resource server
};

// The header button's text of an action.
QString actionText(BillPreviewContent::Action action);
// The semantics identifier of a card row: `prefix` and the row's kind.
QString rowName(const QString &prefix, BillPreviewContent::RowKind kind);

// A header button's action: copy, edit and delete act here, a refund is the
// sheet's own.
void runAction(
    QWidget *sheet, const Bill &bill, BillPreviewContent::Action action, const std::function<void()> &refund);
void copyBill(QWidget *sheet, const Bill &bill);
void editBill(QWidget *sheet, const Bill &bill);
void deleteBill(QWidget *sheet, const Bill &bill);
// `accounts` is how the account row's choice looks.
void rowTapped(
    QWidget *sheet, const Bill &bill, BillPreviewContent::Tap tap, const AccountChoiceLook &accounts);
void openImages(QWidget *sheet, const Bill &bill, int index);
// One account opens its details, several a choice.
QCoro::Task<> openAccounts(QPointer<QWidget> sheet, Bill bill, AccountChoiceLook look);
void openAccount(QWidget *context, const Asset &asset);

} // namespace BillPreviewActions
