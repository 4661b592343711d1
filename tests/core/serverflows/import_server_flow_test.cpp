// A CSV file imported through the client's own import code into
// dovane-server: uploaded to the server's storage, parsed, kept, pulled by
// every device of the user, and deleted again with exactly its bills.
#include "core/imports/import_presenter.h"
#include "core/imports/import_writes.h"
#include "server_flow_fixture.h"

#include <QFile>

namespace {

class ImportServerFlowTest : public ServerFlowFixture {
protected:
    QString file(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    // The source the user picks in the import page's list.
    std::optional<qint64> csvSource(ImportPresenter &presenter)
    {
        const Result<QList<ImportPlatform>> list = awaitTask(presenter.platforms());
        EXPECT_TRUE(list.ok());
        if (list.ok())
            for (const ImportPlatform &p : list.value())
                if (p.name && p.name->startsWith(QStringLiteral("CSV")))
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
    const std::optional<qint64> source = csvSource(presenter);
    ASSERT_TRUE(source.has_value()) << "the server lists no CSV source";
    choice.platformId = *source;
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

} // namespace
