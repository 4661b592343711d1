#pragma once

#include "bean/book.h"
#include "bean/book_type.h"
#include "bean/merge_book_result.h"

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/value_parsers.h"

class _BookListParser : public RecordListParser<Book> { };
class _BookTypeListParser : public RecordListParser<BookType> { };

// The book under data "v"; no book without it. Data is required.
class _BookParser : public AbsParser<Book> {
public:
    std::optional<Book> parseFromJson(const std::optional<Json> &data) const override;
};

struct BookDeleteCheckResult {
    bool ownerHasUnresolved = false;
    bool memberHasUnresolved = false;
};

class _BookDeleteCheckParser : public AbsParser<BookDeleteCheckResult> {
public:
    std::optional<BookDeleteCheckResult> parseFromJson(const std::optional<Json> &data) const override;
};

class _MergeBookResultParser : public AbsParser<MergeBookResult> {
public:
    std::optional<MergeBookResult> parseFromJson(const std::optional<Json> &data) const override;
};

// Books on the server: list, edit, order, share, clear, delete, merge.
class BookAPI {
public:
    QCoro::Task<APIResult<QList<Book>>> list(QString uid, int t) const;
    QCoro::Task<APIResult<QList<BookType>>> typeList() const;
    QCoro::Task<APIResult<QList<QString>>> coverList() const;
    // values: see bookValues.
    QCoro::Task<APIResult<Book>> submit(QString uid, Json values) const;
    QCoro::Task<APIResult<Book>> copy(QString uid, qint64 bookId) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QList<qint64> bookIds) const;
    QCoro::Task<APIResult<EmptyValue>> sort(QString uid, Json list) const;
    // With `visible` the state wanted is sent as "v" (1 shown, 0 hidden);
    // without it the server flips the book's state.
    QCoro::Task<APIResult<EmptyValue>> changeVisible(
        QString uid, qint64 bookId, std::optional<int> visible = std::nullopt) const;
    QCoro::Task<APIResult<EmptyValue>> saveConfig(
        QString uid, qint64 bookId, std::optional<QString> range) const;
    QCoro::Task<APIResult<BookDeleteCheckResult>> deleteCheck(QString uid, qint64 bookId) const;
    // `delete` of the server.
    QCoro::Task<APIResult<EmptyValue>> deleteBook(QString uid, qint64 bookId) const;
    // bookId -1 when no book is chosen; start and end in Unix seconds.
    QCoro::Task<APIResult<EmptyValue>> clearBook(QString uid, qint64 bookId, qint64 start, qint64 end) const;
    QCoro::Task<APIResult<QString>> getInviteCode(QString uid, qint64 bookId) const;
    QCoro::Task<APIResult<Book>> getBookInfoByCode(QString uid, QString code) const;
    QCoro::Task<APIResult<Book>> joinBookByCode(QString uid, QString code) const;
    QCoro::Task<APIResult<QList<BookMember>>> members(QString uid, qint64 bookId) const;
    QCoro::Task<APIResult<EmptyValue>> removeMember(QString uid, qint64 bookId, QString memberUserId) const;
    // Silent; merges `sourceBookId` into `targetBookId`.
    QCoro::Task<APIResult<MergeBookResult>> migrateBook(
        QString uid, qint64 sourceBookId, qint64 targetBookId) const;

    // The book values of `submit`, members in wire order.
    static Json bookValues(const QString &name, const std::optional<QString> &cover,
        const std::optional<int> &type, const std::optional<qint64> &bookId,
        const std::optional<QString> &range);
};
