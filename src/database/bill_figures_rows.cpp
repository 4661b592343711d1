// The figures' read of a period through SQLite's own interface: a year of a
// large book is tens of thousands of rows, and a QVariant per value costs
// more than the row itself.
#include "core/database/sql_connection.h"
#include "core/json/json_field.h"
#include "database/bill_dao.h"
#include "database/bill_figures_reader.h"
#include "database/dao_support.h"

#include <QMutex>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace bill_figures_rows {

sqlite3 *handleOf(SqlConnection &c)
{
    const QVariant v = c.database().driver() ? c.database().driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// A prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &_s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(_s);
            _s = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(_s); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return _s; }

private:
    sqlite3_stmt *_s = nullptr;
};

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
};
struct TextEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
template<typename V> using TextMap = std::unordered_map<std::string, V, TextHash, TextEqual>;

std::string_view textOf(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return { p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)) };
}

// What the rows of one read share: each distinct extra text is parsed once,
// each user id or name kept once.
struct Shared {
    static constexpr size_t kMaxExtras = 4096;
    TextMap<CowBox<BillExtra>> extras;
    TextMap<int> textIndex;
    QList<QString> &texts;

    explicit Shared(QList<QString> &t)
        : texts(t)
    {
    }

    // Throws as the whole reader does for an extra it cannot take.
    CowBox<BillExtra> extra(std::string_view text)
    {
        if (const auto it = extras.find(text); it != extras.end())
            return it->second;
        CowBox<BillExtra> box;
        const Json map = string_to_map(Json(std::string(text)));
        if (map.is_object())
            box = BillExtra::fromJson(map);
        if (extras.size() < kMaxExtras)
            extras.emplace(std::string(text), box);
        return box;
    }

    int text(std::string_view t)
    {
        if (const auto it = textIndex.find(t); it != textIndex.end())
            return it->second;
        const int i = int(texts.size());
        texts.append(QString::fromUtf8(t.data(), qsizetype(t.size())));
        textIndex.emplace(std::string(t), i);
        return i;
    }
};

// A column's text as the row before held it: the user and their name are
// mostly the same from one row to the next, so the look-up is skipped.
struct LastText {
    std::string text;
    int index = -1;

    int of(std::string_view t, Shared &shared)
    {
        if (index < 0 || text != t) {
            index = shared.text(t);
            text.assign(t);
        }
        return index;
    }
};

// An extra whose figures are those of a bill without one: tags and links
// to other bills change no amount of this bill.
bool plainExtra(const BillExtra &e)
{
    return !e.curr && (!e.rfds || e.rfds->isEmpty()) && (!e.bxs || e.bxs->isEmpty()) && e.baoxiaoed != 1
        && e.transfee == 0 && e.flag == 0;
}

enum Col { kId, kTime, kPack, kType, kStatus, kMoney, kCate, kExtra, kUser, kUserName, kImages, kColumns };

// Reads one book's rows; false on a value the whole reader converts or
// refuses (the caller then reads the period whole).
bool readBook(sqlite3 *db, const QString &userId, qint64 bookId, BillTimeRange range, Shared &shared,
    std::vector<BillFiguresRow> &rows)
{
    // In the book and time index's order, which holds every column read.
    static const char *const kBook
        = "SELECT id, time, packid, type, status, money, cateid, extra, userid, username, images FROM "
          "user_bill "
          "WHERE bookid=?1 AND time>=?2 AND time<=?3 AND status!=0 ORDER BY time DESC, packid DESC";
    static const char *const kNoBook
        = "SELECT id, time, packid, type, status, money, cateid, extra, userid, username, images FROM "
          "user_bill "
          "WHERE (userid=?4 OR userid='') AND bookid=?1 AND time>=?2 AND time<=?3 AND status!=0 "
          "ORDER BY time DESC, packid DESC";
    Statement st(db, bookId == -1 ? kNoBook : kBook);
    sqlite3_stmt *s = st.get();
    if (!s)
        return false;
    sqlite3_bind_int64(s, 1, bookId);
    sqlite3_bind_int64(s, 2, range.start);
    sqlite3_bind_int64(s, 3, range.end);
    const QByteArray user = userId.toUtf8();
    if (bookId == -1)
        sqlite3_bind_text(s, 4, user.constData(), int(user.size()), SQLITE_TRANSIENT);
    LastText lastUser;
    LastText lastName;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Each value taken once: the column calls each lock the connection,
        // which only this thread uses while the statement steps.
        sqlite3_value *v[kColumns];
        int types[kColumns];
        for (int col = 0; col < kColumns; ++col) {
            v[col] = sqlite3_column_value(s, col);
            types[col] = sqlite3_value_type(v[col]);
        }
        const auto type = [&types](int col) { return types[col]; };
        const auto intOrNull
            = [&](int col) { return type(col) == SQLITE_INTEGER || type(col) == SQLITE_NULL; };
        const auto textOrNull = [&](int col) { return type(col) == SQLITE_TEXT || type(col) == SQLITE_NULL; };
        if (type(kId) != SQLITE_INTEGER || type(kTime) != SQLITE_INTEGER || !intOrNull(kPack)
            || type(kType) != SQLITE_INTEGER || type(kStatus) != SQLITE_INTEGER
            || (type(kMoney) != SQLITE_INTEGER && type(kMoney) != SQLITE_FLOAT) || !intOrNull(kCate)
            || !textOrNull(kExtra) || type(kUser) != SQLITE_TEXT || !textOrNull(kUserName)
            || !textOrNull(kImages))
            return false;
        BillFiguresRow &r = rows.emplace_back();
        r.id = sqlite3_value_int64(v[kId]);
        r.time = sqlite3_value_int64(v[kTime]);
        r.packNull = type(kPack) == SQLITE_NULL;
        r.packId = r.packNull ? -1 : sqlite3_value_int64(v[kPack]);
        r.type = int(sqlite3_value_int64(v[kType]));
        r.money = sqlite3_value_double(v[kMoney]);
        r.hasCateid = type(kCate) == SQLITE_INTEGER;
        r.cateid = r.hasCateid ? sqlite3_value_int64(v[kCate]) : 0;
        if (type(kExtra) == SQLITE_TEXT) {
            r.extra = shared.extra(textOf(v[kExtra]));
            r.rich = r.extra && !plainExtra(*std::as_const(r.extra));
        }
        r.user = lastUser.of(textOf(v[kUser]), shared);
        if (type(kUserName) == SQLITE_TEXT)
            r.userName = lastName.of(textOf(v[kUserName]), shared);
        if (type(kImages) == SQLITE_TEXT && textOf(v[kImages]) != "[]")
            r.rich = true;
    }
    return rc == SQLITE_DONE;
}

// Each distinct category id read once, as the assembly of bills reads them.
void readCategories(
    SqlConnection &c, const std::vector<BillFiguresRow> &rows, QHash<qint64, CowBox<Category>> &out)
{
    QList<qint64> ids;
    for (const BillFiguresRow &r : rows)
        if (!r.rich && r.hasCateid && r.cateid != 0 && !out.contains(r.cateid)) {
            out.insert(r.cateid, CowBox<Category>());
            ids << r.cateid;
        }
    dao_support::forEachIdSlice(ids, 500, [&](const QString &inList, const QVariantList &args) {
        for (const Json &row :
            c.rawQuery(QStringLiteral("SELECT * FROM category WHERE id IN ") + inList, args)) {
            const qint64 id = parseAsInt(fieldOf(row, "id"), 0);
            CowBox<Category> category;
            try {
                category = Category::fromJson(row);
            } catch (const std::exception &) {
                // Kept empty, as the assembly keeps a row it cannot read.
            }
            out.insert(id, category);
        }
    });
}

// The rich rows read whole, with their sub-bills.
bool readRich(SqlConnection &c, const std::vector<BillFiguresRow> &rows, QHash<qint64, Bill> &out)
{
    QList<qint64> ids;
    for (const BillFiguresRow &r : rows)
        if (r.rich)
            ids << r.id;
    QList<Bill> bills;
    dao_support::forEachIdSlice(ids, 500, [&](const QString &inList, const QVariantList &args) {
        bills.append(BillDao::selectBills(c, QStringLiteral("id IN ") + inList, args));
    });
    for (Bill &b : BillDao::_assemble(c, std::move(bills), true))
        out.insert(b.id, std::move(b));
    return out.size() == ids.size();
}

} // namespace bill_figures_rows

bool readBillFiguresRows(SqlConnection &c, const QString &userId, const QList<qint64> &bookIds,
    BillTimeRange range, BillFiguresRows &out)
{
    using namespace bill_figures_rows;
    out = BillFiguresRows();
    if (bookIds.isEmpty())
        return true;
    sqlite3 *db = handleOf(c);
    if (!db)
        return false;
    Shared shared(out.texts);
    std::vector<size_t> bookEnds;
    try {
        QList<qint64> books;
        for (qint64 bookId : bookIds)
            if (!books.contains(bookId))
                books << bookId; // a book named twice is read once, as by one statement
        for (qint64 bookId : std::as_const(books)) {
            if (!readBook(db, userId, bookId, range, shared, out.rows))
                return false;
            bookEnds.push_back(out.rows.size());
        }
    } catch (const std::exception &) {
        // An extra the whole reader refuses: it leaves that row out and logs it.
        return false;
    }
    // listByTime's order: one book as the table orders it (a missing pack id
    // below every other), more books as the statistics sorts them (a missing
    // pack id as -1). Each book comes newest first from its index, bills of
    // the same second in the index's order: those are put in order, then the
    // books merged.
    const bool oneBook = bookIds.size() == 1;
    const auto later = [oneBook](const BillFiguresRow &a, const BillFiguresRow &b) {
        if (a.time != b.time)
            return a.time > b.time;
        if (oneBook && a.packNull != b.packNull)
            return b.packNull;
        if (a.packId != b.packId)
            return a.packId > b.packId;
        return a.id > b.id;
    };
    auto &rows = out.rows;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j].time == rows[i].time)
            ++j;
        if (j - i > 1)
            std::sort(rows.begin() + qsizetype(i), rows.begin() + qsizetype(j), later);
        i = j;
    }
    for (size_t k = 1; k < bookEnds.size(); ++k)
        std::inplace_merge(rows.begin(), rows.begin() + qsizetype(bookEnds[k - 1]),
            rows.begin() + qsizetype(bookEnds[k]), later);
    readCategories(c, out.rows, out.categories);
    return readRich(c, out.rows, out.rich);
}

namespace bill_figures_rows {

// A number of this connection alone among all the process opened, kept in
// its temporary schema, which dies with it.
qint64 connectionToken(SqlConnection &c)
{
    static std::atomic<qint64> next { 0 };
    c.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS figures_rows_mark (token INTEGER)"));
    QSqlQuery q = c.cursor(QStringLiteral("SELECT token FROM temp.figures_rows_mark"));
    if (q.next())
        return q.value(0).toLongLong();
    const qint64 token = ++next;
    c.execute(QStringLiteral("INSERT INTO temp.figures_rows_mark (token) VALUES (?)"), { token });
    return token;
}

struct Kept {
    qint64 connection = 0;
    qint64 changes = 0; // rows this connection changed, any table
    qint64 dataVersion = 0; // moves when another connection commits
    QString userId;
    QList<qint64> bookIds;
    BillTimeRange range;
    std::shared_ptr<const BillFiguresRows> rows;
};

// The period shown and the one before it. Larger reads are not kept.
constexpr size_t kKept = 2;
constexpr size_t kMaxKeptRows = 100000;
QMutex g_keptLock;
std::deque<Kept> &kept()
{
    static std::deque<Kept> k;
    return k;
}

qint64 scalarOf(SqlConnection &c, const QString &sql)
{
    QSqlQuery q = c.cursor(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace bill_figures_rows

std::shared_ptr<const BillFiguresRows> keptBillFiguresRows(
    SqlConnection &c, const QString &userId, const QList<qint64> &bookIds, BillTimeRange range)
{
    using namespace bill_figures_rows;
    Kept key;
    key.connection = connectionToken(c);
    key.changes = scalarOf(c, QStringLiteral("SELECT total_changes()"));
    key.dataVersion = scalarOf(c, QStringLiteral("PRAGMA data_version"));
    key.userId = userId;
    key.bookIds = bookIds;
    key.range = range;
    const auto same = [&key](const Kept &k) {
        return k.connection == key.connection && k.changes == key.changes && k.dataVersion == key.dataVersion
            && k.userId == key.userId && k.bookIds == key.bookIds && k.range.start == key.range.start
            && k.range.end == key.range.end;
    };
    {
        QMutexLocker lock(&g_keptLock);
        auto &all = kept();
        std::erase_if(all, [&key](const Kept &k) {
            return k.connection == key.connection
                && (k.changes != key.changes || k.dataVersion != key.dataVersion);
        });
        for (const Kept &k : all)
            if (same(k))
                return k.rows;
    }
    auto rows = std::make_shared<BillFiguresRows>();
    if (!readBillFiguresRows(c, userId, bookIds, range, *rows))
        return nullptr;
    if (rows->rows.size() <= kMaxKeptRows) {
        key.rows = rows;
        QMutexLocker lock(&g_keptLock);
        auto &all = kept();
        all.push_front(std::move(key));
        while (all.size() > kKept)
            all.pop_back();
    }
    return rows;
}

void dropKeptBillFiguresRows()
{
    QMutexLocker lock(&bill_figures_rows::g_keptLock);
    bill_figures_rows::kept().clear();
}
