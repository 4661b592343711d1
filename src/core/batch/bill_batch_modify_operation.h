#pragma once

#include "bean/book.h"
#include "bean/user_log.h"
#include "common/records/bill.h"
#include "common/records/category.h"
#include "common/records/tag.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class SqlConnection;

// What the user set on the batch modify page; none means unchanged.
struct BillBatchModifyChoice {
    std::optional<Book> book;
    std::optional<Category> category;
    std::optional<QString> remark;
    std::optional<QList<Tag>> tags; // an empty list removes all tags
    std::optional<qint64> time; // Unix seconds
    std::optional<int> flag;

    bool isEmpty() const { return !book && !category && !remark && !tags && !time && !flag; }
};

// The rules of changing selected bills in one server operation and then in
// the local rows.
class BillBatchModifyOperation {
public:
    enum class CategoryKind { None, Expense, Income };

    // Packs with inner bills give way to them (a pack without stays); each bill once.
    static QList<Bill> allBills(const QList<Bill> &bills);
    static CategoryKind categoryKindOf(int type);
    // Whether the bills together need both an expense and an income category.
    static bool containsMultipleTypeCategory(const QList<Bill> &bills);
    // The kind the category chooser offers: that of the last category-taking bill.
    static CategoryKind chooserKind(const QList<Bill> &bills);
    // A new book without a category while some bill takes one.
    // The book whose categories the category chooser offers: the chosen
    // book, else the one book the bills are in, else the current book. A
    // category names its book, so one of another book would move the bills.
    static qint64 categoryBookOf(
        const BillBatchModifyChoice &choice, const QList<Bill> &bills, qint64 currentBookId);
    static bool needsCategoryForBook(const BillBatchModifyChoice &choice, const QList<Bill> &bills);

    // The values sent: "category" or else "book", "remark", "time", "tags", "flag".
    static Json values(const BillBatchModifyChoice &choice);
    // The choice applied to one bill. A category reaches only bills whose
    // type takes one; the book still moves for every bill.
    static void applyTo(Bill &bill, const BillBatchModifyChoice &choice);
    // The choice applied to every bill's current row, and the audit log
    // line, in one transaction.
    static void applyLocalOn(
        SqlConnection &c, const QList<qint64> &ids, const BillBatchModifyChoice &choice, const UserLog &log);

    enum class Outcome { Modified, NotSignedIn, NotOwner, Refused, LocalFailed, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString message;
    };
    // `bills` are all bills (allBills). After the server's success the rows
    // change; a local failure then says so and forces a sync, so the
    // server's change still reaches this device.
    static QCoro::Task<Result> perform(QList<Bill> bills, BillBatchModifyChoice choice);
};
