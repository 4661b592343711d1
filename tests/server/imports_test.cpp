/*
 * Checks bill import at two levels: the ImportRead functions called directly on bytes, and the
 * whole exchange over HTTP against a running server. The direct tests turn bytes into a table,
 * then the table into bills, and look at the bills or the error text. The server tests follow one
 * order: upload the bytes under a key, submit the key to get a previewed pack, confirm the pack by
 * id, then pull the bills and compare. The server tests share a fixture with two users on one
 * server, so a test can also show what the second user may not reach. The last test feeds an
 * exported workbook back through the import.
 */
#include "common/money/decimal.h"
#include "common/time/local_date.h"
#include "modules/imports_read.h"
#include "server/shelf_test_support.h"
#include "support/import_column_words.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <minizip/zip.h>

#include <map>

namespace {

// A zip of the named parts, written with the same library the server reads it with.
QByteArray zipOf(const std::vector<std::pair<std::string, QByteArray>> &parts)
{
    // The directory and the archive in it vanish when this function returns, so the bytes are read
    // back into memory before that.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("w.zip")).toLocal8Bit();
    zipFile z = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    EXPECT_TRUE(z);
    for (const auto &[name, bytes] : parts) {
        zip_fileinfo info {};
        // The part name goes into the archive exactly as given, which is how the tests below get
        // entries such as "../evil.xml". The last argument turns on zip64 headers for the entry.
        EXPECT_EQ(zipOpenNewFileInZip64(
                      z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_SPEED, 1),
            ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
        zipCloseFileInZip(z);
    }
    // Closing writes the central directory at the end of the archive. Reading the file before this
    // call would give an archive that cannot be opened.
    zipClose(z, nullptr);
    QFile f(QString::fromLocal8Bit(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// A one-sheet workbook whose rows are inline strings, plus any extra parts.
QByteArray workbookOf(const QByteArray &sheetRows, std::vector<std::pair<std::string, QByteArray>> extra = {})
{
    // The sheet is added after the extra parts, so it is the last entry in the archive. The rows
    // are pasted in unescaped and must already be valid XML.
    extra.push_back({ "xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>"
            + sheetRows + "</sheetData></worksheet>" });
    return zipOf(extra);
}

// The titles are time, type and amount in cells A1 to C1. Rows added after it should start at
// r="2" and keep to these columns.
const QByteArray kHeaderRow = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>时间</t></is></c>"
                              "<c r=\"B1\" t=\"inlineStr\"><is><t>类型</t></is></c>"
                              "<c r=\"C1\" t=\"inlineStr\"><is><t>金额</t></is></c></row>";

// Runs both reading stages and gives the first error met, either from splitting the file into a
// table or from turning the table into bills. An accepted file gives an empty string, which holds
// none of the expected words, so a case that wrongly passes is reported as a failure.
QString importError(const QByteArray &bytes)
{
    const auto table = ImportRead::readFile(bytes);
    if (!table)
        return table.error;
    const auto bills = ImportRead::billsOf(*table.value);
    return bills ? QString() : bills.error;
}

// Files that must be refused, each with the words its reason must hold.
TEST(ImportRead, MalformedHugeAndHostileFilesAreRefusedWithTheirReason)
{
    // The loop runs to kMaxRows inclusive, so there are kMaxRows + 1 rows under the header: one
    // more than the limit, with each row valid by itself.
    QByteArray manyRows = "date,type,amount\n";
    for (int i = 0; i <= ImportRead::kMaxRows; ++i)
        manyRows += "2024-01-01,0,1\n";
    std::vector<std::pair<std::string, QByteArray>> manyParts;
    // One part over the limit, by the same inclusive count. The names differ (p0, p1, ...), so the
    // number of parts is the only thing out of the ordinary.
    for (int i = 0; i <= ImportRead::kMaxZipEntries; ++i)
        manyParts.push_back({ "p" + std::to_string(i), "x" });
    // Compresses to little; unpacks past the cap of one part.
    const QByteArray bomb = kHeaderRow + QByteArray(int(ImportRead::kMaxEntryBytes) + 1, ' ');

    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        { "GBK text", "date,type,amount,remark\n2024-01-01,0,1,\xB2\xE2\xCA\xD4\n", QStringLiteral("UTF-8") },
        { "UTF-16", QByteArray("\xFF\xFE", 2) + QByteArray("d\0a\0t\0e\0", 8), QStringLiteral("UTF-16") },
        { "old binary workbook", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(64, '\0'),
            QStringLiteral("xls") },
        { "no header", "2024-01-01,0,1\n", QStringLiteral("标题行") },
        { "header only", "时间,类型,金额\n", QStringLiteral("没有账单") },
        { "empty", "", QStringLiteral("没有账单") },
        { "a formula for an amount", "时间,类型,金额\n2024-01-01,支出,=1+2\n", QStringLiteral("第2行") },
        { "a date that is none", "时间,类型,金额\n2024-02-30,支出,1\n", QStringLiteral("第2行") },
        { "a type not taken", "时间,类型,金额\n2024-01-01,借出,1\n", QStringLiteral("借出") },
        { "an open quote", "时间,类型,金额,备注\n2024-01-01,支出,1,\"lunch\n", QStringLiteral("引号") },
        { "too many rows", manyRows, QStringLiteral("最多") },
        { "a cell too long", "时间,类型,金额,备注\n2024-01-01,支出,1," + QByteArray(5000, 'x') + "\n",
            QStringLiteral("最多") },
        { "a zip that is not one", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'z'),
            QStringLiteral("xlsx") },
        { "a formula cell",
            workbookOf(kHeaderRow
                + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>2024-01-01</t></is></c>"
                  "<c r=\"B2\" t=\"inlineStr\"><is><t>支出</t></is></c><c "
                  "r=\"C2\"><f>1+2</f><v>3</v></c></row>"),
            QStringLiteral("公式") },
        { "a path out of the archive", workbookOf(kHeaderRow, { { "../evil.xml", "x" } }),
            QStringLiteral("路径") },
        { "a rooted path", workbookOf(kHeaderRow, { { "/etc/evil", "x" } }), QStringLiteral("路径") },
        { "too many parts", zipOf(manyParts), QStringLiteral("太多") },
        { "a zip bomb", zipOf({ { "xl/worksheets/sheet1.xml", bomb } }), QStringLiteral("过大") },
        { "entity declarations",
            workbookOf(kHeaderRow,
                { { "xl/sharedStrings.xml",
                    "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                    "\"&a;&a;&a;\">]>"
                    "<sst><si><t>&b;</t></si></sst>" } }),
            QStringLiteral("xlsx") },
        { "a shared string that is not there",
            workbookOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"), QStringLiteral("xlsx") },
    };
    // EXPECT rather than ASSERT lets the remaining cases run after one fails, and the name in the
    // message tells which one it was.
    for (const auto &c : cases) {
        const QString error = importError(c.bytes);
        EXPECT_TRUE(error.contains(c.reason)) << c.name << ": " << error.toStdString();
    }
}

// A file headed with the words the import page names, in each of its
// languages, is read whole: every column and every type it lists.
TEST(ImportRead, TheColumnsAndTypesThePageNamesAreRead)
{
    for (const ImportColumnWords &w : importColumnWords()) {
        SCOPED_TRACE(std::string(w.language) + "_" + w.country);
        // The titles must come in the order of the values below: time, type, amount, category,
        // subcategory, account, target account, remark, tags. A new or moved column in the word
        // list needs the same change in the row text.
        QByteArray csv = w.columns.join(QLatin1Char(',')).toUtf8() + "\n";
        for (const QString &type : w.types)
            csv += "2024-03-05 14:07," + type.toUtf8() + ",12.30,Food,Lunch,Wallet,Bank,note,a#b\n";
        const auto table = ImportRead::readCsv(csv);
        ASSERT_TRUE(table) << table.error.toStdString();
        const auto bills = ImportRead::billsOf(*table.value);
        ASSERT_TRUE(bills) << bills.error.toStdString();
        // A fatal check, because the loop below indexes four entries. It also fixes that each
        // language lists exactly four type words.
        ASSERT_EQ(bills.value->size(), 4u);
        for (int type = 0; type < 4; ++type) {
            const ImportRead::ImportedBill &b = (*bills.value)[size_t(type)];
            // The position of a word in the type list is its stored number, so the first word must
            // read as 0 and the last as 3. Reordering the list for one language would fail here.
            EXPECT_EQ(b.type, type);
            // The file gives only hours and minutes, so the seconds are expected to be 0.
            EXPECT_EQ(b.time, localSeconds(2024, 3, 5, 14, 7, 0));
            EXPECT_DOUBLE_EQ(b.money, 12.3);
            EXPECT_EQ(b.category, QStringLiteral("Food"));
            EXPECT_EQ(b.subcategory, QStringLiteral("Lunch"));
            EXPECT_EQ(b.account, QStringLiteral("Wallet"));
            EXPECT_EQ(b.targetAccount, QStringLiteral("Bank"));
            EXPECT_EQ(b.remark, QStringLiteral("note"));
            // One tag cell holds several tags parted by "#", so "a#b" becomes the two tags a and
            // b.
            EXPECT_EQ(b.tags, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        }
    }
}

// What is read, from CSV and from a workbook, whichever way the header runs.
TEST(ImportRead, ColumnsAreFoundByTheirTitlesInAnyOrder)
{
    // Several CSV rules meet in this text: a byte order mark before the first title, mixed Chinese
    // and English titles in mixed case, CRLF line ends, doubled quotes, a comma and a line break
    // inside quotes, and a blank line that must not count as a bill.
    const QByteArray csv
        = "\xEF\xBB\xBF"
          "Remark,AMOUNT,account,类型,date,分类,二级分类,账户2\r\n"
          "\"lunch, with \"\"tea\"\"\",\"1,234.50\",Wallet,支出,2024-03-01 12:00,餐饮,午餐,\r\n"
          "\r\n"
          "\"two\nlines\",0.1,Bank,转账,2024/3/2,,,Cash\r\n";
    const auto bills = ImportRead::billsOf(*ImportRead::readCsv(csv).value);
    ASSERT_TRUE(bills) << bills.error.toStdString();
    ASSERT_EQ(bills.value->size(), 2u);
    const ImportRead::ImportedBill &a = (*bills.value)[0];
    EXPECT_EQ(a.remark, QStringLiteral("lunch, with \"tea\""));
    // The quoted "1,234.50" loses its thousands comma and becomes 1234.5. Splitting at that comma
    // would have shifted the later columns.
    EXPECT_DOUBLE_EQ(a.money, 1234.5);
    EXPECT_EQ(a.account, QStringLiteral("Wallet"));
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.time, localSeconds(2024, 3, 1, 12, 0, 0));
    EXPECT_EQ(a.category, QStringLiteral("餐饮"));
    EXPECT_EQ(a.subcategory, QStringLiteral("午餐"));
    const ImportRead::ImportedBill &b = (*bills.value)[1];
    EXPECT_EQ(b.remark, QStringLiteral("two\nlines"));
    EXPECT_EQ(b.type, 2);
    // A date with no time of day, here 2024/3/2 with slashes and no leading zeros, means local
    // midnight.
    EXPECT_EQ(b.time, localSeconds(2024, 3, 2, 0, 0, 0));
    EXPECT_EQ(b.targetAccount, QStringLiteral("Cash"));

    // Shared strings with rich runs, a cell left out, a date as a day number.
    const QByteArray book
        = workbookOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                     "<c r=\"D1\" t=\"s\"><v>2</v></c></row>"
                     "<row r=\"3\"><c r=\"A3\"><v>45352.5</v></c><c r=\"B3\" t=\"s\"><v>3</v></c>"
                     "<c r=\"D3\"><v>88.8</v></c></row>",
            { { "xl/sharedStrings.xml",
                "<?xml version=\"1.0\"?><sst><si><t>时间</t></si><si><r><t>类</t></r><r><t>型</t></r></si>"
                "<si><t>金额</t></si><si><t>Income</t><rPh><t>x</t></rPh></si></sst>" } });
    // Column C is missing from the sheet, so the amount must be found by its cell reference D and
    // not by counting cells. Shared string 1 is 类 and 型 in two runs, which join to the title 类型.
    // String 3 has a phonetic part, "x", which must be left out for "Income" to be recognised as
    // type 1.
    const auto fromBook = ImportRead::billsOf(*ImportRead::readFile(book).value);
    ASSERT_TRUE(fromBook) << fromBook.error.toStdString();
    ASSERT_EQ(fromBook.value->size(), 1u);
    EXPECT_EQ((*fromBook.value)[0].type, 1);
    EXPECT_DOUBLE_EQ((*fromBook.value)[0].money, 88.8);
    // Day number 45352 is 1 March 2024 in the workbook's date count, and the fraction .5 is half a
    // day, so the result is noon.
    EXPECT_EQ((*fromBook.value)[0].time, localSeconds(2024, 3, 1, 12, 0, 0));
}

// Each test gets its own server and two users, ann and bob, and runs once per backend. The helpers
// cover the steps of an import separately, so a test can stop between them; imported() chains them
// for tests that only need a kept pack.
class ImportsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp before anything is created, and the test body does not run,
        // so the null pointers are not touched.
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        fixture = std::make_unique<ServerFixture>(GetParam());
        ASSERT_TRUE(fixture->start());
        ann = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("u-ann")));
        bob = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("u-bob")));
    }

    // Uploads the bytes as the import page does; gives the key.
    QString upload(const ShelfUser &u, const QByteArray &bytes)
    {
        // The upload needs a token fetched as the same user. It travels as a form field beside the
        // key and the bytes, not as part of a logged-in request.
        const QString token = fromStd(
            u.data(QStringLiteral("common/uploadtoken"), { { "dt", "3" } }).value("v", std::string()));
        // Each upload in a test gets a new key (f1, f2, ...), even for the same bytes. That lets a
        // test send a file twice without overwriting the first one.
        const QString key = QStringLiteral("importfile/f%1").arg(++uploads);
        httplib::Client http(fixture->server().baseUrl().toStdString());
        const httplib::MultipartFormDataItems items {
            { "token", token.toStdString(), "", "" },
            { "key", key.toStdString(), "", "" },
            { "file", bytes.toStdString(), "f", "application/octet-stream" },
        };
        const auto res = http.Post("/", items);
        // A status of 0 in the message means that no response came back at all.
        EXPECT_TRUE(res && res->status == 200) << (res ? res->status : 0);
        return key;
    }
    // Asks the server to parse an uploaded file and preview it as a pack. Book -1 is the default
    // used for the user's own bills. The extra fields are appended after the standard ones.
    TestClient::Answer submit(const ShelfUser &u, const QString &key, int platform = 2, qint64 book = -1,
        TestClient::Fields more = {})
    {
        TestClient::Fields f { { "bookid", QString::number(book) }, { "v", key },
            { "pt", QString::number(platform) }, { "filename", QStringLiteral("账单.csv") } };
        f << more;
        return u.post(QStringLiteral("import/submitfile"), f);
    }
    // Uploads, submits and keeps the file; gives the pack.
    Json imported(const ShelfUser &u, const QByteArray &bytes, int platform = 2, qint64 book = -1)
    {
        const auto a = submit(u, upload(u, bytes), platform, book);
        EXPECT_EQ(a.ec(), 200) << a.envelope.dump();
        // After a refusal the pack is an empty object, so its id reads as 0 and the confirm below
        // fails as an ordinary expectation.
        const Json pack = a.ec() == 200 ? a.data()["pack"] : Json::object();
        EXPECT_EQ(confirm(u, pack.value("id", qint64(0)), "true").ec(), 200);
        return pack;
    }
    // Settles a previewed pack: "true" stores its bills and "false" drops it. Either answer uses
    // the pack up, so a later confirm of the same id gets 404.
    static TestClient::Answer confirm(const ShelfUser &u, qint64 pack, const char *v)
    {
        return u.post(
            QStringLiteral("import/confirmresult"), { { "v", v }, { "did", QString::number(pack) } });
    }
    // Picks out of a pull the bills that carry the given pack id. A bill without one reads as 0,
    // so passing 0 would match the bills that belong to no pack.
    static std::vector<Json> billsOfPack(const ShelfUser::Pulled &p, qint64 pack)
    {
        std::vector<Json> out;
        for (const auto &[id, b] : p.changes)
            if (b.value("packid", qint64(0)) == pack)
                out.push_back(b);
        return out;
    }
    // Submits an account with id -1 and returns the id the server gave it, or 0 if the reply holds
    // none. The name matters most to the tests, since import rows refer to accounts by name.
    qint64 account(const ShelfUser &u, const char *name, double money)
    {
        const Json a { { "id", -1 }, { "name", name }, { "icon", "asset_cash" }, { "money", money },
            { "incount", 1 }, { "type", 1 }, { "stype", 11 } };
        return u.data(QStringLiteral("asset/submit"), { { "v", dumpJsonText(a) } })["asset"].value(
            "id", qint64(0));
    }
    // Indexes the user's accounts by name. Two accounts with the same name would collapse into the
    // later one, so the tests keep names distinct.
    static std::map<QString, Json> accountsByName(const ShelfUser &u)
    {
        std::map<QString, Json> out;
        const Json list = u.data(QStringLiteral("asset/list"), { { "status", "-1" } })["list"];
        for (const Json &a : list)
            out[fromStd(a.value("name", std::string()))] = a;
        return out;
    }

    // Three bills with three date forms and both Chinese and English type words. Two are spending,
    // one is income, and the amounts add up to 12.50 + 7.30 + 3000.00 = 3019.80. Several tests
    // count on these numbers and on the names Wallet and Card.
    static constexpr const char *kCsv = "\xEF\xBB\xBF"
                                        "备注,金额,account,类型,date,分类\r\n"
                                        "\"lunch, with tea\",12.50,Wallet,支出,2024-03-01 12:00,午饭\r\n"
                                        "coffee,7.3,Card,expense,2024/03/02,午饭\r\n"
                                        "salary,\"3,000.00\",Wallet,收入,2024-03-05 18:00:00,薪水\r\n";

    // Declared before the users, so it is destroyed after them; they are made from this server.
    std::unique_ptr<ServerFixture> fixture;
    std::unique_ptr<ShelfUser> ann, bob;
    int uploads = 0;
};

TEST_P(ImportsTest, ACsvIsPreviewedKeptAndPulledAsThePacksBills)
{
    // Wallet exists before the import and Card does not, so the preview must name Card alone as a
    // new account.
    const qint64 wallet = account(*ann, "Wallet", 100);
    const QString key = upload(*ann, kCsv);
    const auto parsed = submit(*ann, key);
    ASSERT_EQ(parsed.ec(), 200) << parsed.envelope.dump();
    const Json pack = parsed.data()["pack"];
    const qint64 packId = pack.value("id", qint64(0));
    EXPECT_EQ(pack["count"], 3);
    EXPECT_EQ(pack["spend_count"], 2);
    EXPECT_EQ(pack["income_count"], 1);
    EXPECT_EQ(pack["new_accounts"], Json::array({ "Card" }));
    // Two rows use 午饭, but a new category is listed once.
    EXPECT_EQ(pack["new_spend_cates"], Json::array({ "午饭" }));
    EXPECT_EQ(pack["new_income_cates"], Json::array({ "薪水" }));
    EXPECT_EQ(pack["info"]["name"], "账单.csv");
    ASSERT_EQ(pack["billlist"].size(), 3u);
    EXPECT_EQ(pack["billlist"][0]["remark"], "lunch, with tea");
    EXPECT_EQ(pack["billlist"][0]["catename"], "午饭");
    EXPECT_TRUE(ann->pullAll().changes.empty()) << "nothing is stored before the pack is kept";

    // Another user reaches neither the file nor the pack.
    EXPECT_EQ(submit(*bob, key).ec(), 404);
    EXPECT_EQ(confirm(*bob, packId, "true").ec(), 404);

    // Bob's refused attempt above must not use the pack up: ann can still keep it afterwards.
    const auto kept = confirm(*ann, packId, "true");
    ASSERT_EQ(kept.ec(), 200) << kept.envelope.dump();
    // The server picks the ids of the new categories, so they are collected by name here and
    // compared with the pulled bills further down.
    std::map<QString, qint64> cates;
    for (const Json &c : kept.data()["cates"])
        cates[fromStd(c["name"].get<std::string>())] = c["id"].get<qint64>();
    ASSERT_EQ(cates.size(), 2u);
    EXPECT_EQ(confirm(*ann, packId, "true").ec(), 404) << "a pack is kept once";

    const auto accounts = accountsByName(*ann);
    ASSERT_TRUE(accounts.count(QStringLiteral("Card")));
    // The account made by the import starts at 0. The fallback of -1 makes a missing balance fail
    // instead of passing as zero.
    EXPECT_DOUBLE_EQ(accounts.at(QStringLiteral("Card")).value("money", -1.0), 0);
    EXPECT_DOUBLE_EQ(accounts.at(QStringLiteral("Wallet")).value("money", -1.0), 100) << "balances stay";
    const qint64 card = accounts.at(QStringLiteral("Card")).value("id", qint64(0));

    const std::vector<Json> bills = billsOfPack(ann->pullAll(), packId);
    ASSERT_EQ(bills.size(), 3u);
    // Bills are looked up by remark, so the test does not depend on the order in which they are
    // pulled.
    std::map<QString, Json> byRemark;
    std::vector<double> amounts;
    for (const Json &b : bills) {
        byRemark[fromStd(b["remark"].get<std::string>())] = b;
        amounts.push_back(b["money"].get<double>());
    }
    const Json &lunch = byRemark[QStringLiteral("lunch, with tea")];
    EXPECT_EQ(lunch["time"], localSeconds(2024, 3, 1, 12, 0, 0));
    EXPECT_EQ(lunch["type"], 0);
    EXPECT_EQ(lunch["cateid"], cates[QStringLiteral("午饭")]);
    EXPECT_EQ(lunch["assetid"], wallet);
    EXPECT_EQ(lunch["bookid"], -1);
    EXPECT_EQ(byRemark[QStringLiteral("coffee")]["assetid"], card);
    EXPECT_EQ(byRemark[QStringLiteral("salary")]["cateid"], cates[QStringLiteral("薪水")]);
    // Added with Decimal because plain double addition can drift, and the expected total is
    // 3019.8.
    EXPECT_DOUBLE_EQ(Decimal::addM(amounts), 3019.8);

    const Json listed = ann->data(QStringLiteral("import/packs"))["list"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], packId);
    EXPECT_EQ(listed[0]["count"], 3);
    // The list of packs gives only summaries; the bills themselves are shown in the preview and
    // come with a pull.
    EXPECT_FALSE(listed[0].contains("billlist"));
    EXPECT_TRUE(bob->data(QStringLiteral("import/packs"))["list"].empty());

    // The same file again is a repeat; the user's word is the pack's record.
    EXPECT_EQ(submit(*ann, upload(*ann, kCsv)).innerCode(), 8001);
}

TEST_P(ImportsTest, DeletingAPackDeletesItsBillsOnTheNextPullAndADiscardedPackStoresNothing)
{
    // Discards a pack first and imports the same bytes afterwards. The second import only works
    // because a discarded pack does not count as an earlier import of the file.
    const auto discarded = submit(*ann, upload(*ann, kCsv));
    ASSERT_EQ(discarded.ec(), 200);
    const qint64 gone = discarded.data()["pack"].value("id", qint64(0));
    ASSERT_EQ(confirm(*ann, gone, "false").ec(), 200);
    EXPECT_EQ(confirm(*ann, gone, "true").ec(), 404);
    EXPECT_TRUE(ann->pullAll().changes.empty());
    EXPECT_TRUE(ann->data(QStringLiteral("import/packs"))["list"].empty());

    const qint64 packId = imported(*ann, kCsv).value("id", qint64(0));
    // A bill of ann's outside the pack, there to show that deleting the pack leaves it alone.
    ann->push({ shelfBill(5001, -1, 1700000000, QStringLiteral("mine")) });
    const ShelfUser::Pulled before = ann->pullAll();
    const std::vector<Json> bills = billsOfPack(before, packId);
    ASSERT_EQ(bills.size(), 3u);

    EXPECT_EQ(
        bob->post(QStringLiteral("import/deletepack"), { { "did", QString::number(packId) } }).ec(), 404);
    ASSERT_EQ(
        ann->post(QStringLiteral("import/deletepack"), { { "did", QString::number(packId) } }).ec(), 200);
    // Pulls from where the earlier pull ended, so only later changes come back: three deletions,
    // and no changed bills.
    const ShelfUser::Pulled after = ann->pullAll(before.lastTimes);
    std::set<qint64> expected;
    for (const Json &b : bills)
        expected.insert(b["id"].get<qint64>());
    EXPECT_EQ(idsOf(after.deletes), expected) << "exactly the pack's bills go";
    EXPECT_TRUE(after.changes.empty());
    EXPECT_TRUE(ann->data(QStringLiteral("import/packs"))["list"].empty());
    // The pack is gone after the first deletion, so a second one finds nothing.
    EXPECT_EQ(
        ann->post(QStringLiteral("import/deletepack"), { { "did", QString::number(packId) } }).ec(), 404);
    // Its file may be imported again.
    EXPECT_EQ(submit(*ann, upload(*ann, kCsv)).ec(), 200);
}

TEST_P(ImportsTest, AFileGoesIntoTheChosenBookForItsMembersOrIsRefusedWithoutStoringAnything)
{
    const qint64 book = bob->createBook(QStringLiteral("家"));
    EXPECT_EQ(submit(*ann, upload(*ann, kCsv), 2, book).ec(), 404) << "not ann's book";
    // Membership alone turns the 404 above into an accepted import. The refused try leaves no
    // record either, or the same file would now be turned away as a repeat.
    ann->join(bob->inviteCode(book));
    const qint64 packId = imported(*ann, kCsv, 2, book).value("id", qint64(0));
    const std::vector<Json> shared = billsOfPack(bob->pullAll(), packId);
    ASSERT_EQ(shared.size(), 3u) << "a member pulls them";
    EXPECT_EQ(shared[0]["bookid"], book);

    // Refusals: a source this server does not read, a file it cannot, an
    // account that is not the user's.
    const QString bad = upload(*ann, "时间,类型,金额\n2024-01-01,借出,1\n");
    const auto source = submit(*ann, upload(*ann, "date,type,amount\n2024-01-01,0,1\n"), 66);
    // An unknown source and an unreadable file share the code 8002. What tells the second apart is
    // the refused word 借出 in its message.
    EXPECT_EQ(source.innerCode(), 8002);
    const auto unreadable = submit(*ann, bad);
    EXPECT_EQ(unreadable.innerCode(), 8002);
    EXPECT_TRUE(unreadable.envelope.dump().find("借出") != std::string::npos) << unreadable.envelope.dump();
    // The file is the same unreadable one, yet the answer is 404 and not 8002: the foreign account
    // decides the outcome before the file's contents do.
    EXPECT_EQ(
        submit(*ann, bad, 2, -1, { { "assetid", QString::number(account(*bob, "Bob's", 1)) } }).ec(), 404);
    EXPECT_EQ(ann->data(QStringLiteral("import/packs"))["list"].size(), 1u);
    EXPECT_EQ(billsOfPack(ann->pullAll(), packId).size(), 3u);
    EXPECT_EQ(ann->pullAll().changes.size(), 3u) << "nothing else was stored";
}

// Bills written by the app's own exporter come back, imported by another
// user, as the same bills with the same totals to the cent.
TEST_P(ImportsTest, AWorkbookOfTheAppsExportImportsAsTheSameBills)
{
    // The ids here belong to the exported data only. Bob's import gets ids of its own, which is
    // why the comparison below goes by names.
    const Json food { { "id", 11 }, { "name", "餐饮" }, { "type", 0 }, { "parentid", -1 } };
    const Json lunch { { "id", 12 }, { "name", "午餐" }, { "type", 0 }, { "parentid", 11 } };
    const Json pay { { "id", 13 }, { "name", "工资" }, { "type", 1 }, { "parentid", -1 } };
    auto bill = [](qint64 id, int type, double money, qint64 time, const char *remark) {
        return Json { { "id", id }, { "userid", "u-ann" }, { "bookid", -1 }, { "type", type },
            { "money", money }, { "status", 1 }, { "time", time }, { "remark", remark } };
    };
    Json bills = Json::array();
    // The remark holds a comma, quotes and a line break, which must all survive the trip through
    // the workbook.
    Json b = bill(1, 0, 12.34, localSeconds(2024, 3, 1, 12, 5, 9), "lunch, \"good\"\nand long");
    b["category"] = lunch;
    b["parentcategory"] = food;
    b["assetid"] = 7;
    b["fromact"] = "现金";
    bills.push_back(b);
    b = bill(2, 1, 8888.88, localSeconds(2024, 3, 5, 9, 0, 0), "salary");
    b["category"] = pay;
    b["assetid"] = 8;
    b["fromact"] = "银行卡";
    bills.push_back(b);
    // The transfer has no category and an empty remark, and uses two accounts instead of one.
    b = bill(3, 2, 500, localSeconds(2024, 3, 6, 23, 59, 59), "");
    b["fromid"] = 8;
    b["targetid"] = 7;
    b["fromact"] = "银行卡";
    b["targetact"] = "现金";
    bills.push_back(b);
    for (int i = 0; i < 30; ++i) {
        // Products such as 0.1 * 3 are not exact in binary, so these amounts show whether cents
        // survive. The remainder keeps the day between 1 and 28: i = 28 falls on 1 April again, at
        // a different minute.
        b = bill(100 + i, 0, 0.1 * (i + 1), localSeconds(2024, 4, 1 + i % 28, 8, i, 0), "snack");
        b["category"] = food;
        bills.push_back(b);
    }

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("bills.json"));
    const QString out = dir.filePath(QStringLiteral("Dovane_export.xlsx"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dumpJson(bills));
    // Closing flushes the JSON to disk, which must happen before the other process opens it.
    f.close();
    QProcess probe;
    probe.start(QStringLiteral(DOVANE_EXPORT_PROBE), { in, out });
    ASSERT_TRUE(probe.waitForFinished(120000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    QFile workbook(out);
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));

    // Source 1 is given for the exported workbook, where the CSV tests use 2.
    const Json pack = imported(*bob, workbook.readAll(), 1);
    EXPECT_EQ(pack["count"], int(bills.size()));
    EXPECT_EQ(pack["transfer_count"], 1);
    const std::vector<Json> got = billsOfPack(bob->pullAll(), pack.value("id", qint64(0)));
    ASSERT_EQ(got.size(), bills.size());

    // Compared as what a person reads: time, type, amount, remark, category
    // path and accounts by name.
    std::map<qint64, QString> cateNames;
    // Top categories map to their own name and nested ones to a path such as 餐饮/午餐, the same form
    // that is built for the sent bills below.
    const Json roots = bob->data(QStringLiteral("category/listv2"))["list"];
    for (const Json &c : roots) {
        cateNames[c["id"].get<qint64>()] = fromStd(c["name"].get<std::string>());
        for (const Json &s : c.value("sublist", Json::array()))
            cateNames[s["id"].get<qint64>()] = fromStd(c["name"].get<std::string>()) + QLatin1Char('/')
                + fromStd(s["name"].get<std::string>());
    }
    std::map<qint64, QString> accountNames;
    for (const auto &[name, a] : accountsByName(*bob))
        accountNames[a["id"].get<qint64>()] = name;
    auto key = [](qint64 time, int type, double money, const std::string &remark, const QString &cate,
                   const QString &from, const QString &to) {
        // The five texts go into one arg() call, which fills their places in a single pass.
        // Chained calls would treat a "%1" inside a remark as another place to fill.
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
            .arg(time)
            .arg(type)
            .arg(toFixedText(money, 2), fromStd(remark), cate, from, to)
            .toStdString();
    };
    // Multisets ignore order but keep count, so a bill that is lost or stored twice makes the two
    // sides differ.
    std::multiset<std::string> sent, came;
    std::map<int, std::vector<double>> sentTotals, cameTotals;
    for (const Json &s : bills) {
        QString cate;
        if (s.contains("category"))
            cate = s.contains("parentcategory") ? fromStd(s["parentcategory"]["name"].get<std::string>())
                    + QLatin1Char('/') + fromStd(s["category"]["name"].get<std::string>())
                                                : fromStd(s["category"]["name"].get<std::string>());
        const int type = s["type"].get<int>();
        const QString from = fromStd(s.value("fromact", std::string()));
        sent.insert(key(s["time"].get<qint64>(), type, s["money"].get<double>(),
            s["remark"].get<std::string>(), cate.isEmpty() && type < 2 ? QStringLiteral("其它") : cate, from,
            fromStd(s.value("targetact", std::string()))));
        sentTotals[type].push_back(s["money"].get<double>());
    }
    for (const Json &g : got) {
        const int type = g["type"].get<int>();
        // A transfer keeps its source account in fromid, other bills in assetid. An id absent from
        // the name maps gives an empty name, which matches the sent side for snacks without an
        // account and for the transfer's category.
        const qint64 from = type == 2 ? g["fromid"].get<qint64>() : g["assetid"].get<qint64>();
        came.insert(key(g["time"].get<qint64>(), type, g["money"].get<double>(),
            g["remark"].get<std::string>(), cateNames[g["cateid"].get<qint64>()], accountNames[from],
            type == 2 ? accountNames[g["targetid"].get<qint64>()] : QString()));
        cameTotals[type].push_back(g["money"].get<double>());
    }
    EXPECT_EQ(came, sent);
    // Totals are compared per type as text with two decimals. Spending, for example, is 12.34 plus
    // snacks of 0.1 * 465 = 46.50, so 58.84.
    for (const auto &[type, amounts] : sentTotals)
        EXPECT_EQ(toFixedText(Decimal::addM(cameTotals[type]), 2), toFixedText(Decimal::addM(amounts), 2))
            << type;
}

// Runs every ImportsTest case once per backend and puts the backend's name in the test name. The
// ImportRead tests need no server and run once.
INSTANTIATE_TEST_SUITE_P(Backends, ImportsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const ::testing::TestParamInfo<Backend> &i) { return std::string(backendName(i.param)); });

} // namespace
