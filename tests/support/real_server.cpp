/*
 * Runs the real server in the test's own process through a ServerFixture and gives client tests a
 * narrow handle on it. Set-up calls write into the fixture's config, start() fills in the app's
 * signing settings and launches, and pointClientHere() then turns the app's request layer to the
 * running address. Account and book calls go over the server's HTTP interface as a client would,
 * while the row, trace and file helpers read the store or the data directory directly. Those
 * direct helpers don't look at the running flag, so they belong after a successful start().
 */
#include "support/real_server.h"

#include "app/certificate.h"
#include "app/daily_jobs.h"
#include "common/deploy/deploy_settings.h"
#include "common/deploy/security.h"
#include "core/config/own_server.h"
#include "core/network/api_http_client.h"
#include "modules/stored_files.h"
#include "modules/sync_store.h"
#include "server/server_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <gtest/gtest.h>

// Inside this struct a plain Backend is RealServer's own enum and ::Backend is the server
// fixture's; the two are separate types, so each crossing is mapped by hand, with everything but
// Postgres becoming Sqlite.
struct RealServer::Impl {
    explicit Impl(Backend backend)
        : fixture(backend == Backend::Postgres ? ::Backend::Postgres : ::Backend::Sqlite)
    {
    }
    ServerFixture fixture;
    // Holds the result of the last start(); port() and baseUrl() answer 0 and an empty string
    // while it is false.
    bool running = false;
};

std::vector<RealServer::Backend> RealServer::backends()
{
    std::vector<Backend> out;
    for (::Backend b : testBackends())
        out.push_back(b == ::Backend::Postgres ? Backend::Postgres : Backend::Sqlite);
    return out;
}

const char *RealServer::backendName(Backend backend)
{
    return ::backendName(backend == Backend::Postgres ? ::Backend::Postgres : ::Backend::Sqlite);
}

RealServer::RealServer(Backend backend)
    : _d(std::make_unique<Impl>(backend))
{
}

// A test may have called stop() already, so it can run twice on one fixture.
RealServer::~RealServer()
{
    stop();
}

// The signing constants, code separator and package names are written again on each start, so
// values a test put there earlier do not last.
bool RealServer::start()
{
    ServerConfig &config = _d->fixture.config();
    // The app's own settings, so its signed requests and code digests pass.
    config.signing = SigningConstants::fromDeploySettings();
    config.codeSeparator = DeploySettings::value(QStringLiteral("verify_code_separator"));
    config.packageNames.clear();
    _d->running = _d->fixture.start();
    return _d->running;
}

void RealServer::stop()
{
    _d->fixture.stop();
    _d->running = false;
}

bool RealServer::running() const
{
    return _d->running;
}

// Both paths are set in the config before the files are made, and a failure is recorded without
// ending the test. Nothing here reloads a running server.
void RealServer::makeOwnCertificate()
{
    ServerConfig &config = _d->fixture.config();
    config.tlsCert = QDir(dataDir()).filePath(QStringLiteral("cert.pem"));
    config.tlsKey = QDir(dataDir()).filePath(QStringLiteral("key.pem"));
    QString error;
    if (!ServerCertificate::make(config.tlsCert, config.tlsKey,
            { QStringLiteral("localhost"), QStringLiteral("127.0.0.1") }, &error))
        ADD_FAILURE() << error.toStdString();
}

QString RealServer::certificatePath() const
{
    return _d->fixture.config().tlsCert;
}

// Computed from the file the config names, so makeOwnCertificate() comes first.
QString RealServer::fingerprint() const
{
    return ServerCertificate::fingerprint(certificatePath());
}

void RealServer::setPort(int port)
{
    _d->fixture.config().port = port;
}

// Asks the running server, not the config, so a value given to setPort() does not show here before
// start().
int RealServer::port() const
{
    return _d->running ? _d->fixture.server().port() : 0;
}

QString RealServer::baseUrl() const
{
    return _d->running ? _d->fixture.server().baseUrl() : QString();
}

QString RealServer::dataDir() const
{
    return _d->fixture.dataDir();
}

// Needs a started server, since baseUrl() is empty otherwise. The shared client is dropped after
// the new address is applied, so that one made for the earlier address is not used further.
void RealServer::pointClientHere() const
{
    OwnServer::apply(baseUrl());
    ApiHttpClient::dropShared();
}

QString RealServer::outboxCode(const QString &address) const
{
    return _d->fixture.outboxCode(address);
}

RealServer::User RealServer::registerUser(const QString &address, const QString &password)
{
    User u;
    u.token = _d->fixture.registerUser(address, password, &u.id);
    return u;
}

// The password travels as its MD5 hex, not as typed. A refused login gives a User with empty id
// and token.
RealServer::User RealServer::signIn(const QString &address, const QString &password)
{
    const TestClient::Answer a = _d->fixture.client().post(
        QStringLiteral("account/login"), { { "v", address }, { "pwd", Security::md5Hex(password) } });
    if (a.ec() != 200)
        return {};
    return User { fromStd(a.data()["user"].value("id", std::string())),
        fromStd(a.data().value("token", std::string())) };
}

// Returns the inner code when it is not 0, else the outer one: outer 200 with inner 403 gives 403,
// outer 200 with inner 0 gives 200. The data is filled in on refusals too, and is null when the
// envelope has none.
int RealServer::ask(
    const User &who, const QString &path, const QList<QPair<QString, QString>> &fields, Json *data)
{
    TestClient c = _d->fixture.client();
    c.setToken(who.token);
    const TestClient::Answer a = c.post(path, fields);
    if (data)
        *data = a.envelope.value("data", Json());
    return a.innerCode() != 0 ? a.innerCode() : a.ec();
}

// Adds up the user's rows over tables that name their owner in three ways: user_id, userid, or a
// shelf such as "u:42" for user 42. Rows marked deleted count as well, and so do tokens; rows on a
// book's "b:" shelf do not.
int RealServer::ownRows(const QString &userId)
{
    static const char *const byUser[] = { "money_accounts", "money_account_groups", "asset_lines", "budgets",
        "bank_cards", "repeat_tasks", "installments", "saving_plans", "import_packs", "tokens" };
    int n = 0;
    _d->fixture.server().context().store.transaction(Store::Kind::Read, [&](Sql &db) {
        auto count = [&](const QString &sql, const QVariant &key) {
            const std::optional<Row> r = db.one(sql, { key });
            n += r ? r->value(QStringLiteral("n")).toInt() : 0;
        };
        for (const char *table : byUser)
            count(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE user_id = ?").arg(QLatin1String(table)),
                userId);
        for (const char *table : { "tag", "tag_group" })
            count(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE userid = ?").arg(QLatin1String(table)),
                userId);
        for (const char *table : { "sync_bill", "category" })
            count(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE shelf = ?").arg(QLatin1String(table)),
                QStringLiteral("u:") + userId);
    });
    return n;
}

// The query sets no order, so compare the digests as a set.
QStringList RealServer::tokenDigests(const QString &userId)
{
    QStringList out;
    _d->fixture.server().context().store.transaction(Store::Kind::Read, [&](Sql &db) {
        for (const Row &r :
            db.select(QStringLiteral("SELECT token_digest FROM tokens WHERE user_id = ?"), { userId }))
            out << r.value(QStringLiteral("token_digest")).toString();
    });
    return out;
}

// Names, as "table.column", each text column that still holds the user. The columns come from the
// database's own catalogue, so a new table is searched without a change here.
QStringList RealServer::traces(const QString &userId, const QString &address, const QStringList &also)
{
    QStringList out;
    _d->fixture.server().context().store.transaction(Store::Kind::Read, [&](Sql &db) {
        std::vector<std::pair<QString, QString>> columns;
        const QString list = db.postgres()
            ? QStringLiteral("SELECT table_name AS t, column_name AS c FROM information_schema.columns "
                             "WHERE table_schema = current_schema() AND data_type IN ('text', 'character "
                             "varying') ORDER BY table_name, column_name")
            : QStringLiteral(
                "SELECT m.name AS t, p.name AS c FROM sqlite_master m, pragma_table_info(m.name) p "
                "WHERE m.type = 'table' AND p.type = 'TEXT' ORDER BY m.name, p.name");
        for (const Row &r : db.select(list))
            columns.emplace_back(
                r.value(QStringLiteral("t")).toString(), r.value(QStringLiteral("c")).toString());
        // Finds the id as a quoted string inside stored JSON. The quotes keep 42 from matching
        // "142", but an id written there as a bare number is not found.
        const QString quoted = QStringLiteral("%\"") + userId + QStringLiteral("\"%");
        for (const auto &[table, column] : columns) {
            const auto r
                = db.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = ? OR %2 = ? OR %2 = ? "
                                        "OR %2 LIKE ?")
                             .arg(table, column),
                    { userId, QStringLiteral("u:") + userId, address, quoted });
            int n = r ? r->value(QStringLiteral("n")).toInt() : 0;
            // These values must equal the whole column; they are not looked for inside JSON.
            for (const QString &value : also)
                if (const auto a
                    = db.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = ?").arg(table, column),
                        { value }))
                    n += a->value(QStringLiteral("n")).toInt();
            if (n > 0 && !out.contains(table + QLatin1Char('.') + column))
                out << table + QLatin1Char('.') + column;
        }
    });
    return out;
}

// Stores a small generated PNG by calling the storage code directly, so only the user's id matters
// and the token is not used.
bool RealServer::storeFile(const User &who, const QString &key)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    img.save(&buffer, "PNG");
    const char *why = "";
    return StoredFiles::store(
               _d->fixture.server().context(), who.id, QStringLiteral("pictures"), key, png, &why)
        == 200;
}

// Counts the files of all users, through every subdirectory.
int RealServer::storedFileCount() const
{
    int n = 0;
    QDirIterator it(_d->fixture.config().filesDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// The book goes as JSON text in the single field "v". Returns 0 when the server refuses or sends
// no bookid.
qint64 RealServer::createBook(const User &owner, const QString &name)
{
    TestClient c = _d->fixture.client();
    c.setToken(owner.token);
    const Json v { { "name", toStd(name) }, { "type", 0 } };
    const TestClient::Answer a = c.post(QStringLiteral("book/submit"), { { "v", dumpJsonText(v) } });
    return a.ec() == 200 ? a.data()["v"].value("bookid", qint64(0)) : 0;
}

// Live bills on the user's own shelf and on those of undeleted books the user is a member of: for
// user 7 in book 12, shelves "u:7" and "b:12". Each row gives one entry, in id order.
std::vector<Json> RealServer::bills(const QString &userId)
{
    std::vector<Json> out;
    _d->fixture.server().context().store.transaction(Store::Kind::Read, [&](Sql &db) {
        const std::vector<Row> rows = db.select(
            QStringLiteral("SELECT body FROM sync_bill WHERE deleted = 0 AND (shelf = ? OR shelf IN "
                           "(SELECT 'b:' || m.bookid FROM book_member m JOIN book b ON b.bookid = m.bookid "
                           "WHERE m.userid = ? AND b.deleted = 0)) ORDER BY id"),
            { QStringLiteral("u:") + userId, userId });
        for (const Row &r : rows)
            out.push_back(parseJsonOrDiscarded(r.value(QStringLiteral("body")).toString()));
    });
    return out;
}

// Covers the personal shelf only, not categories on a book's shelf.
QList<qint64> RealServer::categoryIds(const QString &userId)
{
    QList<qint64> out;
    _d->fixture.server().context().store.transaction(Store::Kind::Read, [&](Sql &db) {
        for (const Row &r : db.select(QStringLiteral("SELECT id FROM category WHERE shelf = ? ORDER BY id"),
                 { QStringLiteral("u:") + userId }))
            out << r.value(QStringLiteral("id")).toLongLong();
    });
    return out;
}

// Runs the jobs at once on the calling thread, with the given day in place of today.
void RealServer::runDay(const QDate &day)
{
    DailyJobs::runAll(_d->fixture.server().context(), day);
}

// Set on SyncStore itself rather than in this server's config, so it is not bound to this one
// instance.
void RealServer::setPullPageSize(int bills)
{
    SyncStore::setPullPageSizeForTest(bills);
}
