/*
 * Answers book requests from in-memory maps and keeps what was sent so that a test can look at it
 * afterwards. The constructor registers a handler per path; a handler locks _mutex, counts its
 * call, looks up the book where it needs one, checks membership or ownership where that matters,
 * then answers a copy or an error. The public methods take the same lock to seed books and to read
 * the recorded order, clear and merge. The private helpers do not lock, so their callers must hold
 * _mutex. The handlers capture this, so the object has to outlive their use.
 */
#include "peer/book_peer.h"

#include "common/json/json.h"

#include <QMutexLocker>

namespace {
QString bookIdOf(const PeerRequest &r)
{
    return r.formField(QStringLiteral("bookid"));
}
} // namespace

BookPeer::BookPeer(ApiPeer &api)
{
    api.addOperation("book/list", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("book/list");
        const QString t = r.formField(QStringLiteral("t"));
        Json list = Json::array();
        for (const auto &[id, s] : _books) {
            // The owner is stored among the members too, so this one test covers owned and joined
            // books.
            if (!s.members.count(userId))
                continue;
            const int visible = s.book.value("visible", 1);
            // The stored flag is reduced to two states before comparing: a visible of 2 becomes
            // "0", so it passes t = "0" and fails t = "1". An empty t or "-1" lets both states
            // through.
            if (t == QStringLiteral("-1") || t.isEmpty() || QString::number(visible == 1 ? 1 : 0) == t) {
                Json b = viewFor(s);
                // Marks a joined book as opposed to an owned one. The field goes on the copy from
                // viewFor, so it never reaches the record the members share.
                if (s.owner != userId)
                    b["memberid"] = toStd(userId);
                list.push_back(b);
            }
        }
        return apiOk(Json { { "list", list } });
    });
    api.addOperation("book/submit", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("book/submit");
        const Json v = parseJsonOrDiscarded(r.formField(QStringLiteral("v")));
        if (!v.is_object() || !v.contains("name") || !v["name"].is_string())
            return apiError(400, QStringLiteral("参数错误"));
        const Json range = v.value("range", Json());
        // Only a string range is wrapped into an object; a missing range or another type leaves
        // config null.
        const Json config = range.is_string() ? Json { { "range", range } } : Json();
        // A bookid in the payload selects editing, which is reserved for the owner; without one a
        // new book is created.
        if (v.contains("bookid")) {
            Stored *s = find(QString::number(v["bookid"].get<qint64>()));
            if (!s)
                return apiError(404, QStringLiteral("账本不存在"));
            if (s->owner != userId)
                return apiError(403, QStringLiteral("无权修改"));
            s->book["name"] = v["name"];
            // An edit replaces cover and config outright: a request that omits cover or range sets
            // them to null instead of keeping the old values. Type, sort and visible are left as
            // they were.
            s->book["cover"] = v.value("cover", Json());
            s->book["config"] = config;
            return apiOk(Json { { "v", viewFor(*s) } });
        }
        const qint64 id = _nextId++;
        Stored s;
        s.owner = userId;
        // The owner must be in members, because the list, copy and members operations test
        // membership alone.
        s.members[userId] = QStringLiteral("我");
        // Creation times follow the id: book 7000 gets 1700007000. The sort counts the stored
        // books of all users, so with three books present it is 3.
        s.book = Json { { "bookid", id }, { "userid", toStd(userId) }, { "name", v["name"] },
            { "cover", v.value("cover", Json()) }, { "createtime", 1700000000 + id },
            { "sort", int(_books.size()) }, { "type", v.value("type", 0) }, { "visible", 1 },
            { "typename", "日常" }, { "config", config } };
        _books[id] = s;
        return apiOk(Json { { "v", viewFor(_books[id]) } });
    });
    api.addOperation("book/copy", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("book/copy");
        Stored *from = find(r.formField(QStringLiteral("v")));
        // Membership is enough to copy; the copier becomes the owner of the new book.
        if (!from || !from->members.count(userId))
            return apiError(404, QStringLiteral("账本不存在"));
        const qint64 id = _nextId++;
        Stored s;
        s.owner = userId;
        s.members[userId] = QStringLiteral("我");
        // Starts from the whole record, then overwrites what identifies the book and makes it
        // visible. Name, cover, type, sort and config carry over; the members and the unresolved
        // counts do not.
        s.book = from->book;
        s.book["bookid"] = id;
        s.book["userid"] = toStd(userId);
        s.book["createtime"] = 1700000000 + id;
        s.book["visible"] = 1;
        _books[id] = s;
        return apiOk(Json { { "v", viewFor(_books[id]) } });
    });
    api.addOperation("book/reorder", [this](const PeerRequest &r, const QString &) {
        QMutexLocker lock(&_mutex);
        count("book/reorder");
        const Json ids = parseJsonOrDiscarded(r.formField(QStringLiteral("v")));
        if (!ids.is_array())
            return apiError(400, QStringLiteral("参数错误"));
        // Keeps the raw text, so lastOrder also shows ids that match no book.
        _order = r.formField(QStringLiteral("v"));
        int i = 0;
        // Unknown ids are skipped without using up a position: with 7001 and 7000 stored, [7001,
        // 9999, 7000] gives 7001 sort 0 and 7000 sort 1.
        for (const Json &id : ids)
            if (Stored *s = find(QString::number(id.get<qint64>())))
                s->book["sort"] = i++;
        return apiOk();
    });
    api.addOperation("book/visible", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("book/visible");
        Stored *s = find(bookIdOf(r));
        if (!s || s->owner != userId)
            return apiError(403, QStringLiteral("无权修改"));
        const QString v = r.formField(QStringLiteral("v"));
        const int now = s->book.value("visible", 1);
        // A null field toggles: 1 becomes 0 and any other value becomes 1. Otherwise the number
        // sent is stored.
        s->book["visible"] = v.isNull() ? (now == 1 ? 0 : 1) : v.toInt();
        return apiOk();
    });
    api.addOperation("book/members", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("book/members");
        Stored *s = find(bookIdOf(r));
        if (!s || !s->members.count(userId))
            return apiError(404, QStringLiteral("账本不存在"));
        Json list = Json::array();
        // The owner first, then the others.
        list.push_back(Json { { "bookid", s->book["bookid"] }, { "id", toStd(s->owner) },
            { "name", toStd(s->members[s->owner]) }, { "avatar", "" } });
        // The map runs in user id order, which could put the owner anywhere, so the owner was
        // added above and is skipped here.
        for (const auto &[id, name] : s->members)
            if (id != s->owner)
                list.push_back(Json { { "bookid", s->book["bookid"] }, { "id", toStd(id) },
                    { "name", toStd(name) }, { "avatar", "" } });
        return apiOk(Json { { "list", list } });
    });
    api.addOperation("book/quit", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("book/quit");
        Stored *s = find(bookIdOf(r));
        const QString member = r.formField(QStringLiteral("v"));
        // The owner cannot be removed, which keeps the rule that the owner is always a member.
        if (!s || !s->members.count(member) || member == s->owner)
            return apiError(404, QStringLiteral("成员不存在"));
        // Members may remove themselves; removing somebody else takes the owner.
        if (member != userId && s->owner != userId)
            return apiError(403, QStringLiteral("无权操作"));
        s->members.erase(member);
        return apiOk();
    });
    api.addOperation("book/invitecode", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("book/invitecode");
        Stored *s = find(bookIdOf(r));
        if (!s || s->owner != userId)
            return apiError(403, QStringLiteral("只有创建者可以邀请"));
        // Every request makes a fresh code and earlier ones keep working, unlike codeOf, which
        // reuses a code.
        const QString code = QString::number(_nextCode++);
        _codes[code] = s->book["bookid"].get<qint64>();
        return apiOk(Json { { "v", toStd(code) } });
    });
    // Resolves the code in "v" to its book, or null for an unknown code. Codes outlive their book,
    // so find also yields null once the book is deleted. Call it with _mutex held.
    auto byCode = [this](const PeerRequest &r) -> Stored * {
        const auto it = _codes.find(r.formField(QStringLiteral("v")));
        return it == _codes.end() ? nullptr : find(QString::number(it->second));
    };
    api.addOperation("book/infobycode", [this, byCode](const PeerRequest &r, const QString &) {
        QMutexLocker lock(&_mutex);
        count("book/infobycode");
        Stored *s = byCode(r);
        if (!s)
            return apiError(404, QStringLiteral("邀请码无效"));
        return apiOk(Json { { "v", viewFor(*s) } });
    });
    api.addOperation("book/addbycode", [this, byCode](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("book/addbycode");
        Stored *s = byCode(r);
        if (!s)
            return apiError(404, QStringLiteral("邀请码无效"));
        // Joining again keeps a single entry and only resets the name.
        s->members[userId] = QStringLiteral("新成员");
        Json b = viewFor(*s);
        b["memberid"] = toStd(userId);
        return apiOk(Json { { "v", b } });
    });
    api.addOperation("book/deletecheck", [this](const PeerRequest &r, const QString &) {
        QMutexLocker lock(&_mutex);
        count("book/deletecheck");
        Stored *s = find(bookIdOf(r));
        if (!s)
            return apiError(404, QStringLiteral("账本不存在"));
        return apiOk(Json { { "owner_has_unresolved", s->ownerUnresolved },
            { "member_has_unresolved", s->memberUnresolved } });
    });
    api.addOperation("book/delete", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("book/delete");
        Stored *s = find(bookIdOf(r));
        if (!s || s->owner != userId)
            return apiError(403, QStringLiteral("无权删除"));
        _books.erase(s->book["bookid"].get<qint64>());
        return apiOk();
    });
    // The source's bills move to the target; the answer counts them.
    api.addOperation("data/mergebookv2", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("data/mergebookv2");
        Stored *from = find(bookIdOf(r));
        const QString to = r.formField(QStringLiteral("did"));
        if (!from || from->owner != userId)
            return apiError(403, QStringLiteral("只有创建者可以迁移"));
        // A target of "-1" is accepted without a lookup and reaches the hook as -1.
        if (to != QStringLiteral("-1") && !find(to))
            return apiError(404, QStringLiteral("目标账本不存在"));
        // Recorded before the hook runs, so the hook can already read it through lastMerge.
        _merge = { bookIdOf(r), to };
        const Json reply { { "billCount", _mergeBills }, { "categoryCount", 2 }, { "memberCount", 0 } };
        // The hook, the reply and the source id are copied out while the lock is held, since
        // another thread may change the state afterwards.
        const auto hook = _onMerge;
        const qint64 fromId = bookIdOf(r).toLongLong();
        // The mutex is not recursive: a hook that calls a public method of this class would
        // deadlock if the lock were still held.
        lock.unlock();
        if (hook)
            hook(fromId, to.toLongLong());
        return apiOk(reply);
    });
    api.addOperation("data/clearbook", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("data/clearbook");
        Stored *s = find(bookIdOf(r));
        // The id "-1" needs no stored book and no owner.
        if (bookIdOf(r) != QStringLiteral("-1") && (!s || s->owner != userId))
            return apiError(403, QStringLiteral("只有创建者可以清空"));
        // The request is only recorded for lastClear; no book changes. A bound that is not a
        // number is recorded as 0.
        _clear = Clear { bookIdOf(r), r.formField(QStringLiteral("start")).toLongLong(),
            r.formField(QStringLiteral("end")).toLongLong() };
        return apiOk();
    });
}

// Works on a copy and derives membercount from members each time, so the stored book holds no
// count that could go stale.
Json BookPeer::viewFor(const Stored &s) const
{
    Json b = s.book;
    b["membercount"] = int(s.members.size());
    return b;
}

// Gives null for an unknown id. The ok flag matters because text that is no number converts to 0,
// which must not match a book with id 0. The pointer stays valid while other books are added, but
// not after its own book is erased.
BookPeer::Stored *BookPeer::find(const QString &bookId)
{
    bool ok = false;
    const qint64 id = bookId.toLongLong(&ok);
    const auto it = _books.find(id);
    return ok && it != _books.end() ? &it->second : nullptr;
}

void BookPeer::count(const char *path)
{
    ++_calls[path];
}

// A positive given id is used as it is and does not advance _nextId; a book already stored under
// that id is replaced.
qint64 BookPeer::addBook(const QString &owner, const QString &name, int visible, int sort, qint64 given)
{
    QMutexLocker lock(&_mutex);
    const qint64 id = given > 0 ? given : _nextId++;
    Stored s;
    s.owner = owner;
    s.members[owner] = QStringLiteral("我");
    s.book = Json { { "bookid", id }, { "userid", toStd(owner) }, { "name", toStd(name) }, { "cover", "-" },
        { "createtime", 1700000000 + id }, { "sort", sort }, { "type", 0 }, { "visible", visible },
        { "typename", "日常" }, { "config", nullptr } };
    _books[id] = s;
    return id;
}

qint64 BookPeer::nextId() const
{
    QMutexLocker lock(&_mutex);
    return _nextId;
}

void BookPeer::addMember(qint64 bookId, const QString &userId, const QString &name)
{
    QMutexLocker lock(&_mutex);
    if (Stored *s = find(QString::number(bookId)))
        s->members[userId] = name;
}

// Looks in the map directly because find is not const. The answer includes the derived
// membercount.
Json BookPeer::book(qint64 bookId) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _books.find(bookId);
    return it == _books.end() ? Json() : viewFor(it->second);
}

// Ids come in map order, not in order of joining; an unknown book gives an empty list.
QStringList BookPeer::memberIds(qint64 bookId) const
{
    QMutexLocker lock(&_mutex);
    QStringList out;
    const auto it = _books.find(bookId);
    if (it != _books.end())
        for (const auto &[id, name] : it->second.members)
            out << id;
    return out;
}

void BookPeer::setUnresolved(qint64 bookId, int owner, int member)
{
    QMutexLocker lock(&_mutex);
    if (Stored *s = find(QString::number(bookId))) {
        s->ownerUnresolved = owner;
        s->memberUnresolved = member;
    }
}

// Also finds codes made by "book/invitecode"; with several for one book, the first in map order is
// returned.
QString BookPeer::codeOf(qint64 bookId)
{
    QMutexLocker lock(&_mutex);
    for (const auto &[code, id] : _codes)
        if (id == bookId)
            return code;
    const QString code = QString::number(_nextCode++);
    _codes[code] = bookId;
    return code;
}

BookPeer::Clear BookPeer::lastClear() const
{
    QMutexLocker lock(&_mutex);
    return _clear;
}

std::pair<QString, QString> BookPeer::lastMerge() const
{
    QMutexLocker lock(&_mutex);
    return _merge;
}

void BookPeer::setMergedBills(int count)
{
    QMutexLocker lock(&_mutex);
    _mergeBills = count;
}

void BookPeer::setOnMerge(std::function<void(qint64 from, qint64 to)> hook)
{
    QMutexLocker lock(&_mutex);
    _onMerge = std::move(hook);
}

QString BookPeer::lastOrder() const
{
    QMutexLocker lock(&_mutex);
    return _order;
}

// The key is compared as text, so the path must be spelled as in the handler; one that was not
// called gives 0.
int BookPeer::calls(const char *path) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _calls.find(path);
    return it == _calls.end() ? 0 : it->second;
}
