// A CSV file imported through the client's own import code into
// dovane-server: uploaded to the server's storage, parsed, kept, pulled by
// every device of the user, and deleted again with exactly its bills.
#include "common/records/record_services.h"
#include "core/export/export_run.h"
#include "core/imports/import_presenter.h"
#include "core/imports/import_writes.h"
#include "core/startup/service_wiring.h"
#include "server_flow_fixture.h"

#include <QFile>

namespace {

class ImportServerFlowTest : public ServerFlowFixture {
protected:
    void SetUp() override
    {
        ServerFlowFixture::SetUp();
        // As the app wires it at start: the workbook's texts.
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
    }
    void TearDown() override
    {
        RecordServices::reset();
        ServerFlowFixture::TearDown();
    }

    QString file(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    // The source the user picks in the import page's list, by its name.
    std::optional<qint64> source(ImportPresenter &presenter, const QString &name)
    {
        const Result<QList<ImportPlatform>> list = awaitTask(presenter.platforms());
        EXPECT_TRUE(list.ok());
        if (list.ok())
            for (const ImportPlatform &p : list.value())
                if (p.name && p.name->startsWith(name))
                    return p.id;
        return std::nullopt;
    }

    // The type and amount of each of the current device's standing bills
    // of the pack, by remark.
    std::map<QString, std::pair<int, double>> packHere(qint64 packId)
    {
        std::map<QString, std::pair<int, double>> out;
        for (const auto &[remark, b] : billsHere())
            if (b.packId == packId)
                out[remark] = { b.type, b.money };
        return out;
    }
};

TEST_F(ImportServerFlowTest, AKeptCsvReachesEveryDeviceAndDeletingItTakesExactlyItsBills)
{
    Device &phone = device(QStringLiteral("phone"));
    Device &laptop = device(QStringLiteral("laptop"));
    use(phone);
    ASSERT_TRUE(
        registerHere(QStringLiteral("amy@example.com"), QStringLiteral("pass word"), QStringLiteral("Amy")));
    saveBill(-1, 4.2, QStringLiteral("typed in"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    ImportPresenter presenter;
    ImportChoice choice;
    const std::optional<qint64> csv = source(presenter, QStringLiteral("CSV"));
    ASSERT_TRUE(csv.has_value()) << "the server lists no CSV source";
    choice.platformId = *csv;
    // Columns in an order of their own; a remark with a comma and quotes.
    choice.path = file(QStringLiteral("bills.csv"),
        "amount,remark,date,type,category\n"
        "12.5,lunch,2024-03-01 12:00,支出,餐饮\n"
        "7.05,\"coffee, \"\"large\"\"\",2024-03-02 09:30,支出,餐饮\n"
        "3000,salary,2024-03-05 18:00,收入,工资\n");
    int uploaded = 0;
    const ImportOutcome parsed = awaitTask(presenter.start(choice, [&uploaded] { ++uploaded; }));
    ASSERT_EQ(parsed.kind, ImportOutcome::Kind::Parsed) << parsed.message.toStdString();
    ASSERT_TRUE(parsed.pack.has_value());
    EXPECT_EQ(uploaded, 1);
    const ImportPack pack = *parsed.pack;
    EXPECT_EQ(pack.count, 3);
    EXPECT_EQ(pack.billList.size(), 3);
    EXPECT_TRUE(packHere(pack.id).empty()) << "nothing is kept before the confirmation";

    ASSERT_TRUE(awaitTask(ImportWrites::confirm(pack.id, true)).ok());
    const std::map<QString, std::pair<int, double>> imported {
        { "lunch", { Bill::Spend, 12.5 } },
        { "coffee, \"large\"", { Bill::Spend, 7.05 } },
        { "salary", { Bill::Income, 3000 } },
    };
    // The confirmation's own sync brings them, though one ran just before.
    ASSERT_TRUE(pumpUntil([&] { return packHere(pack.id).size() == imported.size(); }, 20000));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_EQ(packHere(pack.id), imported);
    const Result<QList<ImportPack>> kept = awaitTask(presenter.packs());
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept.value().size(), 1);
    EXPECT_EQ(kept.value().first().id, pack.id);

    // The same file again is refused as imported before.
    EXPECT_EQ(awaitTask(presenter.start(choice, {})).kind, ImportOutcome::Kind::Repeated);

    use(laptop);
    ASSERT_TRUE(signInHere(QStringLiteral("amy@example.com"), QStringLiteral("pass word")));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_EQ(packHere(pack.id), imported);

    // Deleted on the laptop: gone there at once, and from the phone after
    // its sync; the typed-in bill stays on both.
    ASSERT_TRUE(awaitTask(ImportWrites::deletePack(pack.id)).ok());
    EXPECT_TRUE(packHere(pack.id).empty());
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_TRUE(packHere(pack.id).empty());
    EXPECT_TRUE(billsHere().count("typed in"));
    use(phone);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_TRUE(packHere(pack.id).empty());
    EXPECT_EQ(billsHere().size(), 1u);
    EXPECT_TRUE(billsHere().count("typed in"));
}

// Moving house: what one user exports as the app's workbook, another
// imports, with the same bills and the same totals to the cent.
TEST_F(ImportServerFlowTest, ADovaneWorkbookMovesTheBillsToAnotherUserToTheCent)
{
    Device &amyPhone = device(QStringLiteral("amy"));
    Device &bobPhone = device(QStringLiteral("bob"));
    use(amyPhone);
    ASSERT_TRUE(
        registerHere(QStringLiteral("amy@example.com"), QStringLiteral("amy pass"), QStringLiteral("Amy")));
    saveBill(-1, 0.1, QStringLiteral("gum"), 1765000000);
    saveBill(-1, 0.2, QStringLiteral("stamp"), 1765003600);
    saveBill(-1, 1234.56, QStringLiteral("sofa, grey"), 1765007200);
    Bill pay = saveBill(-1, 3000.07, QStringLiteral("pay"), 1765010800);
    pay.type = Bill::Income;
    storeEdit(pay);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const std::map<QString, Bill> amys = billsHere();

    ExportChoices choices;
    Book own;
    own.bookId = -1;
    choices.books = { own };
    ExportRunner runner(choices, userHere());
    const Result<ExportCount> counted = awaitTask(runner.count());
    ASSERT_TRUE(counted.ok());
    EXPECT_EQ(counted.value().bills, 4);
    const QString workbook = dir.filePath(QStringLiteral("Dovane_export.xlsx"));
    const Result<ExportOutcome> written = awaitTask(runner.write(workbook, false, {}));
    ASSERT_TRUE(written.ok() && written.value().written);

    use(bobPhone);
    ASSERT_TRUE(
        registerHere(QStringLiteral("bob@example.com"), QStringLiteral("bob pass"), QStringLiteral("Bob")));
    ImportPresenter presenter;
    ImportChoice choice;
    const std::optional<qint64> dovane = source(presenter, QStringLiteral("Dovane"));
    ASSERT_TRUE(dovane.has_value()) << "the server lists no source for the app's own workbook";
    choice.platformId = *dovane;
    choice.path = workbook;
    const ImportOutcome parsed = awaitTask(presenter.start(choice, {}));
    ASSERT_EQ(parsed.kind, ImportOutcome::Kind::Parsed) << parsed.message.toStdString();
    ASSERT_TRUE(parsed.pack.has_value());
    EXPECT_EQ(parsed.pack->count, 4);
    ASSERT_TRUE(awaitTask(ImportWrites::confirm(parsed.pack->id, true)).ok());
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    const std::map<QString, Bill> bobs = billsHere();
    ASSERT_EQ(bobs.size(), amys.size());
    qint64 amyCents = 0, bobCents = 0;
    for (const auto &[remark, a] : amys) {
        SCOPED_TRACE(remark.toStdString());
        ASSERT_EQ(bobs.count(remark), 1u);
        const Bill &b = bobs.at(remark);
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(qRound64(b.money * 100), qRound64(a.money * 100));
        EXPECT_EQ(b.time / 60, a.time / 60) << "the workbook keeps the minute";
        EXPECT_EQ(b.userid, userHere());
        amyCents += (a.type == Bill::Income ? 1 : -1) * qRound64(a.money * 100);
        bobCents += (b.type == Bill::Income ? 1 : -1) * qRound64(b.money * 100);
    }
    EXPECT_EQ(bobCents, amyCents);
    EXPECT_EQ(bobCents, 300007 - 10 - 20 - 123456);
}

} // namespace
