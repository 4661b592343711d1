/*
 * Follows an export from the user's choices to the written workbook. billTest turns the choices
 * into a predicate on single bills, the reader pages through the matching bills of the chosen
 * books in time order, and the runner counts the bills and writes them to a file that is read back
 * here. The filter and file name tests need no database; the others store bills first and run as
 * the session user "me". The last test covers saves that fail, which must give a reason and leave
 * an earlier file as it was.
 */
#include "core/export/export_run.h"

#include "../core/database/db_test_env.h"
#include "../core/l10n/text_state_guard.h"
#include "common/records/record_services.h"
#include "core/l10n/app_locale.h"
#include "core/session/session_context.h"
#include "core/startup/service_wiring.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "generated/l10n/s_base.h"
#include "support/bill_rows.h"
#include "support/session_reset.h"
#include "support/xlsx_reader.h"

#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr qint64 kT = 1709626150;

// The name is optional because a book may be chosen without one; passing {} tests the names used
// in its place.
Book book(qint64 id, std::optional<QString> name)
{
    Book b(id, QStringLiteral("me"));
    b.name = std::move(name);
    return b;
}

// A parent of -1 makes a root category.
Category category(qint64 id, qint64 parent = -1)
{
    Category c(0);
    c.id = id;
    c.parentId = parent;
    return c;
}

Currency currency(const char *symbol)
{
    Currency c;
    c.symbol = QString::fromLatin1(symbol);
    c.name = c.symbol;
    return c;
}

// Sets just the source symbol, since that is what the currency filter compares.
CurrencyExtra entered(const char *symbol)
{
    CurrencyExtra e;
    e.srcSymbol = QString::fromLatin1(symbol);
    return e;
}

Tag tag(const char *id)
{
    Tag t;
    t.id = QString::fromLatin1(id);
    t.name = t.id;
    return t;
}

TEST(ExportBillTest, EachFilterKeepsOnlyItsBills)
{
    struct Case {
        const char *name;
        // Sets the filter under test. The filters left unset let the bill pass, so the result
        // depends on this one.
        std::function<void(ExportChoices &)> choose;
        // Changes a plain expense that has no account, category, tags or currency extra.
        std::function<void(Bill &)> bill;
        // While this is false, the currency filter has no effect.
        bool multiCurrency;
        bool kept;
    };
    // Creates the extra if the bill has none and returns a reference into the bill, so the case
    // below can set its tags directly.
    const auto extra = [](Bill &b) -> BillExtra & {
        if (!b.extra)
            b.extra = BillExtra();
        return *b.extra;
    };
    const std::vector<Case> cases {
        { "no filter", [](ExportChoices &) {}, [](Bill &) {}, false, true },
        { "all types",
            [](ExportChoices &c) {
                // The entry -1 stands for all types, so even a DebtLend bill passes.
                c.typesFilter = TypesFilter();
                c.typesFilter->add(-1);
            },
            [](Bill &b) { b.type = Bill::DebtLend; }, false, true },
        { "listed types leave out the rest",
            [](ExportChoices &c) {
                c.typesFilter = TypesFilter();
                c.typesFilter->add(Bill::Spend);
            },
            [](Bill &b) { b.type = Bill::Income; }, false, false },
        { "transfer into a chosen account",
            [](ExportChoices &c) {
                c.assetsFilter = AssetsFilter();
                Asset a;
                a.assetId = 9;
                c.assetsFilter->add(a);
            },
            [](Bill &b) {
                // The account may stand on either side of a transfer: 9 is the target here, and
                // that the source is 3 does not matter.
                b.type = Bill::Transfer;
                b.fromid = 3;
                b.targetid = 9;
            },
            false, true },
        { "bill of another account",
            [](ExportChoices &c) {
                c.assetsFilter = AssetsFilter();
                Asset a;
                a.assetId = 9;
                c.assetsFilter->add(a);
            },
            [](Bill &b) { b.assetid = 3; }, false, false },
        { "one matching tag",
            [](ExportChoices &c) {
                c.tagsFilter = TagsFilter(false, { tag("t1"), tag("t2") });
            },
            [extra](Bill &b) {
                // One shared tag is enough: t2 is in the filter, while t9 is not and the filter's
                // t1 is missing from the bill.
                extra(b).tagIDs = QStringList { QStringLiteral("t2"), QStringLiteral("t9") };
            },
            false, true },
        { "no tags never matches a tag filter",
            [](ExportChoices &c) { c.tagsFilter = TagsFilter(false, { tag("t1") }); }, [](Bill &) {}, false,
            false },
        { "an empty tag filter keeps all", [](ExportChoices &c) { c.tagsFilter = TagsFilter(); },
            [](Bill &) {}, false, true },
        { "a chosen root takes its sub-categories",
            [](ExportChoices &c) {
                c.categoryFilter = CategoryFilter();
                c.categoryFilter->add(category(1));
            },
            [](Bill &b) {
                // The bill's own category 11 was not chosen; it passes through its parent,
                // category 1.
                b.cateid = 11;
                b.parentCategory = category(1);
            },
            false, true },
        { "a chosen sub-category does not take its root's bills",
            [](ExportChoices &c) {
                // The rule does not work upwards: choosing 11 says nothing about bills filed
                // directly under root 1.
                c.categoryFilter = CategoryFilter();
                c.categoryFilter->add(category(11, 1));
            },
            [](Bill &b) { b.cateid = 1; }, false, false },
        { "currency filter with multi-currency off",
            [](ExportChoices &c) {
                c.currencyFilter = CurrencyFilter();
                c.currencyFilter->add(currency("USD"));
            },
            [](Bill &) {}, false, true },
        { "base currency bill against USD",
            [](ExportChoices &c) {
                // A bill without a currency extra counts as entered in the base currency, CNY in
                // this test, so a USD filter drops it.
                c.currencyFilter = CurrencyFilter();
                c.currencyFilter->add(currency("USD"));
            },
            [](Bill &) {}, true, false },
        { "bill entered in USD",
            [](ExportChoices &c) {
                c.currencyFilter = CurrencyFilter();
                c.currencyFilter->add(currency("USD"));
            },
            [](Bill &b) { b.setCurrencyExtra(entered("USD")); }, true, true },
        { "base currency chosen",
            [](ExportChoices &c) {
                c.currencyFilter = CurrencyFilter();
                c.currencyFilter->add(currency("CNY"));
            },
            [](Bill &) {}, true, true },
        { "a currency extra without a source matches nothing",
            [](ExportChoices &c) {
                // An extra without a source symbol is not taken for the base currency. The bill
                // matches nothing, not even CNY, which a bill with no extra at all would match.
                c.currencyFilter = CurrencyFilter();
                c.currencyFilter->add(currency("CNY"));
            },
            [](Bill &b) { b.setCurrencyExtra(CurrencyExtra {}); }, true, false },
        { "the all currency lets everything pass",
            [](ExportChoices &c) {
                // The symbol "all" switches the filter off, so JPY passes without being listed.
                c.currencyFilter = CurrencyFilter();
                c.currencyFilter->add(currency("all"));
            },
            [](Bill &b) { b.setCurrencyExtra(entered("JPY")); }, true, true },
    };
    for (const Case &c : cases) {
        // New choices and a new bill for each case, so that no filter or field carries over.
        ExportChoices choices;
        c.choose(choices);
        Bill b;
        b.type = Bill::Spend;
        c.bill(b);
        EXPECT_EQ(export_run::billTest(choices, c.multiCurrency, QStringLiteral("CNY"))(b), c.kept) << c.name;
    }
}

TEST(ExportBillTest, AccountCategoryAndTagFiltersTogetherKeepOnlyBillsPassingAll)
{
    ExportChoices choices;
    choices.assetsFilter = AssetsFilter();
    Asset a;
    a.assetId = 9;
    choices.assetsFilter->add(a);
    choices.categoryFilter = CategoryFilter();
    choices.categoryFilter->add(category(1));
    choices.tagsFilter = TagsFilter(false, { tag("t1") });
    const BillPredicate test = export_run::billTest(choices, false, QStringLiteral("CNY"));
    // Starts from a bill that passes all three filters. Each copy below then breaks one match,
    // first the tag and then the account, so a false result can come from that filter alone.
    Bill all;
    all.assetid = 9;
    all.cateid = 1;
    all.extra = BillExtra();
    all.extra->tagIDs = QStringList { QStringLiteral("t1") };
    EXPECT_TRUE(test(all));
    Bill noTag = all;
    noTag.extra->tagIDs.reset();
    EXPECT_FALSE(test(noTag));
    Bill otherAccount = all;
    otherAccount.assetid = 8;
    EXPECT_FALSE(test(otherAccount));
}

TEST(ExportFileName, BookPartAndLocalTime)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 5, 2));
    // Characters that a file name cannot hold are removed, not replaced, so "A/B:C" becomes "ABC".
    // The parts of the time are padded to two digits: 9:05:02 gives 090502.
    EXPECT_EQ(export_run::suggestedFileName({ book(1, QStringLiteral("A/B:C")) }, at),
        "Dovane_ABC_2024-03-05_090502.xlsx");
    EXPECT_EQ(export_run::suggestedFileName(
                  { book(1, QStringLiteral("Home")) }, QDateTime(QDate(2024, 3, 5), QTime(9, 15, 2))),
        "Dovane_Home_2024-03-05_091502.xlsx");
    // With several books their number stands in place of a name, here "books3".
    EXPECT_EQ(export_run::suggestedFileName({ book(1, {}), book(2, {}), book(3, {}) }, at),
        "Dovane_books3_2024-03-05_090502.xlsx");
    EXPECT_EQ(export_run::filterFileName(QStringLiteral(R"(a\b*c?d"e<f>g|h i)")), "abcdefgh i");
    // The length of 6 is passed because the text would otherwise end at the NUL, right after "a".
    // Control characters go and the letters around them stay.
    EXPECT_EQ(export_run::filterFileName(QString::fromUtf8("a\0b\nc\x7f", 6)), "abc") << "a NUL cuts nothing";
}

// A book name of any length gives a name the file system takes, with room
// for the temporary name beside it, and the extension and time kept.
TEST(ExportFileName, LongBookNamesAreShortenedToFit)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 5, 2));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x90\xB1");
    // The limit counts UTF-8 bytes, not characters. The first name has 300 characters of 3 bytes
    // each, the second 120 emoji of 4 bytes, the third 400 of one byte, so cutting at a fixed
    // number of characters would not suit all three.
    for (const QString &name : { QString(300, QChar(0x8D26)), emoji.repeated(120), QString(400, u'x') }) {
        const QString file = export_run::suggestedFileName({ book(1, name) }, at);
        EXPECT_LE(file.toUtf8().size(), export_run::kMaxFileNameBytes);
        EXPECT_TRUE(file.startsWith(QStringLiteral("Dovane_")));
        EXPECT_TRUE(file.endsWith(QStringLiteral("_2024-03-05_090502.xlsx"))) << file.toStdString();
        // The prefix, time and extension take 30 characters, so a length above 60 means that more
        // than 30 of the book name are left.
        EXPECT_GT(file.size(), 60) << "only what does not fit goes";
        // Each emoji is two UTF-16 units. A cut between them would leave a lone half that does not
        // survive the way to UTF-8 and back.
        EXPECT_EQ(QString::fromUtf8(file.toUtf8()), file) << "no half of a character is left";
    }
}

// Adds English texts and a signed-in user to the database environment. TearDown undoes this in
// reverse order, with the database last.
class ExportReaderTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        _texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        // The same user owns the bills and books made here, and the reader and runner are given
        // this id too.
        useSessionUser(QStringLiteral("me"));
    }
    void TearDown() override
    {
        RecordServices::reset();
        _texts.reset();
        DbTestEnv::TearDown();
    }
    // The amount equals the id, so a cell in the written sheet can be traced back to its bill.
    static Bill at(
        qint64 id, qint64 bookId, qint64 time, int type = Bill::Spend, int status = Bill::StatusSynced)
    {
        return billAt(id, QStringLiteral("me"), bookId, type, double(id), time, status);
    }

private:
    std::unique_ptr<TextStateGuard> _texts;
};

TEST_F(ExportReaderTest, PagesInterleaveBooksInOrderAndCarryBookNames)
{
    // Book 1 is stored under a name other than the one in the choices, while book 2 is not stored
    // at all. This shows which name wins and what is used when there is no stored one.
    Book stored = book(1, QStringLiteral("Stored name"));
    awaitTask(BookDao().insertOrReplace(stored));
    // Three bills must drop out: 6 is deleted, 7 is an income, and 8 lies 100000 seconds back
    // where the range allows 1000. By time that leaves 3 (+10), 4 (+5), 1 and 2 (both 0) and 5
    // (-10), spread over three books.
    std::vector<Bill> bills { at(1, 1, kT), at(2, 2, kT), at(3, 1, kT + 10), at(4, -1, kT + 5),
        at(5, 2, kT - 10), at(6, 1, kT + 20, Bill::Spend, Bill::StatusDeleted),
        at(7, 2, kT + 1, Bill::Income), at(8, 1, kT - 100000) };
    awaitTask(BillDao().saveAll(bills));

    ExportChoices choices;
    choices.books = { book(1, QStringLiteral("Old name")), book(2, QStringLiteral("Chosen")), book(-1, {}) };
    choices.dateFilter.setTimeRangeFilter(
        QDateTime::fromSecsSinceEpoch(kT - 1000), QDateTime::fromSecsSinceEpoch(kT + 1000));
    choices.typesFilter = TypesFilter();
    choices.typesFilter->add(Bill::Spend);
    for (bool desc : { true, false }) {
        choices.sortDesc = desc;
        // A page size of 2 for five bills puts page ends between bills of different books, so the
        // order has to hold from one page to the next.
        ExportBillReader reader(choices, QStringLiteral("me"), 2);
        QList<qint64> ids;
        QHash<qint64, QString> names;
        // An empty page is the sign that the reader is done.
        for (QList<Bill> page = awaitTask(reader.next()); !page.isEmpty(); page = awaitTask(reader.next())) {
            EXPECT_LE(page.size(), 2);
            for (const Bill &b : page) {
                ids << b.id;
                names.insert(b.bookId, b.bookName.value_or(QStringLiteral("<none>")));
            }
        }
        // Same time: the larger id first when newest first.
        const QList<qint64> newestFirst { 3, 4, 2, 1, 5 };
        // Oldest first is the exact reverse, ties included: bill 1 then comes before bill 2.
        QList<qint64> want = newestFirst;
        if (!desc)
            std::reverse(want.begin(), want.end());
        EXPECT_EQ(ids, want) << (desc ? "newest first" : "oldest first");
        // The stored name replaces the one in the choices, the chosen name serves for a book that
        // is not stored, and book -1 without a name reads "Initial Book".
        EXPECT_EQ(names.value(1), "Stored name");
        EXPECT_EQ(names.value(2), "Chosen");
        EXPECT_EQ(names.value(-1), "Initial Book");
    }
}

TEST_F(ExportReaderTest, TheRunCountsThenWritesEveryBillOfTheBooks)
{
    std::vector<Bill> bills;
    // Ids run from 100 to 1333 with rising times. Every hundredth bill has an image, from i = 0 to
    // 1200, which makes the 13 that count() must report.
    for (int i = 0; i < 1234; ++i) {
        Bill b = at(100 + i, 1, kT + i);
        if (i % 100 == 0)
            b.images = QStringList { QStringLiteral("https://img.invalid/x%1.png").arg(i) };
        bills.push_back(b);
    }
    awaitTask(BillDao().saveAll(bills));
    ExportChoices choices;
    choices.books = { book(1, QStringLiteral("Home")) };
    ExportRunner runner(choices, QStringLiteral("me"));
    const Result<ExportCount> count = awaitTask(runner.count());
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(count.value().bills, 1234);
    EXPECT_EQ(count.value().images, 13);
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    QList<int> rows;
    const Result<ExportOutcome> outcome
        = awaitTask(runner.write(file, false, [&rows](const ExportProgress &p) { rows << p.rows; }));
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.value().written);
    EXPECT_EQ(outcome.value().rows, 1234);
    ASSERT_FALSE(rows.isEmpty());
    // The last progress report must reach the full number of rows, or a progress display would
    // stop short of the end.
    EXPECT_EQ(rows.last(), 1234);
    EXPECT_GT(rows.size(), 1) << "rows are written a page at a time";
    XlsxReadBack book(file);
    // One row more than there are bills, for the titles in row 0.
    EXPECT_EQ(book.rowCount, 1235);
    // sortDesc is left at its default, which puts the newest first: the last bill made, 100 + 1233
    // = 1333, is in row 1 and bill 100 in row 1234.
    EXPECT_EQ(book.text(1, 0), "dv1333");
    EXPECT_EQ(book.text(1234, 0), "dv100");
    EXPECT_EQ(book.text(1, 2), "Home");
    EXPECT_EQ(book.cell(1, 6)->value, "1333");
}

// Bills that store only account ids (as synced bills do) name their accounts
// in the written file; a stored name wins and an unknown id stays empty.
TEST_F(ExportReaderTest, AccountColumnsTakeTheNamesOfTheStoredAccounts)
{
    auto account = [](qint64 id, const char *name) {
        Asset a;
        a.assetId = id;
        a.userid = QStringLiteral("me");
        a.name = QString::fromUtf8(name);
        a.icon = QStringLiteral("cash");
        return a;
    };
    awaitTask(AssetDao().saveAll(std::vector<Asset> { account(11, "Cash"), account(12, "Visa") }));
    struct Case {
        qint64 id;
        int type;
        // An id of -1 means that no account is set.
        qint64 assetid, fromid, targetid;
        std::optional<QString> fromact;
        QString column1, column2;
    };
    // Bill 2 has an empty name, which counts as none, so the stored "Visa" is used. Bill 5 keeps
    // its own "Renamed" although account 11 is stored as "Cash". Bill 6 points to account 99,
    // which is not stored, and bill 7 to none. Transfers and credit repayments fill both columns,
    // from fromid and targetid.
    const Case cases[] = {
        { 1, Bill::Spend, 11, -1, -1, std::nullopt, "Cash", "" },
        { 2, Bill::Income, 12, -1, -1, QString(), "Visa", "" },
        { 3, Bill::Transfer, -1, 11, 12, std::nullopt, "Cash", "Visa" },
        { 4, Bill::CreditRepay, -1, 11, 12, std::nullopt, "Cash", "Visa" },
        { 5, Bill::Spend, 11, -1, -1, QStringLiteral("Renamed"), "Renamed", "" },
        { 6, Bill::Spend, 99, -1, -1, std::nullopt, "", "" },
        { 7, Bill::Spend, -1, -1, -1, std::nullopt, "", "" },
    };
    std::vector<Bill> bills;
    for (const Case &c : cases) {
        // The time grows with the id. Together with sortDesc set to false below, this puts the
        // bill of cases[r] in row r + 1.
        Bill b = at(c.id, 1, kT + c.id, c.type);
        b.assetid = c.assetid;
        b.fromid = c.fromid;
        b.targetid = c.targetid;
        b.fromact = c.fromact;
        bills.push_back(b);
    }
    awaitTask(BillDao().saveAll(bills));
    ExportChoices choices;
    choices.books = { book(1, QStringLiteral("Home")) };
    choices.sortDesc = false;
    ExportRunner runner(choices, QStringLiteral("me"));
    const QString file = dir.filePath(QStringLiteral("accounts.xlsx"));
    // Writes without calling count() first and with an empty progress callback; neither is needed
    // for a full file.
    const Result<ExportOutcome> outcome = awaitTask(runner.write(file, false, {}));
    ASSERT_TRUE(outcome.ok());
    XlsxReadBack sheet(file);
    ASSERT_EQ(sheet.rowCount, int(std::size(cases)) + 1);
    EXPECT_EQ(sheet.text(0, 8), "账户1");
    EXPECT_EQ(sheet.text(0, 9), "账户2");
    for (int r = 0; r < int(std::size(cases)); ++r) {
        const Case &c = cases[r];
        SCOPED_TRACE(testing::Message() << "bill " << c.id);
        EXPECT_EQ(sheet.text(r + 1, 0), QStringLiteral("dv%1").arg(c.id));
        EXPECT_EQ(sheet.text(r + 1, 2), "Home");
        // The amount cell holds the bare number, equal to the id because of how at() sets the
        // money.
        EXPECT_EQ(sheet.cell(r + 1, 6)->value, QString::number(c.id));
        EXPECT_EQ(sheet.text(r + 1, 8), c.column1);
        EXPECT_EQ(sheet.text(r + 1, 9), c.column2);
    }
}

// A workbook that cannot take the chosen file's place says what failed and
// why, and the earlier file stays byte for byte: a name the file system
// refuses once the temporary name is added, and a folder without rights
// (only where this user really lacks them; an administrator has them all).
TEST_F(ExportReaderTest, AWorkbookThatCannotBeSavedSaysWhyAndLeavesTheEarlierFile)
{
    awaitTask(BillDao().saveAll(std::vector<Bill> { at(1, 1, kT) }));
    ExportChoices choices;
    choices.books = { book(1, QStringLiteral("Home")) };
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // 250 letters plus ".xlsx" make 255 characters, the longest name that common file systems
    // take. The file itself can be created, but a longer temporary name beside it cannot.
    const struct {
        const char *what;
        QString file;
    } cases[] = {
        { "a name too long", dir.filePath(QString(250, u'a') + QStringLiteral(".xlsx")) },
        { "a folder without rights", QDir(locked).filePath(QStringLiteral("books.xlsx")) },
    };
    const QByteArray earlier("the earlier export");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The earlier file has to be written before the folder loses its write permission, since
        // it could not be created there afterwards.
        QFile existing(c.file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(earlier);
        existing.close();
        if (std::string_view(c.what) == "a folder without rights") {
            // Read and execute stay, so the file in the folder can still be reached, but no new
            // one can be made beside it.
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            QFile probe(QDir(locked).filePath(QStringLiteral("probe")));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                continue; // rights do not bind this user
            }
        }
        ExportRunner runner(choices, QStringLiteral("me"));
        const Result<ExportOutcome> outcome = awaitTask(runner.write(c.file, false, {}));
        // Given back before the first check that can end the test; otherwise a failure would leave
        // a folder whose contents cannot be deleted.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_FALSE(outcome.ok());
        const QString message = outcome.failure().message;
        const QString name = QFileInfo(c.file).fileName();
        // The expected text is built with an empty reason and loses its last three characters, so
        // just the part before the reason is compared. The check after it wants a message longer
        // than the one with an empty reason, which shows that a reason was filled in.
        EXPECT_TRUE(message.startsWith(S::export_failed_save(name, QString()).chopped(3)))
            << message.toStdString();
        EXPECT_GT(message.size(), S::export_failed_save(name, QString()).size())
            << "with the system's reason";
        QFile after(c.file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), earlier);
    }
}

} // namespace
