#pragma once

#include "bean/book.h"
#include "bean/book_member.h"
#include "database/base_dao.h"

// Members of shared books ("book_member").
class BookMemberDao : public BaseDao<BookMember> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<BookMember> parseFromDB(const std::optional<Json> &row) const override;

    // Replaces the members of one book (none: deletes nothing first), in
    // one transaction.
    QCoro::Task<> saveMembers(std::vector<BookMember> members, std::optional<qint64> bookId);
    // The default book's member is the signed-in user; a book that carries
    // its members gives those; otherwise the stored ones.
    QCoro::Task<std::vector<BookMember>> listMembersForBook(Book book);
    QCoro::Task<std::vector<BookMember>> listByBook(qint64 bookId);
};
