#pragma once

#include "common/records/i_bean.h"

#include <QString>
#include <optional>

class User;

// A member of a shared book; the map is both the server's form and the row.
class BookMember : public IBean {
public:
    QString pkey; // the book id's digits followed by the user id
    QString id; // the member's user id
    std::optional<QString> name;
    std::optional<QString> avatar;
    qint64 bookId = -1;

    BookMember(qint64 bookId, std::optional<QString> name, QString userId,
        std::optional<QString> avatar = std::nullopt);

    // None for an absent or empty map; "bookid" must be an integer and "id"
    // a text (JsonFormatError otherwise).
    static std::optional<BookMember> fromJson(const Json &map);
    Json toJson() const override;

    static BookMember fromUser(const User &user, qint64 bookId);

    // The signed-in user owns the book and the member is someone else.
    static bool canRemoveMember(const QString &ownerId, const QString &memberId);
    // The signed-in user is that member and not the owner.
    static bool canQuitBook(const QString &ownerId, const QString &memberId);

    bool operator==(const BookMember &other) const
    {
        return pkey == other.pkey && name == other.name && avatar == other.avatar;
    }
};
