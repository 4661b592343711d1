#pragma once

#include "common/records/bill.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Everything the bill preview sheet shows of one stored bill, worked out
// without a widget: the title, the actions offered, the card's rows in
// order and the sections below it. The sheet only lays these out.
struct BillPreviewContent {
    enum class Action { Copy, Refund, Edit, Delete };
    // What a tap on a row opens.
    enum class Tap { None, CategoryStat, MemberStat, Instalments, RepeatTasks, Accounts, CopyRemark };
    enum class RowKind {
        Money,
        FeeOrCoupon,
        Received,
        Category,
        Owner,
        Source,
        Account,
        Time,
        Tags,
        Images,
        Remark
    };

    struct Row {
        RowKind kind = RowKind::Money;
        QString label;
        QString value;
        bool arrow = false;
        Tap tap = Tap::None;
        // Money row: the lines under the amount; time row: the creation line.
        QStringList lines;
        std::optional<QString> flagText;
    };

    QString title;
    QList<Action> actions;
    QList<Row> rows;
    // "Original bill" section for refunds and reimbursement records.
    bool showSourceSection = false;
    // Title of the linked-records section; none: no section.
    std::optional<QString> recordsTitle;
    bool needUpgrade = false;

    // The money texts of the amount row, as the bill's money helper gives them.
    struct Money {
        QString total; // the entered amount
        std::optional<QString> currencyHint;
        QStringList extraTexts;
    };

    static BillPreviewContent build(const Bill &bill, const Money &money, bool signedIn);
    // The second-generation detail sheet: the same rows, except that the
    // amount block holds every money note (no separate fee or received rows,
    // "Transfer Amount" for any transfer) and a present member name shows its
    // row even when empty.
    static BillPreviewContent buildV2(const Bill &bill, const Money &money, bool signedIn);

    const Row *row(RowKind kind) const;

    static QString titleFor(int type);
    static QList<Action> actionsFor(const Bill &bill);
    // Short flag text of a flagged bill; none when it is not flagged.
    static std::optional<QString> flagText(const Bill &bill);
    static QString moneyLabel(const Bill &bill);
    static QString accountLabel(int type);
    // The account ids the account row looks up, by bill type (-1 finds nothing).
    static QList<qint64> accountIdsOf(const Bill &bill);

private:
    static BillPreviewContent build(const Bill &bill, const Money &money, bool signedIn, bool v2);
};

// Whether the detail sheet of `bill` may grow past half the window: three or
// more of remark, long remark, tags, images, member, reimbursed or refunded,
// and an instalment or recurring origin.
bool shouldBillPreviewOverHalf(const Bill &bill);
