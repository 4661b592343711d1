#pragma once

#include "bean/sync_data.h"
#include "common/records/bill.h"
#include "common/records/category.h"
#include "database/base_dao.h"
#include "database/bill_query.h"
#include "database/bill_search_slice.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Access to the bill table "user_bill": one row per bill of every book and
// every user that used this device. Sync status of a row: 0 deleted and not
// pushed, 2 changed and not pushed, 1 synced; type 22 is never pushed.
//
// It holds no state. Each operation is one body on the database thread (a
// list with its categories, tags and sub-bills is read in that one body);
// predicates supplied by a caller run on the caller's thread afterwards.
class BillDao : public BaseDao<Bill> {
public:
    static constexpr int kStatusDeleted = 0;
    static constexpr int kStatusSynced = 1;
    static constexpr int kStatusChanged = 2;

    QString getTableName() const override { return QStringLiteral("user_bill"); }
    std::optional<Bill> parseFromDB(const std::optional<Json> &row) const override;

    // Who is signed in, the user's tag switch and base currency: the session's,
    // read when an operation is issued.
    static QString loginUserId();
    static bool tagEnabled();
    static QString baseCurrency();

    // ---- single and bulk saves ------------------------------------------
    // Clears the category fields the bill's type does not use (in the
    // caller's record too), then writes the whole row.
    QCoro::Task<bool> insertOrReplace(std::optional<Bill> bill) override;
    QCoro::Task<bool> insertOrReplace(Bill &bill);
    // One transaction: the bills, then the categories they carry (the first
    // bill of a category id wins).
    // saveAll's body, for a transaction of a caller that writes more.
    static void saveAllOn(SqlConnection &c, std::vector<Bill> bills);
    // Body side: deletes the bills `where` picks (a condition of the code's
    // own on the table's columns, its values in `args`) as one set, in one
    // transaction: for a book's bills, which row by row would each pay the
    // delete triggers and the period cache's change log.
    // `wholeBook` as `DbSchema::deleteBills` takes it.
    static int deleteBillsOn(SqlConnection &c, const QString &where, const QVariantList &args,
        std::optional<qint64> wholeBook = std::nullopt);
    // clearBook's body: the bills of `bookId` with a time in [start, end).
    static int clearBookOn(SqlConnection &c, const QString &userId, qint64 bookId, qint64 start, qint64 end);
    // A row of `table` (one of the code's own tables; when given) and the
    // bills it made, in one transaction: a kill or a failure between them
    // leaves neither.
    static QCoro::Task<> saveRowWithBills(QString table, std::optional<Json> row, std::vector<Bill> bills);
    QCoro::Task<> saveAll(std::vector<Bill> bills, bool clearAllAtFirst = false) override;
    QCoro::Task<> saveAll(QList<std::optional<Bill>> bills);
    // One pulled page, in one transaction: changes, deletes, categories. A
    // pulled bill replaces a local one that waits for the push unless the
    // local edit is the newer one (its "updatetime" is later).
    QCoro::Task<> savePullResult(BillPullPage page);

    // ---- push results ----------------------------------------------------
    // Applies the server's answer to a push in one transaction: new and
    // updated ids become synced, conflicting ids get a fresh id (the links
    // other bills' extras hold to the old id follow it), deleted ids go.
    // `pushed` are the bills as they were read for the push: a bill whose
    // row differs from its pushed form (edited while the push was under way)
    // stays pending so it goes again. Without `pushed` every id is marked.
    QCoro::Task<> saveSyncResultV1(
        std::optional<SyncDataSet> result, std::optional<QList<Bill>> pushed = std::nullopt);
    // Marks one bill synced and gives an unowned bill to the signed-in user;
    // with `pushedAs` only when the row still is that bill.
    QCoro::Task<bool> _markSyncedAndClaimOfflineBill(
        qint64 billId, std::optional<Bill> pushedAs = std::nullopt);

    // A fresh local id: the current milliseconds followed by six digits from
    // 100000 to 199999 (19 digits today).
    static qint64 newConflictId();

    // ---- sync state --------------------------------------------------------
    QCoro::Task<int> getUnSyncCount(QString userId);
    // The same bills as id and edit time.
    QCoro::Task<QHash<qint64, qint64>> unsentEditTimes(QString userId);
    // Bills waiting for the push, newest first, with sub-bills and tags but
    // no categories.
    QCoro::Task<QList<Bill>> listUnSync(QString userId, int limit);

    // ---- maintenance writes (rows of any status) -------------------------
    QCoro::Task<int> deleteSyncedData();
    // The synced bills of one user: the user's own and those of the books the
    // user owns or belongs to (the default book -1 only by the user's own
    // id). What another user of this device keeps stays.
    QCoro::Task<int> deleteSyncedDataOf(QString userId);
    // The ids deleteSyncedDataOf would delete.
    QCoro::Task<QList<qint64>> syncedBillIdsOf(QString userId);
    // Deletes, in one transaction, those of `ids` that are still synced (a
    // bill changed meanwhile stays); how many went.
    QCoro::Task<int> deleteSyncedAmong(QList<qint64> ids);
    QCoro::Task<int> deleteByBookId(qint64 bookId);
    // [start, end) of one book; book -1 only for the given user.
    QCoro::Task<int> clearBook(QString userId, qint64 bookId, qint64 start, qint64 end);
    QCoro::Task<> deleteImportList(QString userId, qint64 packId);
    // For the schema upgrade, on the connection being opened.
    static int deleteWrongDeletedImportBills(SqlConnection &c, const QString &userId);
    QCoro::Task<bool> changeBookName(QString userId, qint64 bookId, QString bookName);
    // Copies an account's new name into every bill naming the account.
    QCoro::Task<int> updateAssetActs(qint64 assetId, QString name);
    static int updateAssetActsOn(SqlConnection &c, qint64 assetId, const QString &name);
    // Removes the reimbursement records (type 21) of the given source bills.
    QCoro::Task<bool> deleteBaoxiaoEdBills(QString userId, QList<Bill> bills);

    // ---- look-up and order ----------------------------------------------
    QCoro::Task<std::optional<Bill>> findById(QVariant key) override;
    QCoro::Task<std::optional<Bill>> findById(qint64 id, bool withCategory, bool withTags);
    static std::vector<OrderByCol> billOrderCols(bool asc = false);
    static QString buildOrderCols();

    // ---- lists by filter -------------------------------------------------
    QCoro::Task<QList<Bill>> listByTime(
        QString userId, QList<qint64> bookIds, BillTimeRange range, ListByTimeOptions options = {});
    QCoro::Task<QList<Bill>> listByMember(QString userId, QString memberId, BillTimeRange range,
        QList<qint64> bookIds, std::optional<QString> currency = std::nullopt, BillPredicate dbFilter = {});
    QCoro::Task<QList<Bill>> listByCategory(QString userId, qint64 bookId, qint64 categoryId,
        BillTimeRange range, bool withSubCategories, std::optional<QString> currency = std::nullopt,
        BillPredicate dbFilter = {});
    QCoro::Task<QList<Bill>> listByAsset(
        QString userId, qint64 assetId, qint64 startTimeInSec = 0, qint64 endTimeInSec = 0);
    QCoro::Task<QList<Bill>> listByTag(QString userId, QSet<QString> tagIds, qint64 endSec, qint64 startSec);
    QCoro::Task<QList<Bill>> listByPackId(QString userId, qint64 packId,
        std::optional<qint64> assetId = std::nullopt, bool sortByTimeDesc = true);
    QCoro::Task<QList<Bill>> loadBaoxiao(QString userId, qint64 bookId, BXFilterType filterType,
        std::optional<QString> keyword, bool includeSubCategories);
    QCoro::Task<qint64> findLastBillByCategory(QString userId, Category category);
    QCoro::Task<qint64> findLastBillOfTransfer(QString userId, qint64 bookId);
    QCoro::Task<int> countBillsByBookId(qint64 bookId);

    // ---- search ----------------------------------------------------------
    QCoro::Task<QList<Bill>> search(BillSearchQuery query);

    // ---- bodies (database thread), public for the benchmark and the tests --
    // The row assembly: bills with their category (and parent), tags and
    // refund and reimbursement sub-bills, kept when `filter` accepts them.
    static QList<Bill> _listFromDB(SqlConnection &c, const std::vector<Json> &rows, bool loadCategory,
        const AssembleOptions &options = {});
    static QList<Bill> _assemble(
        SqlConnection &c, QList<Bill> bills, bool loadCategory, const AssembleOptions &options = {});
    // Bill rows read straight into bills (rows the reader refuses are
    // logged and left out); a user keyword is never part of `where`.
    static QList<Bill> selectBills(SqlConnection &c, const QString &where, const QVariantList &args,
        const QString &orderBy = QString(), std::optional<int> limit = std::nullopt);
    // Hands `each` the fields a keyword search tests and sums (id, time,
    // pack id, type, money, category, remark, extra) of the rows `where`
    // selects, read as selectBills reads them, from the book and time index
    // alone; false when a row's columns need the whole reader's conversions
    // (what `each` saw is then to be dropped).
    static bool forEachSearchFields(SqlConnection &c, const QString &where, const QVariantList &args,
        const std::function<void(const Bill &)> &each);
    // The order of Bill::sortByTime: time, then pack id, then id.
    static void sortBillsByTime(QList<Bill> &bills, bool desc);
    static QHash<qint64, Bill> _getBillsInBatches(SqlConnection &c, const QList<qint64> &ids);
    static std::optional<QList<Bill>> _assembleSubBills(
        const QHash<qint64, Bill> &subBills, const std::optional<QList<qint64>> &ids);
    static QList<Bill> _searchInner(
        SqlConnection &c, const BillSearchQuery &query, qint64 bookId, const SearchContext &context);
    // The keyword matcher; none for an empty keyword.
    static BillPredicate _buildSearchDBFilter(SqlConnection &c, const QString &userId, qint64 bookId,
        const std::optional<QString> &keyword, bool includeSubCategories, bool tagEnabled,
        bool exactSearch = false);
    static QSet<qint64> _searchCategoryIds(SqlConnection &c, const QString &userId, qint64 bookId,
        const QString &keyword, bool includeSubCategories);
    static std::optional<QSet<QString>> _searchTags(
        SqlConnection &c, const QString &userId, const QString &keyword);
    static QList<qint64> getSubListIds(SqlConnection &c, qint64 categoryId);

    // A bill's row values in the order of `dbRowColumns`, bound straight from
    // its fields: the values its JSON form (toDbJson) binds. None when a text
    // is not valid UTF-16 (the JSON form changes it; write that instead).
    static std::optional<QVariantList> dbRowValues(const Bill &bill);
    static QStringList dbRowColumns();

    // Reads bill rows (a user keyword is never part of `where`).
    static std::vector<Json> selectRows(SqlConnection &c, const QString &where, const QVariantList &args,
        const QString &orderBy = QString(), std::optional<int> limit = std::nullopt);

private:
    static QList<Bill> applyFilter(QList<Bill> bills, const BillPredicate &filter);
    static QCoro::Task<QList<Bill>> filtered(QCoro::Task<QList<Bill>> task, BillPredicate filter);

public:
    // ---- search a page at a time ------------------------------------------
    // For a search the table decides by itself (no keyword, no tags, flags
    // or count switches): the first `rows` rows in display order and what
    // the totals of the whole result and of the rows' months need.
    QCoro::Task<BillSearchSlice> searchFirstRows(
        BillSearchQuery query, BillSearchNarrowing narrowing, int rows);
    // The rows after the ones `from` names, with the sums of their new months.
    QCoro::Task<BillSearchSlice> searchNextRows(BillSearchRowsQuery from, int rows);
    static BillSearchSlice _searchFirstRows(SqlConnection &c, const BillSearchQuery &query,
        const BillSearchNarrowing &narrowing, const SearchContext &context, int rows);
    static BillSearchSlice _searchNextRows(SqlConnection &c, const BillSearchRowsQuery &from, int rows);
    // True when the table alone decides every condition of the search.
    static bool tableDecidesSearch(const BillSearchQuery &query);

    // ---- every bill of some books, a page at a time -----------------------
    // The bills of the books in the range (deleted ones left out) in the
    // order of listByTime, `rows` after the ones `after` names (none: from
    // the start), whole with categories, parents and tags; only `bills`,
    // `next` and `hasMore` of the slice are filled.
    QCoro::Task<BillSearchSlice> listPageByTime(QString userId, QList<qint64> bookIds, BillTimeRange range,
        bool sortByTimeDesc, std::optional<BillSearchRowsQuery> after, int rows);
    static BillSearchSlice _listPageByTime(SqlConnection &c, const BillSearchRowsQuery &from, int rows);
    static BillSearchRowsQuery pageQueryByTime(
        const QString &userId, const QList<qint64> &bookIds, BillTimeRange range, bool sortByTimeDesc);
};
