#pragma once

#include "common/records/bill.h"
#include "core/bill/bill_display_settings.h"
#include "ui/billlist/bill_row_data.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class AbsBillGroup;

// The inputs of one bill row besides its index and bill; the defaults are
// those of every bill list.
struct BillItemOptions {
    bool showDate = false;
    // Given: the row is in batch-selection form, a check box instead of the icon.
    std::function<void(const Bill &)> onCheckClicked;
    // Asked before the check box changes; none, or true, lets it change.
    std::function<std::optional<bool>(const Bill &)> onPreCheckClicked;
    bool isChecked = false;
    // Set when the list shows one account's bills: the book name shows.
    bool forAsset = false;
    bool canClick = true;
    bool withDivider = true;
    bool fullDate = false;
    bool withPrefixDot = true;
    std::optional<CornerRadii> border;
    // The row offers edit and delete on its bill.
    bool actions = true;
    bool isMainListBatch = false;
    std::optional<QColor> backgroundColor;
    bool isInV2Sheet = false;
    bool isV2Style = false;
    bool isFirstInGroup = false;
};

// The bill a row shows: the one bill of a reimbursement pack that holds
// exactly one, else the bill itself.
const Bill &shownBill(const Bill &bill);

// The title of a bill row (category title, reimbursement and refund forms)
// with the display switches applied.
QString billRowTitle(const Bill &bill, const BillDisplaySettings &settings);

// "Exclude", "Exclude from I&E", "Exclude from Budget" or empty by the flags.
QString billFlagLabel(const Bill &bill);

// The two money lines of a bill row: the real amount (plain for a
// reimbursed bill) and the account text with the notes in parentheses.
struct BillMoneySpans {
    QString first;
    int firstType = 0; // the type whose colour the first line takes
    QString second; // empty: no second line
};
struct BillViewHelper {
    static BillMoneySpans getBillMoney(const Bill &bill);
};

// The bill row's contents. `isLastInGroup` of the bill chooses the bottom
// corners when no border is given.
BillRowData makeBillItemRow(int index, const Bill &bill, const BillItemOptions &options = {},
    const BillDisplaySettings &settings = BillDisplaySettings::current());

// Header strips: of a group (its title, total and spoken totals), or of any
// title and total text.
struct BillGroupOptions {
    bool isCollapsed = false;
    bool isV2 = false;
    bool clickable = false; // an onClick is given
    std::optional<QString> semanticsLabel;
    int topMargin = 12;
};
BillRowData buildBillGroup(AbsBillGroup &group, const BillGroupOptions &options = {});
BillRowData buildCommonGroup(
    const QString &title, const std::optional<QString> &total, const BillGroupOptions &options = {});

// One bill of an instalment plan; `index` counts from 0, `toCome` is the
// caller's "its time is after now".
BillRowData buildInstallmentPlanBillItemRow(const Bill &bill, int index, bool toCome);
// One bill of an import preview; the bill's `catename` is the category text
// the import carries.
BillRowData buildImportBillItemRow(
    const Bill &bill, const std::optional<CornerRadii> &border = std::nullopt, bool showTags = false);
