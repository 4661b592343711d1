#pragma once

#include "core/database/sql_connection.h"

#include <QString>
#include <QStringList>

#include <optional>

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

    // The indexes of the bill queries, created when missing. Part of the
    // creation and of every upgrade; the opener also runs it on files of the
    // current version written before the indexes existed.
    static void ensureIndexes(SqlConnection &c);
    // True when every bill index exists with its current definition.
    static bool billIndexesCurrent(SqlConnection &c);
    // The condition of a plain bill row: one whose figures in a list are its
    // type and amount alone. Two indexes hold the plain and the other rows;
    // a statement uses them only when it repeats this text word for word.
    static QString billPlainRowMark();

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
