// Pictures of the bill preview sheet and the bill mark dialog.
#include "common/records/bill.h"
#include "preview_registry.h"
#include "preview_samples.h"
#include "ui/billpreview/bill_flag_dialog.h"
#include "ui/billpreview/bill_preview_sheet.h"

#include <QDateTime>

namespace {
// The times are built as local time, so the stored seconds depend on the machine's time zone, but
// read back there as local time they still give 12:30 and 12:41.
Bill sampleExpense()
{
    Bill b;
    b.id = 1734000000000100001;
    b.type = Bill::Spend;
    b.money = 88.5;
    b.time = QDateTime(QDate(2024, 12, 12), QTime(12, 30)).toSecsSinceEpoch();
    b.createtime = QDateTime(QDate(2024, 12, 12), QTime(12, 41)).toSecsSinceEpoch();
    return asLunch(b, { "Dining", "Cash", "Lunch with the team, split later", "Trip", "Work" }, 1.5);
}

Bill sampleTransfer()
{
    Bill b;
    b.id = 1734000000000100002;
    b.type = Bill::Transfer;
    b.money = 100;
    b.time = QDateTime(QDate(2024, 12, 13), QTime(9, 5)).toSecsSinceEpoch();
    b.fromact = QStringLiteral("Bank");
    b.fromid = 11;
    b.targetact = QStringLiteral("Wallet");
    b.targetid = 12;
    b.setFeeOrCoupon(2);
    return b;
}

// Starts from the transfer to keep its accounts, amount and time, then replaces the type and sets
// the 2 from setFeeOrCoupon back to 0. The id stays the same as the transfer's.
Bill newerType()
{
    Bill b = sampleTransfer();
    b.type = 23;
    b.setFeeOrCoupon(0);
    return b;
}

// Each lambda builds its bill when it is called, so no two pictures share a Bill object.
PreviewRegistrar reg({
    { "bill_preview_expense", [] { return new BillPreviewSheet(sampleExpense()); }, { 440, 720 } },
    { "bill_preview_transfer", [] { return new BillPreviewSheet(sampleTransfer()); }, { 440, 460 } },
    { "bill_preview_newer_type", [] { return new BillPreviewSheet(newerType()); }, { 440, 520 } },
    { "bill_flag_dialog", [] { return new BillFlagDialog(1, Bill::Spend, {}); }, { 420, 330 } },
    { "bill_flag_dialog_income", [] { return new BillFlagDialog(1, Bill::Income, {}); }, { 420, 280 } },
});
} // namespace
