/*
 * Stores the members of shared books and answers who belongs to a book. The answer comes from the
 * session, from the book record itself or from the table, tried in that order, so only the last
 * case touches the database.
 */
#include "database/book_member_dao.h"

#include "bean/user.h"
#include "core/session/session_context.h"
#include "database/dao_support.h"

const QString BookMemberDao::kTable = QStringLiteral("book_member");

std::optional<BookMember> BookMemberDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<BookMember>(row, [](const Json &r) { return BookMember::fromJson(r); });
}

QCoro::Task<> BookMemberDao::saveMembers(std::vector<BookMember> members, std::optional<qint64> bookId)
{
    const std::vector<Json> rows = dao_support::dbRows(members);
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            // Removing first drops members that are no longer in the list; an empty list with a
            // book id therefore leaves that book without members. The shared transaction keeps the
            // old members if the save fails.
            if (bookId)
                c.remove(kTable, QStringLiteral("bookid=?"), { *bookId });
            dao_support::saveOn(c, kTable, rows);
        });
    });
}

QCoro::Task<std::vector<BookMember>> BookMemberDao::listByBook(qint64 bookId)
{
    return listAll(QStringList { QStringLiteral("bookid") }, { bookId });
}

QCoro::Task<std::vector<BookMember>> BookMemberDao::listMembersForBook(Book book)
{
    using Result = std::vector<BookMember>;
    if (book.bookId == -1) {
        const auto &held = SessionContext::instance().user();
        // The session may hold no user; the default book then has no members.
        std::optional<User> user = held ? User::fromJson(*held) : std::nullopt;
        if (!user)
            return ready<Result>(Result {});
        return ready<Result>(Result { BookMember::fromUser(*user, -1) });
    }
    // An empty carried list counts as not carried, and the stored members are read instead.
    if (book.members && !book.members->isEmpty())
        return ready<Result>(Result(book.members->begin(), book.members->end()));
    return listByBook(book.bookId);
}
