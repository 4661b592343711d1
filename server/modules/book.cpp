// Books and their members: "book/*" and the book operations of "data/*".
// Only members read a book; only its owner edits, invites, clears, deletes
// or merges it. The default book -1 is each user's own.
#include "common/json/json_field.h"
#include "http/operation.h"
#include "modules/account_hooks.h"
#include "modules/bill_writes.h"
#include "modules/category_catalogue.h"
#include "modules/category_seed.h"
#include "modules/default_book.h"
#include "modules/own_storage.h"
#include "modules/shelf_sql.h"
#include "modules/shelf_time.h"
#include "modules/sync_store.h"
#include "util/reply_texts.h"

#include <QRandomGenerator>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// As the invitation page tells: a code is valid for 5 minutes.
constexpr qint64 kInviteSeconds = 5 * 60;
// Wrong invitation codes a user, or a client address, may try in a window.
constexpr int kGuessesPerUser = 10;
constexpr int kGuessesPerAddress = 30;
constexpr qint64 kGuessWindowSeconds = 15 * 60;
constexpr qint64 kFirstBookId = 10001;

QString noBook()
{
    return QStringLiteral("账本不存在");
}
QString ownerOnly()
{
    return QStringLiteral("只有创建者可以操作");
}

Json textOrNull(const QVariant &v)
{
    return v.isNull() ? Json(nullptr) : Json(toStd(v.toString()));
}

// The book as the user's list shows it: order and visibility are the user's.
std::optional<Json> bookView(const Call &c, qint64 bookId, const QString &userId)
{
    const std::optional<Row> r = c.db().one(
        QStringLiteral(
            "SELECT b.bookid, b.owner, b.name, b.cover, b.createtime, b.type, b.typename, b.config, "
            "m.sort, m.visible, (SELECT COUNT(*) FROM book_member c WHERE c.bookid = b.bookid) AS "
            "membercount FROM book b LEFT JOIN book_member m ON m.bookid = b.bookid AND m.userid = ? "
            "WHERE b.bookid = ? AND b.deleted = 0"),
        { userId, bookId });
    if (!r)
        return std::nullopt;
    const QString owner = r->value(QStringLiteral("owner")).toString();
    Json b = Json::object();
    b["bookid"] = bookId;
    b["userid"] = toStd(owner);
    b["name"] = textOrNull(r->value(QStringLiteral("name")));
    b["cover"] = OwnStorage::cover(c, textOrNull(r->value(QStringLiteral("cover"))));
    b["createtime"] = r->value(QStringLiteral("createtime")).toLongLong();
    b["sort"] = r->value(QStringLiteral("sort")).toLongLong();
    b["type"] = r->value(QStringLiteral("type")).isNull()
        ? Json(nullptr)
        : Json(r->value(QStringLiteral("type")).toLongLong());
    b["visible"]
        = r->value(QStringLiteral("visible")).isNull() ? 1 : r->value(QStringLiteral("visible")).toInt();
    b["membercount"] = r->value(QStringLiteral("membercount")).toLongLong();
    b["typename"] = textOrNull(r->value(QStringLiteral("typename")));
    b["memberid"] = owner == userId ? Json(nullptr) : Json(toStd(userId));
    b["config"] = textOrNull(r->value(QStringLiteral("config")));
    return b;
}

// The configuration as the book keeps it: JSON text of {"range"}, or none.
QVariant configOf(const Json &range)
{
    if (!range.is_string() || range.get<std::string>().empty())
        return QVariant();
    return dumpJsonText(Json { { "range", range } });
}

// A range is the app's short text of a period choice, or none.
bool rangeAcceptable(const Json &range)
{
    return range.is_null() || (range.is_string() && range.get<std::string>().size() <= 64);
}

// A cover is none, a plain colour ("-", "--"), an address on the web or a
// storage key: never another scheme (file:, data:, javascript:) nor text
// with controls in it.
bool coverAcceptable(const Json &cover)
{
    if (cover.is_null())
        return true;
    if (!cover.is_string() || cover.get<std::string>().size() > 1000)
        return false;
    const QString text = fromStd(cover.get<std::string>());
    for (const QChar ch : text)
        if (ch.category() == QChar::Other_Control || ch.isSpace())
            return false;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return true;
    const QString scheme = text.left(colon).toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A cover on the address the client reached this server at is kept as its
// key: the app joins a bare key to the address its own machine reaches the
// server at, where a whole address would send every other machine of a
// household to the host of the one that chose it. The image style after
// "!" goes with the address: the app adds its own to a key.
Json storedCover(const Call &c, const Json &cover)
{
    if (!cover.is_string())
        return cover;
    const QString text = fromStd(cover.get<std::string>());
    if (const auto path = OwnStorage::pathOf(c.ctx, c.db(), text, c.origin()))
        return toStd(OwnStorage::keyOf(*path));
    const QString origin = c.origin() + QLatin1Char('/');
    if (!text.startsWith(origin, Qt::CaseInsensitive))
        return cover;
    const QString key = text.mid(origin.size()).section(QLatin1Char('!'), 0, 0);
    if (key.isEmpty() || key.startsWith(QLatin1Char('/')) || key.contains(QLatin1Char('?'))
        || key.contains(QLatin1Char('#')) || key.startsWith(QLatin1Char('-')))
        return cover;
    return toStd(key);
}

Json defaultBookView(const Call &c, const QString &userId)
{
    Json b = DefaultBook::view(c.db(), userId);
    b["cover"] = OwnStorage::cover(c, b["cover"]);
    return b;
}

// The user's books in their own order, the default book among them.
Json bookList(const Call &c, const QString &userId, const QString &t)
{
    Sql &db = c.db();
    std::vector<Json> books { defaultBookView(c, userId) };
    for (const Row &r :
        db.select(QStringLiteral("SELECT m.bookid AS bookid FROM book_member m JOIN book b ON "
                                 "b.bookid = m.bookid WHERE m.userid = ? AND b.deleted = 0 "
                                 "ORDER BY m.sort, m.bookid"),
            { userId }))
        if (std::optional<Json> b = bookView(c, r.value(QStringLiteral("bookid")).toLongLong(), userId))
            books.push_back(std::move(*b));
    std::stable_sort(books.begin(), books.end(), [](const Json &a, const Json &b) {
        return std::pair(a["sort"].get<qint64>(), a["bookid"].get<qint64>())
            < std::pair(b["sort"].get<qint64>(), b["bookid"].get<qint64>());
    });
    Json out = Json::array();
    for (Json &b : books) {
        const int visible = b["visible"].get<int>() == 1 ? 1 : 0;
        if (t.isEmpty() || t == QLatin1String("-1") || QString::number(visible) == t)
            out.push_back(std::move(b));
    }
    return out;
}

std::optional<qint64> bookField(const Call &c, const char *name = "bookid")
{
    return fieldInt(c.field(name));
}

void addMember(Sql &db, qint64 bookId, const QString &userId, qint64 now)
{
    const qint64 sort
        = shelfScalar(db, QStringLiteral("SELECT COUNT(*) FROM book_member WHERE userid = ?"), { userId }, 0)
              .toLongLong();
    db.exec(QStringLiteral(
                "INSERT INTO book_member (bookid, userid, sort, visible, joined) VALUES (?, ?, ?, 1, ?) "
                "ON CONFLICT (bookid, userid) DO NOTHING"),
        { bookId, userId, sort, now });
}

// The one book type, named in the language the request asks in.
QString dailyTypeName(const Call &c)
{
    return ReplyTexts::in(ReplyTexts::languageOf(CategorySeed::languageTag(c)), QStringLiteral("日常"));
}

qint64 createBook(Sql &db, const QString &userId, const Json &name, const Json &cover, const Json &type,
    const QVariant &config, qint64 now, const QString &typeName)
{
    const qint64 id = db.nextId(QStringLiteral("book"), kFirstBookId);
    db.exec(QStringLiteral(
                "INSERT INTO book (bookid, owner, name, cover, createtime, type, typename, config, deleted) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
        { id, userId, fromStd(name.get<std::string>()),
            cover.is_string() ? QVariant(fromStd(cover.get<std::string>())) : QVariant(), now,
            type.is_number_integer() ? QVariant(type.get<qint64>()) : QVariant(), typeName, config });
    addMember(db, id, userId, now);
    return id;
}

Reply list(Call &c)
{
    return ok(Json { { "list", bookList(c, c.userId, c.field("t")) } });
}

Reply submit(Call &c)
{
    const Json v = parseJsonOrDiscarded(c.field("v"));
    if (!v.is_object() || !v.contains("name") || !v["name"].is_string()
        || v["name"].get<std::string>().empty() || v["name"].get<std::string>().size() > 200)
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    if (!coverAcceptable(v.value("cover", Json())) || !rangeAcceptable(v.value("range", Json())))
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    const Json cover = storedCover(c, v.value("cover", Json()));
    const QVariant config = configOf(v.value("range", Json()));
    const qint64 now = shelfNowSeconds(c);
    if (v.contains("bookid")) {
        if (!v["bookid"].is_number_integer())
            return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
        const qint64 id = v["bookid"].get<qint64>();
        if (id == -1) {
            // Always the caller's own: nobody else has a way to it.
            DefaultBook::update(c.db(), c.userId,
                DefaultBook::chosenName(fromStd(v["name"].get<std::string>())),
                cover.is_string() ? QVariant(fromStd(cover.get<std::string>())) : QVariant());
            DefaultBook::setConfig(c.db(), c.userId, config);
            return ok(Json { { "v", defaultBookView(c, c.userId) } });
        }
        if (!ownsBook(c.db(), id, c.userId))
            return fail(ErrorCode::kNotFound, noBook());
        c.db().exec(QStringLiteral("UPDATE book SET name = ?, cover = ?, config = ? WHERE bookid = ?"),
            { fromStd(v["name"].get<std::string>()),
                cover.is_string() ? QVariant(fromStd(cover.get<std::string>())) : QVariant(), config, id });
        if (v.contains("type") && v["type"].is_number_integer())
            c.db().exec(
                QStringLiteral("UPDATE book SET type = ? WHERE bookid = ?"), { v["type"].get<qint64>(), id });
        return ok(Json { { "v", *bookView(c, id, c.userId) } });
    }
    const qint64 id = createBook(
        c.db(), c.userId, v["name"], cover, v.value("type", Json()), config, now, dailyTypeName(c));
    CategorySeed::seedNewBook(c.db(), id, c.userId, CategorySeed::languageTag(c));
    return ok(Json { { "v", *bookView(c, id, c.userId) } });
}

Reply copy(Call &c)
{
    const std::optional<qint64> from = fieldInt(c.field("v"));
    if (!from || *from == -1 || !mayUseBook(c.db(), *from, c.userId))
        return fail(ErrorCode::kNotFound, noBook());
    const std::optional<Row> r = c.db().one(
        QStringLiteral("SELECT name, cover, type, config FROM book WHERE bookid = ?"), { *from });
    if (!r)
        return fail(ErrorCode::kNotFound, noBook());
    const QVariant type = r->value(QStringLiteral("type"));
    const qint64 id = createBook(c.db(), c.userId, Json(toStd(r->value(QStringLiteral("name")).toString())),
        textOrNull(r->value(QStringLiteral("cover"))), type.isNull() ? Json() : Json(type.toLongLong()),
        r->value(QStringLiteral("config")), shelfNowSeconds(c), dailyTypeName(c));
    CategoryCatalogue::copyShelf(c.db(), shelfOf(*from, c.userId), id, c.userId);
    return ok(Json { { "v", *bookView(c, id, c.userId) } });
}

Reply reorder(Call &c)
{
    const Json ids = parseJsonOrDiscarded(c.field("v"));
    if (!ids.is_array())
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    int position = 0;
    for (const Json &id : ids) {
        const std::optional<qint64> book = id.is_number_integer() ? std::optional<qint64>(id.get<qint64>())
            : id.is_string()                                      ? fieldInt(fromStd(id.get<std::string>()))
                                                                  : std::nullopt;
        if (!book)
            return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
        if (*book == -1)
            DefaultBook::setSort(c.db(), c.userId, position++);
        else
            c.db().exec(QStringLiteral("UPDATE book_member SET sort = ? WHERE bookid = ? AND userid = ?"),
                { position++, *book, c.userId });
    }
    return ok();
}

// With "bookid": flips (or sets to "v") whether the book shows in the
// user's lists. Without: "v" lists {"bookid", "visible", "sort"} entries.
Reply visible(Call &c)
{
    if (!c.has("bookid")) {
        const Json list = parseJsonOrDiscarded(c.field("v"));
        if (!list.is_array())
            return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
        for (const Json &e : list) {
            if (!e.is_object() || !e.contains("bookid"))
                return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
            const qint64 book = parseAsInt(e["bookid"], std::numeric_limits<qint64>::min());
            if (book == -1) {
                // Always shown; only its place in the list is the user's.
                if (e.contains("sort"))
                    DefaultBook::setSort(c.db(), c.userId, parseAsInt(e["sort"], 0));
                continue;
            }
            if (e.contains("visible"))
                c.db().exec(
                    QStringLiteral("UPDATE book_member SET visible = ? WHERE bookid = ? AND userid = ?"),
                    { parseAsInt(e["visible"], 1) == 1 ? 1 : 0, book, c.userId });
            if (e.contains("sort"))
                c.db().exec(QStringLiteral("UPDATE book_member SET sort = ? WHERE bookid = ? AND userid = ?"),
                    { parseAsInt(e["sort"], 0), book, c.userId });
        }
        return ok();
    }
    const std::optional<qint64> book = bookField(c);
    if (!book || !mayUseBook(c.db(), *book, c.userId) || *book == -1)
        return fail(ErrorCode::kNotFound, noBook());
    if (c.has("v")) {
        const std::optional<qint64> v = fieldInt(c.field("v"));
        if (!v)
            return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
        c.db().exec(QStringLiteral("UPDATE book_member SET visible = ? WHERE bookid = ? AND userid = ?"),
            { *v == 1 ? 1 : 0, *book, c.userId });
    } else {
        c.db().exec(QStringLiteral("UPDATE book_member SET visible = CASE WHEN visible = 1 THEN 0 ELSE 1 END "
                                   "WHERE bookid = ? AND userid = ?"),
            { *book, c.userId });
    }
    return ok();
}

Reply config(Call &c)
{
    const std::optional<qint64> book = bookField(c, "did");
    const Json v = parseJsonOrDiscarded(c.field("v"));
    if (!book || !v.is_object() || !rangeAcceptable(v.value("range", Json())))
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    if (*book == -1) {
        DefaultBook::setConfig(c.db(), c.userId, configOf(v.value("range", Json())));
        return ok();
    }
    if (!ownsBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, noBook());
    c.db().exec(QStringLiteral("UPDATE book SET config = ? WHERE bookid = ?"),
        { configOf(v.value("range", Json())), *book });
    return ok();
}

QString bookOwner(Sql &db, qint64 bookId, const QString &userId)
{
    if (bookId == -1)
        return userId;
    const QVariant v = shelfScalar(db, QStringLiteral("SELECT owner FROM book WHERE bookid = ?"), { bookId });
    return v.isValid() ? v.toString() : QString();
}

// The user's running repeat tasks or unfinished instalments that make bills
// in the book: a deletion would leave them making bills into nothing.
bool hasOpenSchedules(Sql &db, const QString &userId, qint64 bookId)
{
    auto bookOf = [](const Json &v) {
        return v.is_null() ? qint64(-1) : v.is_number_integer() ? v.get<qint64>() : qint64(-2);
    };
    for (const Row &r : db.select(
             QStringLiteral("SELECT data FROM repeat_tasks WHERE user_id = ? AND status = 1"), { userId })) {
        const Json data = parseJsonOrDiscarded(r.value(QStringLiteral("data")).toString());
        if (data.is_object() && bookOf(data.value("bookid", Json())) == bookId)
            return true;
    }
    for (const Row &r :
        db.select(
            QStringLiteral("SELECT record FROM installments WHERE user_id = ? AND status = 1"), { userId })) {
        const Json record = parseJsonOrDiscarded(r.value(QStringLiteral("record")).toString());
        const Json category = record.is_object() ? record.value("category", Json()) : Json();
        if (category.is_object() && bookOf(category.value("bookid", Json())) == bookId)
            return true;
    }
    return false;
}

Reply deleteCheck(Call &c)
{
    const std::optional<qint64> book = bookField(c);
    if (!book || !mayUseBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, noBook());
    const QString owner = bookOwner(c.db(), *book, c.userId);
    bool ownerOpen = false;
    bool memberOpen = false;
    for (const Row &m :
        c.db().select(QStringLiteral("SELECT userid FROM book_member WHERE bookid = ?"), { *book })) {
        const QString member = m.value(QStringLiteral("userid")).toString();
        if (!hasOpenSchedules(c.db(), member, *book))
            continue;
        (member == owner ? ownerOpen : memberOpen) = true;
    }
    if (*book == -1)
        ownerOpen = hasOpenSchedules(c.db(), c.userId, -1);
    return ok(Json {
        { "owner_has_unresolved", ownerOpen ? 1 : 0 }, { "member_has_unresolved", memberOpen ? 1 : 0 } });
}

// The book's live bills in the range leave it as a deletion pushed by a
// device would: their balances come off their creators' accounts and
// members' devices drop them.
int tombstoneBills(Sql &db, const QString &shelf, qint64 start, qint64 end, qint64 now)
{
    const std::vector<Row> rows = db.select(
        QStringLiteral(
            "SELECT id, body FROM sync_bill WHERE shelf = ? AND deleted = 0 AND time >= ? AND time <= ?"),
        { shelf, start, end });
    for (const Row &r : rows) {
        BillWrites::StoredBill bill { r.value(QStringLiteral("id")).toLongLong(), shelf,
            parseJsonOrDiscarded(r.value(QStringLiteral("body")).toString()) };
        if (!bill.body.is_object())
            bill.body = Json::object();
        BillWrites::applyBalance(db, bill.body, -1);
        BillWrites::remove(db, bill, now);
    }
    return int(rows.size());
}

Reply deleteBook(Call &c)
{
    const std::optional<qint64> book = bookField(c);
    if (!book || !ownsBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, noBook());
    const qint64 now = shelfNowSeconds(c);
    tombstoneBills(c.db(), shelfOf(*book, c.userId), std::numeric_limits<qint64>::min(),
        std::numeric_limits<qint64>::max(), now);
    c.db().exec(QStringLiteral("UPDATE book SET deleted = 1 WHERE bookid = ?"), { *book });
    c.db().exec(QStringLiteral("DELETE FROM book_member WHERE bookid = ?"), { *book });
    c.db().exec(QStringLiteral("DELETE FROM book_invite WHERE bookid = ?"), { *book });
    return ok();
}

Reply clearBook(Call &c)
{
    const std::optional<qint64> book = bookField(c);
    const std::optional<qint64> start = fieldInt(c.field("start"));
    const std::optional<qint64> end = fieldInt(c.field("end"));
    if (!book || !start || !end || *start > *end)
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    if (*book != -1 && !ownsBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, ownerOnly());
    tombstoneBills(c.db(), shelfOf(*book, c.userId), *start, *end, shelfNowSeconds(c));
    return ok();
}

Reply inviteCode(Call &c)
{
    const std::optional<qint64> book = bookField(c);
    if (!book || *book == -1 || !ownsBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, ownerOnly());
    const qint64 now = shelfNowSeconds(c);
    c.db().exec(QStringLiteral("DELETE FROM book_invite WHERE expires < ?"), { now });
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString code = QString::number(QRandomGenerator::system()->bounded(10000000, 100000000));
        if (c.db().one(QStringLiteral("SELECT 1 AS one FROM book_invite WHERE code = ?"), { code }))
            continue;
        c.db().exec(QStringLiteral("INSERT INTO book_invite (code, bookid, expires) VALUES (?, ?, ?)"),
            { code, *book, now + kInviteSeconds });
        return ok(Json { { "v", toStd(code) } });
    }
    return fail(ErrorCode::kServer, QStringLiteral("请稍后再试"));
}

// Wrong codes are counted per user and per client address, so codes cannot
// be found by trying.
struct Guesses {
    Call &c;
    qint64 now;

    QStringList keys() const
    {
        return { QStringLiteral("user:") + c.userId, QStringLiteral("addr:") + c.clientAddress };
    }
    bool exhausted() const
    {
        const QStringList k = keys();
        for (int i = 0; i < k.size(); ++i) {
            const std::optional<Row> r = c.db().one(
                QStringLiteral("SELECT failures, first_at FROM invite_guess WHERE guesser = ?"), { k[i] });
            if (r && r->value(QStringLiteral("first_at")).toLongLong() + kGuessWindowSeconds > now
                && r->value(QStringLiteral("failures")).toInt()
                    >= (i == 0 ? kGuessesPerUser : kGuessesPerAddress))
                return true;
        }
        return false;
    }
    void countWrong() const
    {
        for (const QString &key : keys()) {
            const std::optional<Row> r = c.db().one(
                QStringLiteral("SELECT failures, first_at FROM invite_guess WHERE guesser = ?"), { key });
            if (r && r->value(QStringLiteral("first_at")).toLongLong() + kGuessWindowSeconds > now)
                c.db().exec(
                    QStringLiteral("UPDATE invite_guess SET failures = failures + 1 WHERE guesser = ?"),
                    { key });
            else
                c.db().exec(
                    QStringLiteral("INSERT INTO invite_guess (guesser, failures, first_at) VALUES (?, 1, "
                                   "?) ON CONFLICT (guesser) DO UPDATE SET failures = 1, first_at = "
                                   "excluded.first_at"),
                    { key, now });
        }
    }
};

Reply tooManyGuesses()
{
    return fail(ErrorCode::kTooMany, QStringLiteral("操作过于频繁，请稍后再试"));
}

Reply wrongCode(const Guesses &guesses)
{
    guesses.countWrong();
    Reply r = fail(ErrorCode::kNotFound, QStringLiteral("邀请码无效"));
    r.keepWrites = true; // the count stays though the request is refused
    return r;
}

std::optional<qint64> bookOfCode(Call &c)
{
    const QString code = c.field("v").trimmed();
    if (code.isEmpty() || code.size() > 32)
        return std::nullopt;
    const QVariant book = shelfScalar(c.db(),
        QStringLiteral("SELECT i.bookid FROM book_invite i JOIN book b ON b.bookid = i.bookid "
                       "WHERE i.code = ? AND i.expires >= ? AND b.deleted = 0"),
        { code, shelfNowSeconds(c) });
    return book.isValid() ? std::optional<qint64>(book.toLongLong()) : std::nullopt;
}

Reply infoByCode(Call &c)
{
    const Guesses guesses { c, shelfNowSeconds(c) };
    if (guesses.exhausted())
        return tooManyGuesses();
    const std::optional<qint64> book = bookOfCode(c);
    if (!book)
        return wrongCode(guesses);
    return ok(Json { { "v", *bookView(c, *book, c.userId) } });
}

Reply addByCode(Call &c)
{
    const Guesses guesses { c, shelfNowSeconds(c) };
    if (guesses.exhausted())
        return tooManyGuesses();
    const std::optional<qint64> book = bookOfCode(c);
    if (!book)
        return wrongCode(guesses);
    addMember(c.db(), *book, c.userId, shelfNowSeconds(c));
    return ok(Json { { "v", *bookView(c, *book, c.userId) } });
}

Reply members(Call &c)
{
    const std::optional<qint64> book = bookField(c);
    if (book && *book == -1) {
        // The default book is each user's own and nobody joins it: its one
        // member is the caller.
        const std::vector<Row> me
            = c.db().select(QStringLiteral("SELECT name, avatar FROM users WHERE id = ?"), { c.userId });
        const auto column = [&](const char *name) {
            return me.empty() ? std::string() : toStd(me.front().value(QLatin1String(name)).toString());
        };
        const Json mine { { "bookid", -1 }, { "id", toStd(c.userId) }, { "name", column("name") },
            { "avatar", toStd(OwnStorage::avatar(c, fromStd(column("avatar")))) } };
        return ok(Json { { "list", Json::array({ mine }) } });
    }
    if (!book || !mayUseBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, noBook());
    // The owner first, then the others as they joined.
    const std::vector<Row> rows = c.db().select(
        QStringLiteral(
            "SELECT m.userid, u.name, u.avatar, CASE WHEN m.userid = b.owner THEN 0 ELSE 1 END AS rank "
            "FROM book_member m JOIN book b ON b.bookid = m.bookid LEFT JOIN users u ON u.id = m.userid "
            "WHERE m.bookid = ? ORDER BY rank, m.joined, m.userid"),
        { *book });
    Json list = Json::array();
    for (const Row &r : rows)
        list.push_back(
            Json { { "bookid", *book }, { "id", toStd(r.value(QStringLiteral("userid")).toString()) },
                { "name", toStd(r.value(QStringLiteral("name")).toString()) },
                { "avatar", toStd(OwnStorage::avatar(c, r.value(QStringLiteral("avatar")).toString())) } });
    return ok(Json { { "list", list } });
}

// A member leaves, or the owner removes one; the owner never leaves.
Reply quit(Call &c)
{
    const std::optional<qint64> book = bookField(c);
    const QString member = c.field("v");
    if (!book || !mayUseBook(c.db(), *book, c.userId) || *book == -1)
        return fail(ErrorCode::kNotFound, noBook());
    if (member != c.userId && !ownsBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, ownerOnly());
    if (ownsBook(c.db(), *book, member))
        return fail(ErrorCode::kBadRequest, QStringLiteral("创建者不能退出"));
    if (c.db().exec(
            QStringLiteral("DELETE FROM book_member WHERE bookid = ? AND userid = ?"), { *book, member })
        == 0)
        return fail(ErrorCode::kNotFound, QStringLiteral("成员不存在"));
    // Codes the departed member saw would let them back in.
    c.db().exec(QStringLiteral("DELETE FROM book_invite WHERE bookid = ?"), { *book });
    return ok();
}

// The source's bills move to the target, with the categories they use: a
// category the target has by the same name and type takes them, the others
// move along; the source's members join the target. The client then pulls
// the target again.
Reply merge(Call &c)
{
    const std::optional<qint64> from = bookField(c);
    const std::optional<qint64> to = bookField(c, "did");
    if (!from || !to || *from == *to)
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    if (*from != -1 && !ownsBook(c.db(), *from, c.userId))
        return fail(ErrorCode::kNotFound, ownerOnly());
    if (!mayUseBook(c.db(), *to, c.userId))
        return fail(ErrorCode::kNotFound, QStringLiteral("目标账本不存在"));
    // The source's members follow its bills, so nobody loses sight of them.
    // The default book has no members, and only the target's owner lets
    // people into it.
    std::vector<QString> joining;
    for (const Row &r : c.db().select(
             QStringLiteral("SELECT m.userid FROM book_member m WHERE m.bookid = ? AND m.userid <> ? AND NOT "
                            "EXISTS (SELECT 1 FROM book_member t WHERE t.bookid = ? AND t.userid = m.userid) "
                            "ORDER BY m.joined, m.userid"),
             { *from, c.userId, *to }))
        joining.push_back(r.value(QStringLiteral("userid")).toString());
    if (!joining.empty() && *to == -1)
        return fail(ErrorCode::kBadRequest,
            QStringLiteral("原账本有共享成员，默认账本不支持共享，暂时无法迁移到默认账本"));
    if (!joining.empty() && !ownsBook(c.db(), *to, c.userId))
        return fail(ErrorCode::kBadRequest, QStringLiteral("只有目标账本的创建者可以加入原账本的共享成员"));
    const QString fromShelf = shelfOf(*from, c.userId);
    const QString toShelf = shelfOf(*to, c.userId);
    const qint64 now = shelfNowSeconds(c);
    for (const QString &member : joining)
        addMember(c.db(), *to, member, now);
    // A default book not listed yet gets its catalogue first, so the source's
    // categories join it instead of standing in for it.
    if (*to == -1)
        CategorySeed::seedDefaultBook(c.db(), c.userId, CategorySeed::languageTag(c));
    const CategoryCatalogue::Moved moved = CategoryCatalogue::mergeShelf(c.db(), fromShelf, toShelf, *to);
    int bills = 0;
    for (const Row &r : c.db().select(
             QStringLiteral("SELECT id, body FROM sync_bill WHERE shelf = ? AND deleted = 0 ORDER BY id"),
             { fromShelf })) {
        Json body = parseJsonOrDiscarded(r.value(QStringLiteral("body")).toString());
        if (!body.is_object())
            continue;
        body["bookid"] = *to;
        // A server edit: later than the device's own deletion of the source's rows.
        body["updatetime"] = std::max(parseAsInt(body.value("updatetime", Json(0)), 0) + 1, now);
        if (const auto cate = moved.ids.find(parseAsInt(body.value("cateid", Json(-1)), -1));
            cate != moved.ids.end()) {
            body["cateid"] = cate->second;
            // The category as the bill embeds it follows, as when a category's bills move.
            if (body.contains("category") && !body["category"].is_null())
                if (const std::optional<Row> target = CategoryCatalogue::find(c.db(), cate->second))
                    body["category"] = CategoryCatalogue::categoryJson(*target);
        }
        SyncStore::touchBill(c.db(), r.value(QStringLiteral("id")).toLongLong(), toShelf, body, false, now);
        ++bills;
    }
    return ok(Json { { "billCount", bills }, { "categoryCount", moved.count },
        { "memberCount", qint64(joining.size()) }, { "targetBookId", *to } });
}

Reply typeList(Call &c)
{
    return ok(Json { { "list",
        Json::array({ Json { { "type", 0 }, { "name", toStd(dailyTypeName(c)) }, { "desc", "" },
            { "icon", "" }, { "range", "" } } }) } });
}

const ModuleInstaller install("book", [](OperationTable &t) {
    using K = Store::Kind;
    t.add(QStringLiteral("book/list"), Access::SignedIn, K::Read, list);
    t.add(QStringLiteral("book/typeList"), Access::Public, K::Read, typeList);
    t.add(QStringLiteral("book/submit"), Access::SignedIn, K::Write, submit);
    t.add(QStringLiteral("book/copy"), Access::SignedIn, K::Write, copy);
    t.add(QStringLiteral("book/reorder"), Access::SignedIn, K::Write, reorder);
    t.add(QStringLiteral("book/visible"), Access::SignedIn, K::Write, visible);
    t.add(QStringLiteral("book/config"), Access::SignedIn, K::Write, config);
    t.add(QStringLiteral("book/deletecheck"), Access::SignedIn, K::Read, deleteCheck);
    t.add(QStringLiteral("book/delete"), Access::SignedIn, K::Write, deleteBook);
    t.add(QStringLiteral("book/invitecode"), Access::SignedIn, K::Write, inviteCode);
    t.add(QStringLiteral("book/infobycode"), Access::SignedIn, K::Write, infoByCode); // counts wrong codes
    t.add(QStringLiteral("book/addbycode"), Access::SignedIn, K::Write, addByCode);
    t.add(QStringLiteral("book/members"), Access::SignedIn, K::Read, members);
    t.add(QStringLiteral("book/quit"), Access::SignedIn, K::Write, quit);
    t.add(QStringLiteral("data/clearbook"), Access::SignedIn, K::Write, clearBook);
    t.add(QStringLiteral("data/mergebookv2"), Access::SignedIn, K::Write, merge);
});

// Signing in brings the user's books, as their list answers them.
const AccountHooks::OnLoginData loginBooks(
    [](const Call &c, const QString &userId, Json &data) { data["books"] = bookList(c, userId, QString()); });

// A closed account's default book is its own alone: its bills, tombstones
// and categories go with it. Shared books keep the member.
const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    const QString shelf = shelfOf(-1, userId);
    for (const char *table : { "sync_bill", "sync_gone", "category", "category_seeded" })
        sql.exec(QStringLiteral("DELETE FROM %1 WHERE shelf = ?").arg(QLatin1String(table)), { shelf });
});

} // namespace
