/*
 * Builds book members from maps or users and decides who may remove a member or leave a book. The
 * row key is derived from book id and user id on construction; fromJson ignores a "pkey" in the
 * map.
 */
#include "bean/book_member.h"

#include "bean/user.h"
#include "common/json/json_field.h"
#include "common/records/record_services.h"

namespace {
constexpr const char *kRecord = "BookMember";
}

// Members initialize in declaration order, so pkey copies userId before id moves it away;
// declaring id first would break the key. Book 12 and user "u7" give "12u7".
BookMember::BookMember(
    qint64 bookId_, std::optional<QString> name_, QString userId, std::optional<QString> avatar_)
    : pkey(QString::number(bookId_) + userId)
    , id(std::move(userId))
    , name(std::move(name_))
    , avatar(std::move(avatar_))
    , bookId(bookId_)
{
}

std::optional<BookMember> BookMember::fromJson(const Json &map)
{
    if (!map.is_object() || map.empty())
        return std::nullopt;
    return BookMember(reqInt(map, "bookid", kRecord), optText(map, "name", kRecord),
        reqText(map, "id", kRecord), optText(map, "avatar", kRecord));
}

Json BookMember::toJson() const
{
    Json j = Json::object();
    j["pkey"] = toStd(pkey);
    j["bookid"] = bookId;
    j["id"] = toStd(id);
    j["name"] = jsonOf(name);
    j["avatar"] = jsonOf(avatar);
    return j;
}

BookMember BookMember::fromUser(const User &user, qint64 bookId)
{
    return BookMember(bookId, user.name, user.id, user.avatar);
}

bool BookMember::canRemoveMember(const QString &ownerId, const QString &memberId)
{
    const QString me = recordLoginUserId();
    return me == ownerId && memberId != me;
}

// Excludes the owner, whereas canRemoveMember requires the owner, so both are never true for the
// same arguments.
bool BookMember::canQuitBook(const QString &ownerId, const QString &memberId)
{
    const QString me = recordLoginUserId();
    return me == memberId && me != ownerId;
}
