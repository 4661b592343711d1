#include "core/database/remark_tokenizer.h"
#include "core/database/sql_connection.h"

#include <QChar>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <vector>

namespace remark_tokenizer {

namespace {

struct Char {
    char32_t folded;
    int start; // byte offsets in the text
    int end;
};

// The characters of UTF-8 text; a byte that starts no character reads as
// U+FFFD, as Qt reads it.
void decode(const char *text, int n, std::vector<Char> &out)
{
    out.clear();
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    int i = 0;
    while (i < n) {
        const int start = i;
        const unsigned char b = s[i++];
        char32_t c = 0xFFFD;
        int more = 0;
        char32_t least = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            more = 1;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            more = 2;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            more = 3;
            least = 0x10000;
        }
        if (more > 0) {
            int k = 0;
            while (k < more && i < n && (s[i] & 0xC0) == 0x80) {
                c = (c << 6) | (s[i] & 0x3F);
                ++i;
                ++k;
            }
            if (k < more || c < least || c > 0x10FFFF)
                c = 0xFFFD;
        } else if (b >= 0x80) {
            c = 0xFFFD;
        }
        out.push_back({ fold(c), start, i });
    }
}

int encode(char32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

using TokenFn = int (*)(void *, int, const char *, int, int, int);

int giveToken(void *ctx, TokenFn token, const Char *first, int count)
{
    char buf[8];
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += encode(first[i].folded, buf + n);
    return token(ctx, 0, buf, n, first[0].start, first[count - 1].end);
}

int create(void *, const char **, int, Fts5Tokenizer **out)
{
    // The tokenizer keeps no state; FTS5 only needs a handle that is not null.
    static int handle = 0;
    *out = reinterpret_cast<Fts5Tokenizer *>(&handle);
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer *)
{
}

int tokenize(Fts5Tokenizer *, void *ctx, int flags, const char *text, int n, TokenFn token)
{
    thread_local std::vector<Char> chars;
    decode(text, n, chars);
    const int count = int(chars.size());
    if (count == 0)
        return SQLITE_OK;
    // A query's one character stands alone; its pairs otherwise. A text
    // has every pair and its last character, so each of its characters
    // begins a token.
    const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
    if (query && count == 1)
        return giveToken(ctx, token, chars.data(), 1);
    for (int i = 0; i + 1 < count; ++i)
        if (const int rc = giveToken(ctx, token, chars.data() + i, 2); rc != SQLITE_OK)
            return rc;
    if (!query)
        return giveToken(ctx, token, chars.data() + count - 1, 1);
    return SQLITE_OK;
}

fts5_api *apiOf(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(st, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    return api;
}

QString quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

bool catchUp(SqlConnection &c, qsizetype most)
{
    if (c.rawQuery(
             QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='user_bill_text_todo'"))
            .empty())
        return false;
    QString limit;
    if (most >= 0)
        limit = QStringLiteral(" LIMIT ") + QString::number(most);
    QList<qint64> ids;
    {
        QSqlQuery q = c.cursor(QStringLiteral("SELECT id FROM user_bill_text_todo ORDER BY id") + limit);
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    if (ids.isEmpty())
        return false;
    constexpr qsizetype kBatch = 200;
    c.transaction([&] {
        // The index's own copy tells what each row held.
        for (qint64 id : std::as_const(ids))
            c.execute(QStringLiteral("DELETE FROM user_bill_text WHERE rowid=?"), { id });
        for (qsizetype from = 0; from < ids.size(); from += kBatch) {
            const QList<qint64> batch = ids.mid(from, kBatch);
            QVariantList args;
            for (qint64 id : batch)
                args << id;
            const QString marks = QStringList(batch.size(), QStringLiteral("?")).join(QLatin1Char(','));
            c.execute(
                QStringLiteral("INSERT INTO user_bill_text (rowid, remark) SELECT id, remark FROM user_bill "
                               "WHERE id IN (")
                    + marks + QStringLiteral(") AND typeof(remark)='text' AND remark!=''"),
                args);
            c.execute(
                QStringLiteral("DELETE FROM user_bill_text_todo WHERE id IN (") + marks + QLatin1Char(')'),
                args);
        }
    });
    return most >= 0 && ids.size() == most;
}

char32_t fold(char32_t c)
{
    return QChar::toCaseFolded(c);
}

bool registerOn(sqlite3 *db)
{
    if (!db)
        return false;
    fts5_api *api = apiOf(db);
    if (!api || api->iVersion < 2)
        return false;
    // Known once per connection is enough: a second registration would
    // only shadow the first.
    void *known = nullptr;
    fts5_tokenizer found {};
    if (api->xFindTokenizer(api, kName, &known, &found) == SQLITE_OK)
        return true;
    fts5_tokenizer pairs { create, destroy, tokenize };
    return api->xCreateTokenizer(api, kName, nullptr, &pairs, nullptr) == SQLITE_OK;
}

std::optional<QString> matchQuery(const QString &keyword)
{
    const QList<uint> chars = keyword.toUcs4();
    if (chars.isEmpty())
        return std::nullopt;
    const auto text = [&](qsizetype from, qsizetype n) {
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + from), n);
    };
    if (chars.size() == 1)
        return quoted(text(0, 1)) + QStringLiteral(" *");
    // Every pair must be there; a pair met twice is asked once.
    QStringList pairs;
    QSet<quint64> seen;
    for (qsizetype i = 0; i + 1 < chars.size(); ++i) {
        const quint64 key = (quint64(fold(chars[i])) << 32) | fold(chars[i + 1]);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        pairs << quoted(text(i, 2));
    }
    return pairs.join(QStringLiteral(" AND "));
}

} // namespace remark_tokenizer
