/*
 * Sends the book requests and turns their replies into books, members, check results or plain
 * values. Submitting, copying, looking up and joining a book share _BookParser, which expects the
 * book under "v". Callers build the values for submit with bookValues. Covers, clearing and
 * merging are addressed to "settings" or "data" instead of "book".
 */
#include "core/network/api/book_api.h"

#include "common/json/json_field.h"
#include "core/network/api/request_fields.h"

std::optional<Book> _BookParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "_BookParser");
    const auto it = d.find("v");
    // A reply without "v" gives no book rather than an error; data that is absent altogether is
    // left to requireData above.
    if (it == d.end())
        return std::nullopt;
    return RecordReaders::record<Book>(*it);
}

std::optional<BookDeleteCheckResult> _BookDeleteCheckParser::parseFromJson(
    const std::optional<Json> &data) const
{
    const Json d = data.value_or(Json());
    // A flag is true for exactly 1, and a value that is not given counts as 0. So 1 for the owner
    // and 2 for the member gives true and false.
    return BookDeleteCheckResult { optInt(d, "owner_has_unresolved", "reply", Leniency::Tolerant).value_or(0)
            == 1,
        optInt(d, "member_has_unresolved", "reply", Leniency::Tolerant).value_or(0) == 1 };
}

std::optional<MergeBookResult> _MergeBookResultParser::parseFromJson(const std::optional<Json> &data) const
{
    // Absent data is passed on as JSON null, so fromJson has to cope with null as well as with an
    // object.
    return MergeBookResult::fromJson(data.value_or(Json()));
}

QCoro::Task<APIResult<QList<Book>>> BookAPI::list(QString uid, int t) const
{
    return userRequest("book", "list", uid).type(t).post(_BookListParser());
}

QCoro::Task<APIResult<QList<BookType>>> BookAPI::typeList() const
{
    return CommonRequest(QStringLiteral("book"), QStringLiteral("typeList")).post(_BookTypeListParser());
}

QCoro::Task<APIResult<QList<QString>>> BookAPI::coverList() const
{
    return CommonRequest(QStringLiteral("settings"), QStringLiteral("headimages")).post(StringListParser());
}

QCoro::Task<APIResult<Book>> BookAPI::submit(QString uid, Json values) const
{
    return userRequest("book", "submit", uid).value(values).post(_BookParser());
}

QCoro::Task<APIResult<Book>> BookAPI::copy(QString uid, qint64 bookId) const
{
    // The source book travels as the value here, while most other requests for one book set it
    // through bookId.
    return userRequest("book", "copy", uid).value(bookId).post(_BookParser());
}

QCoro::Task<APIResult<EmptyValue>> BookAPI::reorder(QString uid, QList<qint64> bookIds) const
{
    return userRequest("book", "reorder", uid).value(idArray(bookIds)).post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> BookAPI::sort(QString uid, Json list) const
{
    // Uses the same "visible" action as changeVisible. The two differ in content: this one sends a
    // list as the value and sets no book id.
    return userRequest("book", "visible", uid).value(list).post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> BookAPI::changeVisible(
    QString uid, qint64 bookId, std::optional<int> visible) const
{
    // Declared with plain auto, r is an object of its own and outlives the temporary that the
    // chain started from.
    auto r = userRequest("book", "visible", uid).bookId(bookId);
    if (visible)
        r.value(*visible);
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> BookAPI::saveConfig(
    QString uid, qint64 bookId, std::optional<QString> range) const
{
    // The range is wrapped in an object, and its member is written even when no range is given.
    return userRequest("book", "config", uid)
        .dataId(bookId)
        .value(Json { { "range", optionalText(range) } })
        .post(EmptyParser());
}

QCoro::Task<APIResult<BookDeleteCheckResult>> BookAPI::deleteCheck(QString uid, qint64 bookId) const
{
    return userRequest("book", "deletecheck", uid).bookId(bookId).post(_BookDeleteCheckParser());
}

QCoro::Task<APIResult<EmptyValue>> BookAPI::deleteBook(QString uid, qint64 bookId) const
{
    return userRequest("book", "delete", uid).bookId(bookId).post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> BookAPI::clearBook(
    QString uid, qint64 bookId, qint64 start, qint64 end) const
{
    CommonRequest r(QStringLiteral("data"), QStringLiteral("clearbook"));
    // Both bounds are sent as given, without a check that start lies before end.
    r.userId(uid).bookId(bookId).param(QStringLiteral("start"), start).param(QStringLiteral("end"), end);
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<QString>> BookAPI::getInviteCode(QString uid, qint64 bookId) const
{
    return userRequest("book", "invitecode", uid).bookId(bookId).post(StringValueParser());
}

QCoro::Task<APIResult<Book>> BookAPI::getBookInfoByCode(QString uid, QString code) const
{
    return userRequest("book", "infobycode", uid).value(code).post(_BookParser());
}

QCoro::Task<APIResult<Book>> BookAPI::joinBookByCode(QString uid, QString code) const
{
    return userRequest("book", "addbycode", uid).value(code).post(_BookParser());
}

QCoro::Task<APIResult<QList<BookMember>>> BookAPI::members(QString uid, qint64 bookId) const
{
    return userRequest("book", "members", uid).bookId(bookId).post(BookMemberListParser());
}

QCoro::Task<APIResult<EmptyValue>> BookAPI::removeMember(
    QString uid, qint64 bookId, QString memberUserId) const
{
    // The request is named "quit": the book id says which book, and the value says which member
    // leaves it.
    return userRequest("book", "quit", uid).bookId(bookId).value(memberUserId).post(EmptyParser());
}

QCoro::Task<APIResult<MergeBookResult>> BookAPI::migrateBook(
    QString uid, qint64 sourceBookId, qint64 targetBookId) const
{
    CommonRequest r(QStringLiteral("data"), QStringLiteral("mergebookv2"));
    // The book id is the source and the data id the target; swapping them would merge in the
    // opposite direction.
    r.userId(uid).bookId(sourceBookId).dataId(targetBookId).setSilent(true);
    return r.post(_MergeBookResultParser());
}

Json BookAPI::bookValues(const QString &name, const std::optional<QString> &cover,
    const std::optional<int> &type, const std::optional<qint64> &bookId, const std::optional<QString> &range)
{
    Json v = Json::object();
    // Only the ends are trimmed, and a name of blanks is still sent, as an empty text. Callers
    // that need a name must check it themselves.
    v["name"] = toStd(name.trimmed());
    // Cover and range are written in every case, while type and book id appear only when they are
    // given.
    v["cover"] = optionalText(cover);
    if (type)
        v["type"] = *type;
    if (bookId)
        v["bookid"] = *bookId;
    v["range"] = optionalText(range);
    return v;
}
