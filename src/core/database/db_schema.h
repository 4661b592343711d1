#pragma once

#include "core/database/sql_connection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The tables of the local database at the current version, the creation
// step of a new file and the upgrade steps of an older one. Every schema
// statement goes through `_execute_sql`, which logs and skips a failing one
// (usually a column that already exists), so one failure never stops the rest.
class DbSchema {
public:
    // The CREATE statement of a table, as the file format spells it.
    static QString createStatement(const QString &table);
    // Table names in creation order.
    static const QStringList &creationOrder();

    // Creation step of a new file (stored version 0).
    static void onCreate(SqlConnection &c, int newVersion);
    // Upgrade step of a file with an older stored version.
    static void onUpgrade(SqlConnection &c, int oldVersion, int newVersion, const QString &loginUserId);

    // The settings every open of the file applies: WAL journal and a page
    // cache large enough to keep a large bill table's hot pages.
    static void configureConnection(SqlConnection &c);

    // One piece of bringing a file's bill indexes to the current set: an
    // index of an older set dropped, one built or rebuilt, or the tag table
    // refilled. Each leaves the file consistent, so a stop between two
    // steps loses nothing and the next open does the rest.
    struct IndexStep {
        QString name;
        std::function<void(SqlConnection &)> run;
    };
    // What a file still needs, in order; none when its set is current.
    static std::vector<IndexStep> pendingIndexSteps(SqlConnection &c);
    // Every pending step at once. Part of the creation; the opener runs the
    // steps one transaction each after an upgrade and on files of the
    // current version written with another index set.
    static void ensureIndexes(SqlConnection &c);
    // True when the bill indexes are exactly the current set.
    static bool billIndexesCurrent(SqlConnection &c);
    // Deletes the bills `where` picks (a condition on the bill table's own
    // columns, from the code, with its values in `args`) in one transaction,
    // the tag rows and remark index notes of its delete triggers included;
    // gives the number of bills deleted. For many rows at once (a book's).
    // `wholeBook`: `where` picks every bill of that book and no other, so
    // the book's tag rows go as one range of the tag table.
    static int deleteBills(SqlConnection &c, const QString &where, const QVariantList &args,
        std::optional<qint64> wholeBook = std::nullopt);
    // The condition of the bills not sent yet (every status but synced): the
    // status index holds these rows alone, and a statement uses it only when
    // it repeats this text word for word.
    static constexpr char kUnsentBills[] = "status!=1";
    // The condition of the book and category index: every row (money is
    // never null), named by the statements that read it, so no other read
    // takes it for the book and time index.
    static constexpr char kBookCategoryRows[] = "typeof(money)!='null'";
    // The condition of the index of a book's remarks that are no texts (the
    // remark index holds texts alone): a few rows, if any. Every bill written
    // or deleted is tested against it: two plain comparisons of one type
    // cost a third of what a NOT IN over the same two names costs a row.
    static constexpr char kOddRemarkRows[] = "typeof(remark)!='text' AND typeof(remark)!='null'";

    static void _execute_sql(SqlConnection &c, const QString &sql);
    static QString _buildAppendColumn(
        const QString &table, const QString &column, const QString &type, std::optional<qint64> defaultValue);
    static bool _migrateTags(SqlConnection &c);
    // Removes the import bills an old version marked wrongly; its error fails the open.
    static int deleteWrongDeletedImportBills(SqlConnection &c, const QString &loginUserId);

    static QString _createBillSql();
    static QString _createCategorySql();
    static QString _createCategoryIconSql();
    static QString _createAssetSQL();
    static QString _createCardSql();
    static QString _createBookSql();
    static QString _createBudgetSql();
    static QString _createInstallmentSql();
    static QString _createRepeatTaskSql();
    static QString _createBookMemberSql();
    static QString _createCurrencySql();
    static QString _createUserLogSql();
    static QString _createFaqTableSql();
    static QString _createAssetSnapshotSql();
    static QString _createTagGroupSql();
    static QString _createTagSql();
};
