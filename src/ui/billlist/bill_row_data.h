#pragma once

#include "ui/base/ui_base.h"

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The forms a row of a bill list takes.
enum class BillRowForm {
    Bill, // the bill row of every bill list
    Group, // the header strip of a group of bills
    InstallmentPlan, // one bill of an instalment plan
    Import, // one bill of an import preview
    Empty, // takes no space (a reimbursement pack with no bills)
};

// What sits left of a bill row's texts.
enum class BillRowPrefix { Gap, Dot, Icon, Check };

struct BillRowTag {
    QString name;
    QColor color; // invalid: the theme's primary colour
    bool operator==(const BillRowTag &) const = default;
};

// What one row of a bill list shows, worked out once per change of the
// list (or of the display switches), painted from here on every frame.
struct BillRowData {
    BillRowForm form = BillRowForm::Bill;
    bool isGroup = false; // form == Group
    // Group headers.
    QString groupTitle;
    QString groupTotal;
    bool collapsed = false; // of a header: its group; of a bill: the group it sits in
    bool groupV2 = false;
    bool groupClickable = false;
    int topMargin = 12;
    // Bills.
    qint64 billId = -1;
    int billType = 0; // of the bill shown
    int moneyType = 0; // the colour of the amount
    QString title;
    bool titleStruck = false; // reimbursed
    bool titleDimmed = false; // a refund: small body colour
    bool notSynced = false; // "[Not Synchronized]" after the category title
    // Second-line text: the remark, or in remark-first form the category
    // title (then it carries the strike and the not-synced mark).
    QString subtitle;
    bool subtitleIsTitle = false;
    bool subtitleStruck = false;
    QString flagLabel;
    bool flagInThirdLine = false; // with tags the label leads the tags
    QString dateText; // with showDate: "MM-dd " or "yyyy-MM-dd "
    QString imageUrl; // small form of the first image
    bool otherUser = false; // another member's bill: the people mark
    QString moneyText; // first money line
    QString moneyText2; // second money line (account and notes)
    QString bookName;
    QList<BillRowTag> tags;
    BillRowPrefix prefix = BillRowPrefix::Dot;
    bool checked = false;
    bool mainListBatch = false;
    QString iconPath; // empty: the title's first letter on the circle
    QString placeholder; // that letter
    bool hasImages = false;
    // Frame.
    bool withDivider = true;
    bool v2Style = false;
    bool firstInGroup = false;
    bool inV2Sheet = false;
    bool showIcon = false; // the display switch the row was made with
    std::optional<CornerRadii> border;
    std::optional<QColor> background;
    bool lastInGroup = false;
    bool compact = false; // an import row with an account text, a remark or pending: less space
    // Instalment-plan rows: the number in the circle and whether it is to come.
    int planNumber = 0;
    bool toCome = false;
    // Accessibility.
    bool actions = false; // the row offers Edit and Delete on its bill
    QString a11yLabel;
    QString a11yId; // "transaction_item_" and the trimmed remark, or empty

    bool operator==(const BillRowData &) const = default;
};
Q_DECLARE_METATYPE(BillRowData)

// Spreads rows by what they show; equal rows hash equal.
inline size_t qHash(const BillRowData &row, size_t seed = 0)
{
    return qHashMulti(seed, int(row.form), row.billId, row.title, row.subtitle, row.moneyText, row.moneyText2,
        row.groupTitle, row.groupTotal, row.iconPath, row.dateText, row.imageUrl, row.bookName);
}
