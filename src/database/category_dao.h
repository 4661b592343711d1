#pragma once

#include "common/records/category.h"
#include "database/base_dao.h"

// Category trees ("category"). The categories of a real book belong to the
// book; those of the built-in default book (-1) to each user.
class CategoryDao : public BaseDao<Category> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<Category> parseFromDB(const std::optional<Json> &row) const override { return read(row); }

    // The book's roots (of one type, or of both), each with its children.
    QCoro::Task<std::vector<Category>> getListByType(QString userId, qint64 bookId, std::optional<int> type);
    // Saves the trees; with `clearFirst`, replaces the stored categories of
    // the first root's book and this type in the same transaction.
    QCoro::Task<> saveNewList(QString userId, std::vector<Category> roots, int type, bool clearFirst);
    // Writes the trees for `userId`'s book `bookId` only when that book has no
    // category of that user yet; all rows or none, in one transaction. Gives
    // whether they were written.
    QCoro::Task<bool> seedIfEmpty(QString userId, qint64 bookId, std::vector<Category> roots);
    QCoro::Task<std::optional<Category>> findDefaultCategory(QString userId, qint64 bookId, int type);
    // Category `id` only when `userId` may use it: one of their own default
    // book's, or one of a book they own or are a member of. For ids that come
    // from outside the app.
    QCoro::Task<std::optional<Category>> findByIdOfUser(qint64 id, QString userId);
    // Writes categories a server reply carries, in one transaction, leaving
    // out any that `userId` may not use or that would replace a stored row
    // they may not use. Gives how many were left out.
    QCoro::Task<int> saveAllOfUser(QString userId, std::vector<Category> records);
    QCoro::Task<std::vector<Category>> getSubList(QString userId, qint64 parentId);

    // The new order of one list of siblings: each id's "sort" becomes its
    // position; no other column is touched.
    QCoro::Task<> updateSorts(QList<qint64> ids);

    // After the server deleted category `id`: its row goes (when `dropRow`)
    // and its bills go to `newCateId` (-1 for none), all in one transaction.
    // With `newBookId` only the bills of `userId` move to that book; other
    // members' bills follow the new category only where they already are in
    // that book, and stay as they are elsewhere. Gives the bills changed.
    QCoro::Task<int> removeMovingBills(
        qint64 id, bool dropRow, qint64 newCateId, std::optional<qint64> newBookId, QString userId);

    static std::optional<Category> read(const std::optional<Json> &row);
    // Rows ordered by level become roots with their children.
    static std::vector<Category> buildTrees(const std::vector<Json> &rows);
};
