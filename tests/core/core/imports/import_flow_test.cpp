#include "common/deploy/deploy_settings.h"
#include "core/core/snyc/sync_fixture.h"
#include "core/eventbus/event_bus.h"
#include "core/imports/import_presenter.h"
#include "core/imports/import_preview_rules.h"
#include "core/imports/import_writes.h"
#include "database/asset_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "peer/import_peer.h"
#include "peer/storage_peer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

qint64 intOf(const Json &row, const char *key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

QString uploadToken()
{
    const QByteArray policy = QByteArray(R"({"scope":"imports","deadline":4102444800})");
    return QStringLiteral("ak1:sig:") + QString::fromLatin1(policy.toBase64(QByteArray::Base64UrlEncoding));
}

// The import against the stand-in server, storage and sync: a file goes up,
// is parsed, kept and pulled, and its pack is deleted again.
class ImportFlowTest : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        // No throttle left over from another test's sync.
        DataSyncerV2::instance().reset();
        ASSERT_TRUE(storageServer.start());
        storage = std::make_unique<StoragePeer>(storageServer, uploadToken());
        imports = std::make_unique<ImportPeer>(*peer, *sync, *storage);
        DeploySettings::overrideForTest(QStringLiteral("qiniu_upload_host"), storageServer.baseUrl());
        peer->addOperation("common/uploadtoken", [](const PeerRequest &, const QString &) {
            return apiOk(Json { { "v", uploadToken().toStdString() } });
        });
        Asset a(uid);
        a.assetId = 31;
        a.name = QStringLiteral("Wallet");
        a.money = 100;
        a.icon = QStringLiteral("ic");
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a)));
        for (const char *e : { "bill.main_refresh_local", "asset.refresh_force" })
            listeners.push_back(
                { e, eventBus().addListener(QString::fromLatin1(e), [this, e](const QVariant &) {
                     events << QString::fromLatin1(e);
                 }) });
    }
    void TearDown() override
    {
        for (auto &[name, l] : listeners)
            eventBus().removeListener(QString::fromLatin1(name), l);
        imports.reset();
        storage.reset();
        storageServer.stop();
        SyncFixture::TearDown();
    }
    QString file(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    ImportOutcome start(const QString &path, qint64 assetId = -1)
    {
        ImportChoice c;
        c.path = path;
        c.platformId = 66;
        c.assetId = assetId;
        return awaitTask(presenter.start(c, [this] { ++uploadedToasts; }));
    }
    std::vector<Json> packBills(qint64 packId)
    {
        std::vector<Json> out;
        for (const auto &[id, row] : localRows())
            if (intOf(row, "packid") == packId && intOf(row, "status") != 0)
                out.push_back(row);
        return out;
    }
    double balance() { return awaitTask(AssetDao().findById(31))->money; }

    static constexpr const char *kBills = "时间,类型,金额,分类,备注\n"
                                          "2024-03-01 12:00,支出,12.5,餐饮,lunch\n"
                                          "2024-03-02 09:30,支出,7,餐饮,coffee\n"
                                          "2024-03-05 18:00,收入,3000,工资,salary\n";

    StandInServer storageServer;
    std::unique_ptr<StoragePeer> storage;
    std::unique_ptr<ImportPeer> imports;
    ImportPresenter presenter;
    int uploadedToasts = 0;
    QStringList events;
    std::vector<std::pair<const char *, EventListener>> listeners;
};

TEST_F(ImportFlowTest, AFileIsUploadedParsedKeptPulledAndDeletedWithExactlyItsBills)
{
    const ImportOutcome parsed = start(file(QStringLiteral("账单.csv"), kBills), 31);
    ASSERT_EQ(parsed.kind, ImportOutcome::Kind::Parsed) << parsed.message.toStdString();
    ASSERT_TRUE(parsed.pack.has_value());
    EXPECT_EQ(uploadedToasts, 1) << "said once, after the storage took the file";
    EXPECT_EQ(storage->objectKeys().size(), 1);
    EXPECT_TRUE(storage->objectKeys().first().startsWith("importfile/"));
    const auto fields = imports->lastFields("submitfile");
    EXPECT_EQ(fields.at("bookid"), "-1");
    EXPECT_EQ(fields.at("filename"), QStringLiteral("账单.csv"));
    EXPECT_EQ(fields.at("assetid"), "31");
    EXPECT_EQ(fields.at("pt"), "66");
    const ImportPack pack = *parsed.pack;
    EXPECT_EQ(pack.count, 3);
    EXPECT_EQ(pack.spendCount, 2);
    EXPECT_EQ(pack.incomeCount, 1);
    EXPECT_EQ(pack.newSpendCates, QStringList { QStringLiteral("餐饮") });
    EXPECT_EQ(pack.billList.size(), 3);
    EXPECT_TRUE(packBills(pack.id).empty()) << "nothing is stored before the pack is kept";

    // Bills that are not the pack's stay where they are.
    Bill own = bill(11);
    own.assetid = 31;
    saveLocal(own);
    Bill other = bill(12);
    other.packId = pack.id + 1000;
    saveLocal(other);

    const Result<ImportResult> kept = awaitTask(ImportWrites::confirm(pack.id, true));
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.value().cates.size(), 2);
    for (const Category &c : kept.value().cates)
        EXPECT_TRUE(awaitTask(CategoryDao().findById(c.id.value_or(0))).has_value()) << c.id.value_or(0);
    EXPECT_TRUE(events.contains("asset.refresh_force"));
    ASSERT_TRUE(pumpUntil([&] { return packBills(pack.id).size() == 3; }, 20000))
        << "the sync brings the bills";
    EXPECT_DOUBLE_EQ(balance(), 100) << "an import links bills without changing the balance";

    const Done deleted = awaitTask(ImportWrites::deletePack(pack.id));
    ASSERT_TRUE(deleted.ok());
    EXPECT_TRUE(packBills(pack.id).empty());
    const auto rows = localRows();
    EXPECT_TRUE(rows.count(11) && rows.count(12)) << "only that pack's bills go";
    EXPECT_DOUBLE_EQ(balance(), 100);
    EXPECT_TRUE(events.contains("bill.main_refresh_local"));
    EXPECT_TRUE(imports->packs(uid).empty());
    for (const auto &[id, b] : serverBills())
        EXPECT_NE(intOf(b, "packid"), pack.id) << id;
}

// A failed upload, a file the server cannot read and a discarded pack each
// leave no pack and no bill behind; the same file twice is refused.
TEST_F(ImportFlowTest, FailuresLeaveNothingBehind)
{
    storage->revokeToken(uploadToken());
    const ImportOutcome upload = start(file(QStringLiteral("a.csv"), kBills));
    EXPECT_EQ(upload.kind, ImportOutcome::Kind::UploadFailed);
    EXPECT_EQ(uploadedToasts, 0);
    EXPECT_EQ(imports->calls("submitfile"), 0);
    EXPECT_TRUE(storage->objectKeys().isEmpty());
    storage->acceptToken(uploadToken());

    const ImportOutcome unreadable = start(file(QStringLiteral("b.csv"), "hello\nnot,a,row\n"));
    EXPECT_EQ(unreadable.kind, ImportOutcome::Kind::Rejected);
    EXPECT_EQ(unreadable.message, QStringLiteral("第2行无法识别"));
    EXPECT_EQ(imports->pendingCount(), 0);
    EXPECT_TRUE(toasts.isEmpty()) << "the page answers 8002 itself";

    peer->failNext("/common/uploadtoken", ApiFault::EmptyMessage, 1, 500);
    EXPECT_EQ(start(file(QStringLiteral("c.csv"), kBills)).kind, ImportOutcome::Kind::TokenRefused);

    const ImportOutcome parsed = start(file(QStringLiteral("d.csv"), kBills));
    ASSERT_EQ(parsed.kind, ImportOutcome::Kind::Parsed);
    ASSERT_TRUE(awaitTask(ImportWrites::confirm(parsed.pack->id, false)).ok());
    EXPECT_EQ(imports->pendingCount(), 0);
    EXPECT_TRUE(imports->packs(uid).empty());
    EXPECT_FALSE(events.contains("asset.refresh_force")) << "a discarded pack starts nothing";

    const ImportOutcome again = start(file(QStringLiteral("e.csv"), kBills));
    ASSERT_EQ(again.kind, ImportOutcome::Kind::Parsed);
    ASSERT_TRUE(awaitTask(ImportWrites::confirm(again.pack->id, true)).ok());
    EXPECT_EQ(start(file(QStringLiteral("f.csv"), kBills)).kind, ImportOutcome::Kind::Repeated);

    // A refused delete keeps the pack and its bills.
    ASSERT_TRUE(pumpUntil([&] { return packBills(again.pack->id).size() == 3; }, 20000));
    peer->failNext("/import/deletepack", ApiFault::EmptyMessage, 1, 500);
    EXPECT_FALSE(awaitTask(ImportWrites::deletePack(again.pack->id)).ok());
    EXPECT_EQ(packBills(again.pack->id).size(), 3u);
    EXPECT_EQ(imports->packs(uid).size(), 1u);
}

TEST(ImportPreviewRules, WarningsAndTheBillGroupText)
{
    const auto pack = [](int accounts, int spend, int income) {
        ImportPack p;
        for (int i = 0; i < accounts; ++i)
            p.newAccounts << QString::number(i);
        for (int i = 0; i < spend; ++i)
            p.newSpendCates << QString::number(i);
        for (int i = 0; i < income; ++i)
            p.newIncomeCates << QString::number(i);
        return p;
    };
    const struct {
        ImportPack pack;
        std::optional<QString> warning;
    } cases[] = {
        { pack(30, 100, 100), std::nullopt },
        { pack(31, 0, 0), S::import_alert_too_many_assets() },
        { pack(0, 101, 0), S::import_alert_too_many_categories() },
        { pack(0, 0, 101), S::import_alert_too_many_categories() },
        { pack(0, 60, 60), std::nullopt },
        { pack(31, 101, 0), S::import_alert_too_many_assets() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImportPreviewRules::checkImportPack(c.pack), c.warning);

    const QString shortForm = ImportPreviewRules::billGroupTrailing(200, 200);
    EXPECT_EQ(
        shortForm, S::import_preview_bill_count_prefix() + "200" + S::import_preview_bill_count_suffix());
    const QString longForm = ImportPreviewRules::billGroupTrailing(250, 200);
    EXPECT_EQ(longForm,
        S::import_preview_bill_count_prefix() + "250" + S::import_preview_bill_count_suffix()
            + QStringLiteral("，") + S::import_preview_bill_count_more_prefix() + "200" + S::common_tiao());

    ImportPack onlySpend;
    onlySpend.count = 4;
    onlySpend.spendCount = 4;
    onlySpend.incomeCount = 0;
    QStringList ids;
    for (const ImportHeaderRow &r : ImportPreviewRules::headerRows(onlySpend))
        ids << r.id;
    EXPECT_EQ(ids,
        QStringList({ "import_preview_summary", "import_preview_bill_count", "import_preview_bill_spend" }))
        << "no bill group without bills, no row for a count of 0";
}

} // namespace
