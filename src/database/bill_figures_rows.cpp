// The figures' read of a period through SQLite's own interface: a year of a
// large book is tens of thousands of rows, and a QVariant per value costs
// more than the row itself.
#include "common/json/json_field.h"
#include "core/database/sql_connection.h"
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

// One row's values in Col order into `r`; false on a value the whole reader
// converts or refuses. Throws as Shared::extra does.
bool takeRow(
    sqlite3_value *const *v, Shared &shared, LastText &lastUser, LastText &lastName, BillFiguresRow &r)
{
    int types[kColumns];
    for (int col = 0; col < kColumns; ++col)
        types[col] = sqlite3_value_type(v[col]);
    const auto type = [&types](int col) { return types[col]; };
    const auto intOrNull = [&](int col) { return type(col) == SQLITE_INTEGER || type(col) == SQLITE_NULL; };
    const auto textOrNull = [&](int col) { return type(col) == SQLITE_TEXT || type(col) == SQLITE_NULL; };
    if (type(kId) != SQLITE_INTEGER || type(kTime) != SQLITE_INTEGER || !intOrNull(kPack)
        || type(kType) != SQLITE_INTEGER || type(kStatus) != SQLITE_INTEGER
        || (type(kMoney) != SQLITE_INTEGER && type(kMoney) != SQLITE_FLOAT) || !intOrNull(kCate)
        || !textOrNull(kExtra) || type(kUser) != SQLITE_TEXT || !textOrNull(kUserName)
        || !textOrNull(kImages))
        return false;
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
    return true;
}

#define DOVANE_FIGURES_COLUMNS                                                                               \
    "id, time, packid, type, status, money, cateid, extra, userid, username, images"
#define DOVANE_FIGURES_WHERE "bookid=?1 AND time>=?2 AND time<=?3 AND status!=0"
#define DOVANE_FIGURES_NO_BOOK "(userid=?4 OR userid='') AND "

void bindPeriod(sqlite3_stmt *s, qint64 bookId, BillTimeRange range, const QByteArray &user)
{
    sqlite3_bind_int64(s, 1, bookId);
    sqlite3_bind_int64(s, 2, range.start);
    sqlite3_bind_int64(s, 3, range.end);
    if (bookId == -1)
        sqlite3_bind_text(s, 4, user.constData(), int(user.size()), SQLITE_TRANSIENT);
}

// Reads one book's rows newest first through the column interface; false on
// a value the whole reader converts or refuses (the caller then reads the
// period whole).
bool readBook(sqlite3 *db, const QByteArray &user, qint64 bookId, BillTimeRange range, Shared &shared,
    std::deque<BillFiguresRow> &rows)
{
    // In the book and time index's order, which holds every column read.
    static const char *const kBook
        = "SELECT " DOVANE_FIGURES_COLUMNS " FROM user_bill WHERE " DOVANE_FIGURES_WHERE
          " ORDER BY time DESC, packid DESC";
    static const char *const kNoBook = "SELECT " DOVANE_FIGURES_COLUMNS
                                       " FROM user_bill WHERE " DOVANE_FIGURES_NO_BOOK DOVANE_FIGURES_WHERE
                                       " ORDER BY time DESC, packid DESC";
    Statement st(db, bookId == -1 ? kNoBook : kBook);
    sqlite3_stmt *s = st.get();
    if (!s)
        return false;
    bindPeriod(s, bookId, range, user);
    LastText lastUser;
    LastText lastName;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Each value taken once: the column calls each lock the connection.
        sqlite3_value *v[kColumns];
        for (int col = 0; col < kColumns; ++col)
            v[col] = sqlite3_column_value(s, col);
        if (!takeRow(v, shared, lastUser, lastName, rows.emplace_back()))
            return false;
    }
    return rc == SQLITE_DONE;
}

// Where dovane_figures_row puts the rows of one statement. It is handed to
// the statement as a bound pointer of this type only, so SQL text cannot
// name one.
constexpr const char *kSinkType = "dovane_figures_sink";
constexpr const char *kRowFunction = "dovane_figures_row";

struct Sink {
    Shared &shared;
    std::deque<BillFiguresRow> &rows;
    LastText lastUser;
    LastText lastName;
};

// The aggregate's step: the row goes in front of those before, since the
// index gives a book's rows oldest first.
void figuresRowStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *sink
        = argc == kColumns + 1 ? static_cast<Sink *>(sqlite3_value_pointer(argv[0], kSinkType)) : nullptr;
    if (!sink) {
        sqlite3_result_error(ctx, "dovane_figures_row: no sink", -1);
        return;
    }
    try {
        if (takeRow(argv + 1, sink->shared, sink->lastUser, sink->lastName, sink->rows.emplace_front()))
            return;
    } catch (const std::exception &) {
        // An extra the whole reader refuses.
    }
    sqlite3_result_error(ctx, "dovane_figures_row: a row for the whole reader", -1);
}

void figuresRowFinal(sqlite3_context *ctx)
{
    sqlite3_result_null(ctx);
}

// A statement of the aggregate, which is registered the first time a
// connection lacks it. It writes to its sink, so it is neither
// deterministic nor allowed in the schema, a view or a trigger.
sqlite3_stmt *prepareWithRowFunction(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
        return s;
    sqlite3_finalize(s);
    s = nullptr;
    if (!std::string_view(sqlite3_errmsg(db)).starts_with("no such function")
        || sqlite3_create_function_v2(db, kRowFunction, kColumns + 1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
               nullptr, nullptr, figuresRowStep, figuresRowFinal, nullptr)
            != SQLITE_OK)
        return nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
        return s;
    sqlite3_finalize(s);
    return nullptr;
}

enum class Taken { all, refused, unavailable };

// One book's rows through the aggregate, newest first if the index gave
// them oldest first (the caller checks the order).
Taken takeBook(sqlite3 *db, const QByteArray &user, qint64 bookId, BillTimeRange range, Shared &shared,
    std::deque<BillFiguresRow> &rows)
{
    static const char *const kBook = "SELECT dovane_figures_row(?5, " DOVANE_FIGURES_COLUMNS
                                     ") FROM user_bill WHERE " DOVANE_FIGURES_WHERE;
    static const char *const kNoBook = "SELECT dovane_figures_row(?5, " DOVANE_FIGURES_COLUMNS
                                       ") FROM user_bill WHERE " DOVANE_FIGURES_NO_BOOK DOVANE_FIGURES_WHERE;
    sqlite3_stmt *s = prepareWithRowFunction(db, bookId == -1 ? kNoBook : kBook);
    if (!s)
        return Taken::unavailable;
    Sink sink { shared, rows, {}, {} };
    bindPeriod(s, bookId, range, user);
    sqlite3_bind_pointer(s, 5, &sink, kSinkType, nullptr);
    const int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    return rc == SQLITE_ROW ? Taken::all : Taken::refused;
}

#undef DOVANE_FIGURES_COLUMNS
#undef DOVANE_FIGURES_WHERE
#undef DOVANE_FIGURES_NO_BOOK

// Each distinct category id read once, as the assembly of bills reads them.
void readCategories(
    SqlConnection &c, const std::deque<BillFiguresRow> &rows, QHash<qint64, CowBox<Category>> &out)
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
bool readRich(SqlConnection &c, const std::deque<BillFiguresRow> &rows, QHash<qint64, Bill> &out)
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
    sqlite3 *db = c.sqliteHandle();
    if (!db)
        return false;
    // listByTime's order: one book as the table orders it (a missing pack id
    // below every other), more books as the statistics sorts them (a missing
    // pack id as -1). Bills of the same second come in the index's order:
    // those are put in order, then the books merged.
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
    const auto sortTies = [&later](std::deque<BillFiguresRow> &rows) {
        for (auto i = rows.begin(); i != rows.end();) {
            auto j = i + 1;
            while (j != rows.end() && j->time == i->time)
                ++j;
            if (j - i > 1)
                std::sort(i, j, later);
            i = j;
        }
    };
    Shared shared(out.texts);
    const QByteArray user = userId.toUtf8();
    try {
        QList<qint64> books;
        for (qint64 bookId : bookIds)
            if (!books.contains(bookId))
                books << bookId; // a book named twice is read once, as by one statement
        for (qint64 bookId : std::as_const(books)) {
            std::deque<BillFiguresRow> rows;
            const Taken taken = takeBook(db, user, bookId, range, shared, rows);
            if (taken == Taken::refused)
                return false;
            bool ordered = false;
            if (taken == Taken::all) {
                sortTies(rows);
                // Another plan of the statement may give the rows in another order.
                ordered = std::is_sorted(rows.begin(), rows.end(), later);
            }
            if (!ordered) {
                rows.clear();
                if (!readBook(db, user, bookId, range, shared, rows))
                    return false;
                sortTies(rows);
            }
            if (out.rows.empty()) {
                out.rows = std::move(rows);
            } else {
                std::deque<BillFiguresRow> merged;
                std::merge(std::make_move_iterator(out.rows.begin()), std::make_move_iterator(out.rows.end()),
                    std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
                    std::back_inserter(merged), later);
                out.rows = std::move(merged);
            }
        }
    } catch (const std::exception &) {
        // An extra the whole reader refuses: it leaves that row out and logs it.
        return false;
    }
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
