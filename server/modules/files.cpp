/*
 * Takes uploaded bytes in over HTTP, checks them, and serves them back by key. An upload starts
 * with a token row that ties a secret to one user and one bucket; both upload handlers turn the
 * token back into that grant and end in storeFile, which checks key, size, type, image and quota
 * before it writes the disk and the table. A resumable upload keeps its state between requests in
 * a part_uploads row and a directory of numbered part files, in the order start, put parts,
 * finish. The StoredFiles functions at the end lead callers through the same storing and sending
 * code.
 */
#include "app/daily_jobs.h"
#include "app/server.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/stored_files.h"
#include "store/migrations.h"
#include "util/image_check.h"
#include "util/secrets.h"
#include "util/server_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <httplib.h>

// Uploads: the token the app asks for, the storage protocol the app's
// uploader speaks (one form POST, or a resumable upload in parts), and the
// stored files served back by key at the image hosts' paths. A key is only a
// name in the table: files are stored under a digest of it, so no key
// chooses a path.

namespace {
// A resumable upload presents its token on each request, so one that runs past the hour has to go
// on with a newly issued token, while its own row lives for a day.
constexpr qint64 kUploadTokenLifetimeSec = 3600;
constexpr qint64 kPartUploadLifetimeSec = 24 * 3600;
const char *const kQuotaFull = "storage quota full: delete files to upload more";

// Step 11 adds its column with ALTER TABLE and leaves step 10 as it was, so a database already at
// step 10 gains the column too; rows present then start at 0 bytes.
static const MigrationSteps fileSteps {
    { 10, "uploads",
        [](Sql &s) {
            s.exec(QStringLiteral(
                "CREATE TABLE upload_tokens (token_digest TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
                "bucket TEXT NOT NULL, expires_at BIGINT NOT NULL)"));
            // The key alone is the primary key, so a key belongs to one user across the whole
            // server. The ownership check in storeFile rests on this.
            s.exec(QStringLiteral(
                "CREATE TABLE stored_files (file_key TEXT PRIMARY KEY, stored_name TEXT NOT NULL, "
                "user_id TEXT NOT NULL, bucket TEXT NOT NULL, content_type TEXT NOT NULL, "
                "size BIGINT NOT NULL, created_at BIGINT NOT NULL)"));
            // The file key is not unique here: several unfinished uploads may aim at the same key,
            // and the one finished last replaces the others' result.
            s.exec(
                QStringLiteral("CREATE TABLE part_uploads (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
                               "bucket TEXT NOT NULL, file_key TEXT NOT NULL, expires_at BIGINT NOT NULL)"));
        } },
    { 11, "bytes of unfinished uploads",
        [](Sql &s) {
            // The parts' total so far, for the user's storage quota.
            s.exec(QStringLiteral("ALTER TABLE part_uploads ADD COLUMN bytes BIGINT NOT NULL DEFAULT 0"));
        } },
};

// The three kinds the app uploads, as "dt" numbers it sends.
QString bucketOf(int kind)
{
    // A missing or non-numeric "dt" reaches this as 0, since toInt gives 0 on failure, and falls
    // through to the empty name that uploadToken refuses.
    switch (kind) {
    case 1:
        return QStringLiteral("bills");
    case 2:
        return QStringLiteral("avatars");
    case 3:
        return QStringLiteral("imports");
    }
    return {};
}

// The content type of the bytes, when the bucket takes them; empty otherwise.
QString acceptedType(const QString &bucket, const QByteArray &head)
{
    // Looking past the end of a short file yields an empty slice, so the test is simply false. The
    // signature is built as a C string and would be cut at a NUL byte, so one containing NUL needs
    // an explicit length.
    auto starts
        = [&head](const char *magic, int at = 0) { return head.mid(at).startsWith(QByteArray(magic)); };
    if (starts("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (starts("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    if (starts("GIF87a") || starts("GIF89a"))
        return QStringLiteral("image/gif");
    // A RIFF file has a four-byte length between "RIFF" and its form name, hence the second look
    // at offset 8.
    if (starts("RIFF") && starts("WEBP", 8))
        return QStringLiteral("image/webp");
    // The first four bytes of this container hold the box size, so "ftyp" and the brand after it
    // start at offset 4.
    if (starts("ftypheic", 4) || starts("ftypheix", 4) || starts("ftypmif1", 4))
        return QStringLiteral("image/heic");
    // Images pass for every bucket; what follows is accepted for imports alone.
    if (bucket != QLatin1String("imports"))
        return {};
    // An .xlsx workbook is a ZIP archive and is recognised here.
    if (starts("PK\x03\x04"))
        return QStringLiteral("application/zip");
    if (starts("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return QStringLiteral("application/vnd.ms-excel");
    // Text exports (CSV): no NUL byte in what we looked at.
    if (!head.isEmpty() && !head.contains('\0'))
        return QStringLiteral("text/plain; charset=utf-8");
    return {};
}

// No kind means that storeFile skips the whole-image check, as it must for spreadsheets and text.
// The names have to match those of acceptedType exactly: an image type added there but not here
// would be stored without that check.
std::optional<ImageCheck::Kind> imageKindOf(const QString &type)
{
    using K = ImageCheck::Kind;
    static const std::pair<const char *, K> kinds[] = { { "image/png", K::Png }, { "image/jpeg", K::Jpeg },
        { "image/gif", K::Gif }, { "image/webp", K::Webp }, { "image/heic", K::Heic } };
    for (const auto &[name, kind] : kinds)
        if (type == QLatin1String(name))
            return kind;
    return std::nullopt;
}

bool validKey(const QString &key)
{
    // The first character must be a letter or digit, so a key cannot start with a slash or a dot;
    // "a/b.png" passes, while "a/../b" and "a//b" fail the two tests below.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._/-]{0,199}$"));
    return re.match(key).hasMatch() && !key.contains(QStringLiteral(".."))
        && !key.contains(QStringLiteral("//"));
}

QString storedNameOf(const QString &key)
{
    // A digest beginning with "ab" is stored as "ab/ab...", which spreads the files over
    // subfolders. The name depends on the key alone, so storing a key again lands on the same
    // file.
    const QString d = Secrets::digest(key);
    return d.left(2) + QLatin1Char('/') + d;
}

void sendError(httplib::Response &res, int status, const char *error)
{
    res.status = status;
    res.set_content(dumpJson(Json { { "error", error } }).toStdString(), "application/json");
}

void sendJson(httplib::Response &res, const Json &value)
{
    res.set_content(dumpJson(value).toStdString(), "application/json");
}

struct Grant {
    QString userId;
    QString bucket;
};

// Empty, unknown and expired tokens all give nullopt, so the handlers answer 401 without telling
// them apart. A token is dead from the very second of expires_at, matching the "<=" with which
// uploadToken deletes old rows.
std::optional<Grant> grantOf(ServerContext &ctx, const QString &token)
{
    if (token.isEmpty())
        return std::nullopt;
    Sql sql = ctx.store.plain();
    const auto r = sql.one(
        QStringLiteral("SELECT user_id, bucket FROM upload_tokens WHERE token_digest = ? AND expires_at > ?"),
        { Secrets::digest(token), nowSeconds() });
    if (!r)
        return std::nullopt;
    return Grant { r->value(QStringLiteral("user_id")).toString(),
        r->value(QStringLiteral("bucket")).toString() };
}

// Stores the bytes under the key, refusing a key another user owns.
// Gives the HTTP status (200 when stored).
int storeFile(
    ServerContext &ctx, const Grant &g, const QString &key, const QByteArray &bytes, const char **why)
{
    // These checks need no database and run before the write transaction opens. On refusal, why is
    // pointed at a string literal, so the caller has nothing to free; on success it is left
    // untouched.
    if (!validKey(key)) {
        *why = "bad key";
        return 400;
    }
    if (bytes.size() > ctx.config.maxUploadBytes) {
        *why = "file too large";
        return 413;
    }
    // The type comes from the first 4096 bytes, not from the key's ending or anything the client
    // claims. An empty file has no type and is refused here.
    const QString type = acceptedType(g.bucket, bytes.left(4096));
    if (type.isEmpty()) {
        *why = "file type not accepted";
        return 415;
    }
    if (const auto kind = imageKindOf(type); kind && !ImageCheck::wholeImage(*kind, bytes)) {
        *why = "not a whole image";
        return 415;
    }
    const QString stored = storedNameOf(key);
    int status = 200;
    // A return inside the lambda leaves only the lambda, so a refusal travels out through status
    // and why, with nothing written before it.
    ctx.store.transaction(Store::Kind::Write, [&](Sql &db) {
        const auto owner
            = db.one(QStringLiteral("SELECT user_id FROM stored_files WHERE file_key = ?"), { key });
        if (owner && owner->value(QStringLiteral("user_id")).toString() != g.userId) {
            *why = "key taken";
            status = 403;
            return;
        }
        // The file it replaces does not count; unfinished uploads of its
        // own were counted as their parts came.
        const auto kept = db.one(QStringLiteral("SELECT COALESCE(SUM(size), 0) AS n FROM stored_files "
                                                "WHERE user_id = ? AND file_key <> ?"),
            { g.userId, key });
        // Filling the quota exactly is allowed. With a limit of 100, 70 kept under other keys and
        // 20 under this one, a new file of 30 fits: 70 + 30 is not over 100, and the old 20 is not
        // counted.
        if (kept->value(QStringLiteral("n")).toLongLong() + bytes.size() > ctx.config.maxStoredBytesPerUser) {
            *why = kQuotaFull;
            status = 413;
            return;
        }
        // The file is written before its row. QSaveFile puts the new content in place only on
        // commit, so a failed write leaves an older file intact, and the exception skips the
        // INSERT so that no new row names an unsaved file.
        const QString path = QDir(ctx.config.filesDir()).filePath(stored);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw StoreError("cannot write an uploaded file");
        // On a conflict the owner has just been found equal and the stored name follows from the
        // key, so neither needs updating.
        db.exec(QStringLiteral(
                    "INSERT INTO stored_files (file_key, stored_name, user_id, bucket, content_type, size, "
                    "created_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (file_key) DO UPDATE SET "
                    "content_type = excluded.content_type, size = excluded.size, created_at = "
                    "excluded.created_at"),
            { key, stored, g.userId, g.bucket, type, qint64(bytes.size()), nowSeconds() });
    });
    return status;
}

// The id comes from the request path, so it is digested before it becomes a directory name, as
// keys are.
QString partDir(ServerContext &ctx, const QString &uploadId)
{
    return QDir(ctx.config.filesDir()).filePath(QStringLiteral("parts/") + Secrets::digest(uploadId));
}

// Unfinished uploads past their time, with their parts: for one user, or
// (empty) for everyone.
void dropExpiredParts(ServerContext &ctx, const QString &userId)
{
    Sql sql = ctx.store.plain();
    // Only fixed SQL text is appended here; the user id itself is bound, and binds must keep the
    // order of the placeholders: time first, then user.
    const QString mine = userId.isEmpty() ? QString() : QStringLiteral(" AND user_id = ?");
    QVariantList binds { nowSeconds() };
    if (!userId.isEmpty())
        binds.append(userId);
    for (const Row &r :
        sql.select(QStringLiteral("SELECT id FROM part_uploads WHERE expires_at <= ?") + mine, binds)) {
        const QString id = r.value(QStringLiteral("id")).toString();
        // The parts go before the row. If the work stops in between, the row is still there for
        // the next run to find; the other order would leave a directory that no row leads to.
        QDir(partDir(ctx, id)).removeRecursively();
        sql.exec(QStringLiteral("DELETE FROM part_uploads WHERE id = ?"), { id });
    }
}

const DailyJobs::Job dropParts(
    "expired uploads", [](ServerContext &ctx, const QDate &) { dropExpiredParts(ctx, QString()); });

// Bytes the user keeps: stored files and unfinished uploads.
qint64 bytesKept(Sql &sql, const QString &userId)
{
    // SUM over no rows is NULL, which COALESCE turns into 0. An aggregate query gives one row even
    // for a user without files, so the result can be read directly.
    const auto files = sql.one(
        QStringLiteral("SELECT COALESCE(SUM(size), 0) AS n FROM stored_files WHERE user_id = ?"), { userId });
    // Expired uploads stop counting at once, even while their parts still wait on disk to be
    // dropped.
    const auto parts = sql.one(QStringLiteral("SELECT COALESCE(SUM(bytes), 0) AS n FROM part_uploads "
                                              "WHERE user_id = ? AND expires_at > ?"),
        { userId, nowSeconds() });
    return files->value(QStringLiteral("n")).toLongLong() + parts->value(QStringLiteral("n")).toLongLong();
}

Json keyReply(const QString &key, const QByteArray &bytes)
{
    return Json { { "key", toStd(key) },
        { "hash", QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString() } };
}

Reply uploadToken(Call &c)
{
    const QString bucket = bucketOf(c.field("dt").toInt());
    if (bucket.isEmpty())
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    const qint64 deadline = nowSeconds() + kUploadTokenLifetimeSec;
    // The storage token's shape: the app reads the bucket and the deadline
    // from its last part.
    const QByteArray policy = dumpJson(Json { { "scope", toStd(bucket) }, { "deadline", deadline } });
    // Three parts joined by colons. The random middle keeps tokens distinct and hard to guess; the
    // last part is for the app alone, as the server goes by its own row. A changed policy changes
    // the digest, so such a token matches no row.
    const QString token = QStringLiteral("dovane:") + Secrets::randomHex(20) + QLatin1Char(':')
        + QString::fromLatin1(policy.toBase64(QByteArray::Base64UrlEncoding));
    // Issuing a token also clears the expired ones of all users.
    c.db().exec(QStringLiteral("DELETE FROM upload_tokens WHERE expires_at <= ?"), { nowSeconds() });
    c.db().exec(
        QStringLiteral(
            "INSERT INTO upload_tokens (token_digest, user_id, bucket, expires_at) VALUES (?, ?, ?, ?)"),
        { Secrets::digest(token), c.userId, bucket, deadline });
    return ok(Json { { "v", toStd(token) } });
}

void formUpload(ServerContext &ctx, const httplib::Request &req, httplib::Response &res)
{
    if (!req.is_multipart_form_data())
        return sendError(res, 400, "not a form upload");
    // A form field that was not sent reads as empty: without "token" the answer is 401, and
    // without "key" storeFile answers 400.
    const auto g = grantOf(ctx, QString::fromStdString(req.get_file_value("token").content));
    if (!g)
        return sendError(res, 401, "bad token");
    // Tested on its own because an absent file would otherwise read as empty bytes and be reported
    // as an unaccepted type.
    if (!req.has_file("file"))
        return sendError(res, 400, "file is missing");
    const QString key = QString::fromStdString(req.get_file_value("key").content);
    const QByteArray bytes = QByteArray::fromStdString(req.get_file_value("file").content);
    const char *why = "";
    const int status = storeFile(ctx, *g, key, bytes, &why);
    if (status != 200)
        return sendError(res, status, why);
    sendJson(res, keyReply(key, bytes));
}

// /buckets/<bucket>/objects/<key, base64url>/uploads[/<id>[/<part>]]
void partUpload(ServerContext &ctx, const httplib::Request &req, httplib::Response &res)
{
    const QByteArray auth = QByteArray::fromStdString(req.get_header_value("Authorization"));
    // "UpToken " is eight characters with its space, so mid(8) is the bare token.
    const auto g = auth.startsWith("UpToken ") ? grantOf(ctx, QString::fromUtf8(auth.mid(8))) : std::nullopt;
    if (!g)
        return sendError(res, 401, "bad token");
    // The matches follow the groups of the route pattern in install. An optional group that took
    // no part gives an empty string: no id means start, an id without a part means finish, and
    // both mean store one part.
    const QString bucket = QString::fromStdString(req.matches[1]);
    // The key travels as base64url because it may hold slashes: "YS5wbmc" decodes to "a.png".
    const QString key = QString::fromUtf8(
        QByteArray::fromBase64(QByteArray::fromStdString(req.matches[2]), QByteArray::Base64UrlEncoding));
    const QString id = QString::fromStdString(req.matches[3]);
    const QString part = QString::fromStdString(req.matches[4]);
    if (bucket != g->bucket || !validKey(key))
        return sendError(res, 400, "bad path");
    Sql sql = ctx.store.plain();
    if (id.isEmpty()) {
        if (req.method != "POST")
            return sendError(res, 400, "unsupported");
        dropExpiredParts(ctx, g->userId);
        const QString newId = Secrets::randomHex(16);
        const qint64 expires = nowSeconds() + kPartUploadLifetimeSec;
        sql.exec(QStringLiteral("INSERT INTO part_uploads (id, user_id, bucket, file_key, expires_at) VALUES "
                                "(?, ?, ?, ?, ?)"),
            { newId, g->userId, g->bucket, key, expires });
        return sendJson(res, Json { { "uploadId", toStd(newId) }, { "expireAt", expires } });
    }
    const auto up = sql.one(
        QStringLiteral("SELECT user_id, file_key FROM part_uploads WHERE id = ? AND expires_at > ?"),
        { id, nowSeconds() });
    // An unknown or expired id, another user's upload and a different key all get the same answer.
    if (!up || up->value(QStringLiteral("user_id")).toString() != g->userId
        || up->value(QStringLiteral("file_key")).toString() != key)
        return sendError(res, 612, "no such upload");
    const QString dir = partDir(ctx, id);
    if (!part.isEmpty()) {
        // A number too large for int converts to 0 and is refused by the range test.
        const int n = part.toInt();
        if (req.method != "PUT" || n < 1 || n > 10000)
            return sendError(res, 400, "unsupported");
        const QByteArray body = QByteArray::fromStdString(req.body);
        // A part sent again replaces its earlier copy, so that copy is left out of the sum. With
        // parts 1 and 2 of 4 MB each, resending part 2 with 5 MB gives 9 MB, not 13.
        qint64 total = body.size();
        for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files))
            if (fi.fileName() != QString::number(n))
                total += fi.size();
        if (total > ctx.config.maxUploadBytes)
            return sendError(res, 413, "file too large");
        const auto counted = sql.one(QStringLiteral("SELECT bytes FROM part_uploads WHERE id = ?"), { id });
        const qint64 before = counted ? counted->value(QStringLiteral("bytes")).toLongLong() : 0;
        // bytesKept already includes what this upload had before, so that is taken off before the
        // new total goes on. With 90 kept, 30 of it from this upload, a new total of 40 makes 100.
        if (bytesKept(sql, g->userId) - before + total > ctx.config.maxStoredBytesPerUser)
            return sendError(res, 413, kQuotaFull);
        QDir().mkpath(dir);
        QSaveFile f(QDir(dir).filePath(QString::number(n)));
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size() || !f.commit())
            return sendError(res, 500, "cannot store the part");
        // The whole total is written, not an increment, so repeating a part does not count it
        // twice.
        sql.exec(QStringLiteral("UPDATE part_uploads SET bytes = ? WHERE id = ?"), { total, id });
        return sendJson(res,
            Json {
                { "etag", QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex().toStdString() } });
    }
    if (req.method != "POST")
        return sendError(res, 400, "unsupported");
    const Json body = parseJsonOrDiscarded(QByteArray::fromStdString(req.body));
    QByteArray whole;
    int expected = 1;
    for (const Json &p : body.value("parts", Json::array())) {
        const int n = p.is_object() ? p.value("partNumber", 0) : 0;
        QFile f(QDir(dir).filePath(QString::number(n)));
        // The list must run 1, 2, 3 without gaps or reordering. An entry that is not an object
        // counts as 0 and fails here before its file is opened.
        if (n != expected++ || !f.open(QIODevice::ReadOnly))
            return sendError(res, 400, "parts do not match");
        const QByteArray bytes = f.readAll();
        // The etag is the MD5 given out when the part was stored. Comparing it with the file now
        // on disk catches a part replaced since the client noted it.
        if (p.value("etag", std::string())
            != QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString())
            return sendError(res, 400, "parts do not match");
        whole += bytes;
    }
    const char *why = "";
    // When this refuses, the parts and the row stay, so the finishing request can be repeated
    // until the upload expires. An empty list of parts ends here too, refused as an empty file.
    const int status = storeFile(ctx, *g, key, whole, &why);
    if (status != 200)
        return sendError(res, status, why);
    QDir(dir).removeRecursively();
    sql.exec(QStringLiteral("DELETE FROM part_uploads WHERE id = ?"), { id });
    sendJson(res, keyReply(key, whole));
}

// A stored file by its key: the path after the host is the key, as on the
// image hosts, with the image style the app may add ("<key>!dovanewebp").
void serveFile(ServerContext &ctx, const httplib::Request &req, httplib::Response &res)
{
    // A key cannot contain "!", so cutting the style never shortens a real key.
    // "a/b.png!dovanewebp" and "a/b.png" give the same stored bytes.
    static const QRegularExpression style(QStringLiteral("![A-Za-z0-9_]{1,32}$"));
    StoredFiles::send(ctx, QString::fromStdString(req.matches[1]).remove(style), res);
}

void install(OperationTable &t)
{
    t.add(QStringLiteral("common/uploadtoken"), Access::SignedIn, Store::Kind::Write, uploadToken);
    t.addRaw(QStringLiteral("POST"), QStringLiteral("/"), formUpload);
    // The groups that only hold the optional slashes do not capture, which keeps bucket, key, id
    // and part at matches 1 to 4 for partUpload.
    const QString parts = QStringLiteral(
        R"(/buckets/([A-Za-z0-9_-]+)/objects/([A-Za-z0-9_=-]+)/uploads(?:/([A-Za-z0-9]+)(?:/([0-9]+))?)?)");
    t.addRaw(QStringLiteral("POST"), parts, partUpload);
    t.addRaw(QStringLiteral("PUT"), parts, partUpload);
    // This pattern takes nearly any GET path, so a more specific GET route has to be tried before
    // it.
    t.addRaw(QStringLiteral("GET"), QStringLiteral("/(.+)"), serveFile, 1000);
}
} // namespace

static const ModuleInstaller installer("files", install);

// No token is involved: the caller names the user and the bucket, and the checks on key, owner,
// size, type and quota still apply.
int StoredFiles::store(ServerContext &ctx, const QString &userId, const QString &bucket, const QString &key,
    const QByteArray &bytes, const char **why)
{
    return storeFile(ctx, Grant { userId, bucket }, key, bytes, why);
}

void StoredFiles::send(ServerContext &ctx, const QString &key, httplib::Response &res)
{
    // A malformed key gets the same 404 as an unknown one, and no query is made for it.
    if (!validKey(key))
        return sendError(res, 404, "not found");
    Sql sql = ctx.store.plain();
    const auto r = sql.one(
        QStringLiteral("SELECT stored_name, content_type FROM stored_files WHERE file_key = ?"), { key });
    if (!r)
        return sendError(res, 404, "not found");
    QFile f(QDir(ctx.config.filesDir()).filePath(r->value(QStringLiteral("stored_name")).toString()));
    if (!f.open(QIODevice::ReadOnly))
        return sendError(res, 404, "not found");
    const QByteArray bytes = f.readAll();
    // A year in seconds: 365 * 86400 = 31536000. "immutable" tells the browser not to ask again
    // within that time.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    // Served as the type it was stored as, never as what a browser guesses.
    res.set_header("X-Content-Type-Options", "nosniff");
    // The size is passed along because the bytes may contain NUL, which would end a plain C string
    // early.
    res.set_content(bytes.constData(), size_t(bytes.size()),
        r->value(QStringLiteral("content_type")).toString().toStdString());
}
