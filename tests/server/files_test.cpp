/*
 * Runs a real server for each test and talks to it over HTTP, checking how files are uploaded,
 * stored and served back. The API clients fetch an upload token first; raw HTTP requests then
 * carry it, either in a single form post or in a start, put parts, finish sequence. The
 * parameterised tests share a fixture with two registered users and small size limits, and run
 * once per database backend. The last test builds a server of its own, because its settings and
 * files must be in place before the start.
 */
#include "server/sample_images.h"
#include "server/server_fixture.h"

#include "common/time/clock.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

const QByteArray kPng = kTinyPng;
const QByteArray kJpeg = kTinyJpeg;

class FilesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is not run, so nothing touches the
        // fixture pointer, which is still null here.
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        fixture = std::make_unique<ServerFixture>(GetParam());
        // These limits set the sizes used below: 65536 bytes for one upload and 204800 for one
        // user. Changing either means working out the payloads again.
        fixture->config().maxUploadBytes = 64 * 1024;
        fixture->config().maxStoredBytesPerUser = 200 * 1024;
        ASSERT_TRUE(fixture->start());
        ann = fixture->client();
        ann.setToken(fixture->registerUser(QStringLiteral("ann@example.org"), QStringLiteral("pw")));
        bob = fixture->client();
        bob.setToken(fixture->registerUser(QStringLiteral("bob@example.org"), QStringLiteral("pw")));
    }
    // The kind picks the bucket, and with it the accepted file types: 1 gives "bills" and 3 is
    // used with the "imports" paths. An answer without "v" yields an empty token, which a later
    // upload shows as a 401.
    QString uploadToken(const TestClient &c, int kind) const
    {
        return fromStd(c.post(QStringLiteral("common/uploadtoken"), { { "dt", QString::number(kind) } })
                           .data()
                           .value("v", std::string()));
    }
    httplib::Client http() const { return httplib::Client(fixture->server().baseUrl().toStdString()); }
    // Returns 0 when no response came, which no HTTP status can be mistaken for. The part is
    // declared as application/octet-stream whatever the bytes are, so a 200 or 415 does not come
    // from a differing declared type.
    int formUpload(const QString &token, const QString &key, const QByteArray &bytes) const
    {
        httplib::MultipartFormDataItems items {
            { "token", token.toStdString(), "", "" },
            { "key", key.toStdString(), "", "" },
            { "file", bytes.toStdString(), "f", "application/octet-stream" },
        };
        const auto res = http().Post("/", items);
        return res ? res->status : 0;
    }
    // Gives the body for a 200 and an empty array otherwise, so comparing with non-empty bytes
    // checks the status as well. Pass status to tell a 404 from a lost connection, which is 0.
    QByteArray fetch(const QString &key, int *status = nullptr) const
    {
        const auto res = http().Get(("/" + key).toStdString());
        if (status)
            *status = res ? res->status : 0;
        return res && res->status == 200 ? QByteArray::fromStdString(res->body) : QByteArray();
    }

    std::unique_ptr<ServerFixture> fixture;
    // Placeholders until SetUp replaces them with clients of the started server.
    TestClient ann { {}, {}, {} };
    TestClient bob { {}, {}, {} };
};

TEST_P(FilesTest, UploadedImagesAreServedBackByKey)
{
    // section(':', 2) takes everything from the third field on: "a:b:c" gives "c". That field is
    // base64url text holding JSON, whose scope is the bucket name.
    const QString token = uploadToken(ann, 1);
    // The storage token's shape: its last part names the bucket.
    const QByteArray policy = QByteArray::fromBase64(
        token.section(QLatin1Char(':'), 2).toLatin1(), QByteArray::Base64UrlEncoding);
    EXPECT_EQ(parseJsonOrDiscarded(policy).value("scope", std::string()), "bills");

    ASSERT_EQ(formUpload(token, QStringLiteral("bill/100001/a.png"), kPng), 200);
    int status = 0;
    EXPECT_EQ(fetch(QStringLiteral("bill/100001/a.png"), &status), kPng);
    // The image style the app adds after a key is no part of it.
    EXPECT_EQ(fetch(QStringLiteral("bill/100001/a.png!dovanewebp")), kPng);
    const auto res = http().Get("/bill/100001/a.png");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
    fetch(QStringLiteral("bill/100001/none.png"), &status);
    EXPECT_EQ(status, 404);

    // The file lies under a digest of its key, never under the key's own path.
    QDirIterator it(fixture->dataDir(), QDir::Files, QDirIterator::Subdirectories);
    // next() returns the whole path, so a folder named after the key would fail here too.
    while (it.hasNext())
        EXPECT_FALSE(it.next().contains(QStringLiteral("a.png")));
}

TEST_P(FilesTest, UploadsAreRefusedForTokenSizeTypeKeyAndOwner)
{
    const QString bills = uploadToken(ann, 1);
    struct Case {
        const char *what;
        QString token;
        QString key;
        QByteArray bytes;
        int status;
    };
    // The oversized case also has bytes after the PNG's end, which gives 415 in a small file;
    // expecting 413 pins the size answer as the one that wins.
    const Case cases[] = {
        { "no token", QString(), QStringLiteral("k1.png"), kPng, 401 },
        { "made-up token", QStringLiteral("dovane:x:y"), QStringLiteral("k1.png"), kPng, 401 },
        { "too large", bills, QStringLiteral("k2.png"), kPng + QByteArray(64 * 1024, 'x'), 413 },
        { "not an image", bills, QStringLiteral("k3.png"), QByteArray("<?php echo 1; ?>"), 415 },
        // A signature alone does not make an image a browser would not read as a page.
        { "png signature then html", bills, QStringLiteral("k4.png"),
            kPng.left(8) + "<html><script>alert(1)</script></html>", 415 },
        { "html after a whole png", bills, QStringLiteral("k5.png"), kPng + "<html></html>", 415 },
        { "png cut short", bills, QStringLiteral("k6.png"), kPng.left(kPng.size() - 20), 415 },
        { "jpeg signature then html", bills, QStringLiteral("k7.jpg"),
            kJpeg.left(4) + "<html><script>alert(1)</script></html>", 415 },
        { "gif signature then html", bills, QStringLiteral("k8.gif"), QByteArray("GIF89a<html>"), 415 },
        { "climbs out", bills, QStringLiteral("../../outside.png"), kPng, 400 },
        { "absolute", bills, QStringLiteral("/etc/passwd"), kPng, 400 },
        { "sql text", bills, QStringLiteral("x'; DROP TABLE stored_files;--"), kPng, 400 },
    };
    for (const Case &c : cases) {
        // Adds the case's name to a failure message, since the EXPECT line is the same for the
        // whole table.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(formUpload(c.token, c.key, c.bytes), c.status);
    }
    // Joined to a folder directly inside the data folder, "../../outside.png" would land one level
    // above the data folder, which is where this looks.
    EXPECT_FALSE(QFile::exists(QDir(fixture->dataDir()).filePath(QStringLiteral("../outside.png"))));

    // Another user cannot overwrite a key that is taken.
    ASSERT_EQ(formUpload(bills, QStringLiteral("avatar/ann.jpg"), kJpeg), 200);
    // Bob's token is valid for the same bucket and the bytes are a good PNG, so the 403 comes down
    // to who owns the key.
    EXPECT_EQ(formUpload(uploadToken(bob, 1), QStringLiteral("avatar/ann.jpg"), kPng), 403);
    EXPECT_EQ(fetch(QStringLiteral("avatar/ann.jpg")), kJpeg);

    // Import files take spreadsheets and text; images-only buckets do not.
    const QByteArray csv("date,amount\n2026-01-01,3.5\n");
    // The same bytes go to two buckets, so the differing answers come from the token's kind.
    EXPECT_EQ(formUpload(uploadToken(ann, 3), QStringLiteral("import/a.csv"), csv), 200);
    EXPECT_EQ(formUpload(uploadToken(ann, 2), QStringLiteral("avatar/a.csv"), csv), 415);
    EXPECT_EQ(ann.post(QStringLiteral("common/uploadtoken"), { { "dt", "9" } }).ec(), 400);
    TestClient nobody = fixture->client();
    EXPECT_EQ(nobody.post(QStringLiteral("common/uploadtoken"), { { "dt", "1" } }).innerCode(), 40005);
}

TEST_P(FilesTest, ResumableUploadJoinsItsPartsInOrder)
{
    const QString token = uploadToken(ann, 3);
    const QString key = QStringLiteral("import/big.csv");
    // The key contains a slash, so it travels base64url encoded to stay a single path segment.
    // That alphabet uses "-" and "_" in place of "+" and "/".
    const std::string base = "/buckets/imports/objects/"
        + key.toUtf8().toBase64(QByteArray::Base64UrlEncoding).toStdString() + "/uploads";
    const httplib::Headers auth { { "Authorization", "UpToken " + token.toStdString() } };
    auto cli = http();
    const auto start = cli.Post(base.c_str(), auth, "", "application/json");
    ASSERT_TRUE(start);
    ASSERT_EQ(start->status, 200);
    const std::string id
        = parseJsonOrDiscarded(QByteArray::fromStdString(start->body)).value("uploadId", std::string());
    const QByteArray one("a,b\n1,2\n"), two("3,4\n");
    Json parts = Json::array();
    int n = 1;
    // Part numbers start at 1. The URL uses n before the push_back below increments it, so the
    // path and the listed partNumber agree.
    for (const QByteArray &p : { one, two }) {
        const auto put = cli.Put((base + "/" + id + "/" + std::to_string(n)).c_str(), auth, p.toStdString(),
            "application/octet-stream");
        ASSERT_TRUE(put);
        ASSERT_EQ(put->status, 200);
        parts.push_back(Json { { "partNumber", n++ },
            { "etag",
                parseJsonOrDiscarded(QByteArray::fromStdString(put->body)).value("etag", std::string()) } });
    }
    // Another user's token cannot finish it.
    const httplib::Headers other { { "Authorization", "UpToken " + uploadToken(bob, 3).toStdString() } };
    const std::string body = dumpJson(Json { { "parts", parts } }).toStdString();
    // Bob sends the right id and the same part list, leaving the token as the one difference. His
    // attempt comes before Ann's, so her 200 also shows that a refused finish leaves the upload
    // usable.
    const auto stolen = cli.Post((base + "/" + id).c_str(), other, body, "application/json");
    ASSERT_TRUE(stolen);
    EXPECT_NE(stolen->status, 200);
    const auto done = cli.Post((base + "/" + id).c_str(), auth, body, "application/json");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200);
    // Swapped parts would put "3,4" ahead of the header row and fail this comparison.
    EXPECT_EQ(fetch(key), one + two);
}

TEST_P(FilesTest, StorageIsBoundPerUserAndUnfinishedUploadsExpire)
{
    const auto clock = std::make_shared<ManualClock>(QDateTime::currentMSecsSinceEpoch());
    Clock::setInstance(clock);
    // The clock is global to the process. A destructor clears it even when an ASSERT returns
    // early, so later tests do not inherit the manual time.
    struct Reset {
        ~Reset() { Clock::setInstance(nullptr); }
    } reset;
    const QString imports = uploadToken(ann, 3);
    // 4 + 61440 = 61444 bytes, below the single upload limit. Three files make 184332 of the
    // 204800 allowed, and a fourth would make 245776.
    const QByteArray csv = "a,b\n" + QByteArray(60 * 1024, '1');
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(formUpload(imports, QStringLiteral("import/f%1.csv").arg(i), csv), 200) << i;
    EXPECT_EQ(formUpload(imports, QStringLiteral("import/f3.csv"), csv), 413);
    // A file put in the place of one of its own does not count twice.
    EXPECT_EQ(formUpload(imports, QStringLiteral("import/f0.csv"), csv), 200);
    EXPECT_EQ(formUpload(uploadToken(bob, 3), QStringLiteral("import/bob.csv"), csv), 200);

    // Parts of unfinished uploads count too, until they expire.
    const std::string base = "/buckets/imports/objects/"
        + QByteArray("import/g.csv").toBase64(QByteArray::Base64UrlEncoding).toStdString() + "/uploads";
    const httplib::Headers auth { { "Authorization", "UpToken " + imports.toStdString() } };
    auto cli = http();
    auto begin = [&] {
        const auto r = cli.Post(base.c_str(), auth, "", "application/json");
        return r ? parseJsonOrDiscarded(QByteArray::fromStdString(r->body)).value("uploadId", std::string())
                 : std::string();
    };
    auto put = [&](const std::string &id, const QByteArray &bytes) {
        const auto r = cli.Put((base + "/" + id + "/1").c_str(), auth, bytes.toStdString(), "text/csv");
        return r ? r->status : 0;
    };
    const std::string first = begin();
    ASSERT_FALSE(first.empty());
    // Brings Ann to 184332 + 10240 = 194572 bytes. The next part of 20480 would make 215052, over
    // her limit.
    EXPECT_EQ(put(first, QByteArray(10 * 1024, '2')), 200);
    EXPECT_EQ(put(begin(), QByteArray(20 * 1024, '3')), 413);
    const QString parts = QDir(fixture->config().filesDir()).filePath(QStringLiteral("parts"));
    // Two uploads were begun but one folder exists: neither beginning an upload nor a refused part
    // leaves one behind.
    EXPECT_EQ(QDir(parts).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    clock->setMs(clock->nowMs() + 25 * 3600 * 1000LL);
    // A token issued at the new time keeps the rest of the test independent of how long the first
    // one lasts.
    const QString later = uploadToken(ann, 3);
    const httplib::Headers laterAuth { { "Authorization", "UpToken " + later.toStdString() } };
    const auto again = cli.Post(base.c_str(), laterAuth, "", "application/json");
    ASSERT_TRUE(again);
    const std::string id
        = parseJsonOrDiscarded(QByteArray::fromStdString(again->body)).value("uploadId", std::string());
    // Beginning an upload has cleared the expired one's folder, and the new upload has none until
    // its first part arrives.
    EXPECT_EQ(QDir(parts).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
    // 184332 + 15360 = 199692 fits. Were the expired 10240 bytes still counted, the sum would be
    // 209932 and this part would be refused.
    const auto fits = cli.Put(
        (base + "/" + id + "/1").c_str(), laterAuth, QByteArray(15 * 1024, '4').toStdString(), "text/csv");
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->status, 200);
}

// The backend's name becomes the suffix of the test name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, FilesTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

TEST(ServicesTest, HolidaysConfigurationFilesAndAnalytics)
{
    ServerFixture fixture;
    fixture.config().storeAnalytics = true;
    fixture.config().holidaysFile = QStringLiteral("holidays.json");
    QFile own(QDir(fixture.dataDir()).filePath(QStringLiteral("holidays.json")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(R"({"2031": {"2031-01-01": {"holiday": true}}})");
    own.close();
    // QFile does not create missing folders, so config must exist before dv.json is opened for
    // writing.
    QDir(fixture.dataDir()).mkpath(QStringLiteral("config"));
    QFile dv(QDir(fixture.dataDir()).filePath(QStringLiteral("config/dv.json")));
    ASSERT_TRUE(dv.open(QIODevice::WriteOnly));
    dv.write(R"({"k": 1})");
    dv.close();
    ASSERT_TRUE(fixture.start());

    const TestClient c = fixture.client();
    // 2031 comes from the file written above, 2026 is known without it, and 1999 is left out of
    // the answer without failing the request.
    const auto h = c.post(QStringLiteral("repeat_task/holidays"), { { "years", "2026,2031,1999" } });
    ASSERT_EQ(h.ec(), 200);
    // The fallbacks here are the opposite of the expected values, so a missing day fails instead
    // of passing by default.
    EXPECT_EQ(h.data()["years"]["2026"]["2026-10-01"].value("holiday", false), true);
    EXPECT_EQ(h.data()["years"]["2026"]["2026-02-14"].value("holiday", true), false);
    EXPECT_TRUE(h.data()["years"]["2031"]["2031-01-01"].value("holiday", false));
    EXPECT_FALSE(h.data()["years"].contains("1999"));
    EXPECT_EQ(c.post(QStringLiteral("repeat_task/holidays"), { { "years", "2026;DROP" } }).ec(), 400);
    EXPECT_EQ(c.post(QStringLiteral("active/home")).ec(), 200);

    httplib::Client http(fixture.server().baseUrl().toStdString());
    const auto file = http.Get("/dv.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, R"({"k": 1})");
    const auto missing = http.Get("/vorazura.json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    const auto bad = http.Post("/api/track", "not json", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    const auto event
        = http.Post("/api/track", R"({"type":"track","payload":{"name":"open"}})", "application/json");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->status, 202);
    // Reads the table directly: two posts were made, and a count of 1 shows that the malformed one
    // stored nothing.
    Sql sql = fixture.server().context().store.plain();
    EXPECT_EQ(sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM analytics_events"))
                  ->value(QStringLiteral("n"))
                  .toInt(),
        1);
}

} // namespace
