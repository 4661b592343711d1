#pragma once

#include "core/database/sql_connection.h"
#include "core/network/parser/sync_result_pull.h"

#include <QCoro/QCoroTask>

#include <vector>

// Writes one pulled page into the bill and category tables, in one body on
// the database thread (so nothing can slip in between the check and the
// write): bills with local changes not yet pushed (status 0 or 2) are left
// as they are, neither replaced nor deleted; the push sends them and the
// server's answer settles them. Pulled bills replace the other rows by id;
// bills of types without a category lose theirs; the categories the bills
// carry (first per id) and the page's categories are saved as well.
class PulledPageWriter {
public:
    static constexpr const char *kBillTable = "user_bill";
    static constexpr const char *kCategoryTable = "category";

    // Issued at once on the database thread; the task ends when the page is
    // written and throws when the write failed (nothing of it was kept).
    static QCoro::Task<> write(SyncResultPull page);

    // The body, for callers already on the database thread. Gives the ids
    // that were left alone because they hold unpushed changes.
    static std::vector<qint64> writeBody(SqlConnection &c, const SyncResultPull &page);

    // Inserts or replaces rows that share one key set with one prepared
    // statement; rows with other keys get statements of their own.
    static void insertRows(SqlConnection &c, const QString &table, const std::vector<Json> &rows);
};
