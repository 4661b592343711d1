// The export of 10,000 bills with 1,000 embedded images (each bill image a
// distinct 320 x 240 JPEG fetched over loopback HTTP from the stand-in
// storage) into an xlsx workbook: the whole run from the counting pass to
// the written file, with the process's peak memory during the run.
#include "common/deploy/deploy_settings.h"
#include "core/database/database.h"
#include "core/export/export_run.h"
#include "core/session/session_context.h"
#include "core/startup/service_wiring.h"
#include "database/bill_dao.h"
#include "peer/storage_download_peer.h"
#include "utils/money/dv_money_formatter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

template<typename T> QCoro::Task<std::optional<T>> optionalOf(QCoro::Task<T> task)
{
    co_return co_await std::move(task);
}

constexpr int kBills = 10000;
constexpr int kImages = 1000;

double procStatusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

QByteArray noiseJpeg(quint32 seed)
{
    QImage image(320, 240, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + int(seed)) & 0xff, (y * 2) & 0xff, int(rng.bounded(256u)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

void BM_ExportWithImages(benchmark::State &state)
{
    // Rows name bill kinds through the record texts, as in the app.
    ServiceWiring::install();
    QTemporaryDir dir;
    qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
    StandInServer server;
    server.start();
    StorageDownloadPeer storage(server);
    DeploySettings::overrideForTest("bill_image_host", storage.host());
    qint64 imageBytes = 0;
    for (int i = 0; i < kImages; ++i) {
        QByteArray jpeg = noiseJpeg(quint32(i + 1));
        imageBytes += jpeg.size();
        storage.put(QStringLiteral("img%1!webporigin").arg(i), std::move(jpeg));
    }
    auto db = DBProvider::createForFile(dir.filePath(QStringLiteral("bench.db")));
    DBProvider::Scope scope(*db);
    SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("token"));
    std::vector<Bill> bills;
    for (int i = 0; i < kBills; ++i) {
        Bill b;
        b.id = 1000 + i;
        b.userid = QStringLiteral("u1");
        b.bookId = 1;
        b.type = i % 3 == 0 ? Bill::Income : Bill::Spend;
        b.money = 1 + (i % 9999) / 100.0;
        b.time = 1700000000 + i * 60;
        b.remark = QStringLiteral("bill %1").arg(i);
        b.status = Bill::StatusSynced;
        if (i % (kBills / kImages) == 0)
            b.images = QStringList { QStringLiteral("img%1").arg(i / (kBills / kImages)) };
        bills.push_back(b);
    }
    QCoro::waitFor(BillDao().saveAll(bills));
    bills.clear();

    ExportChoices choices;
    Book book(1, QStringLiteral("u1"));
    book.name = QStringLiteral("Bench");
    choices.books = { book };
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    double peakMb = 0, startMb = 0;
    qint64 fileBytes = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(dir.filePath(QStringLiteral("tmp/export_images"))).removeRecursively();
        // Peak memory from here on.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        startMb = procStatusMb("VmRSS:");
        state.ResumeTiming();
        ExportRunner runner(choices, QStringLiteral("u1"));
        // Results hold no default value, which waitFor needs: await into an optional.
        const Result<ExportCount> count = *QCoro::waitFor(optionalOf(runner.count()));
        const Result<ExportOutcome> outcome = *QCoro::waitFor(optionalOf(runner.write(out, true, {})));
        state.PauseTiming();
        peakMb = procStatusMb("VmHWM:");
        rows = outcome.ok() ? outcome.value().rows : -1;
        if (!count.ok() || !outcome.ok() || !outcome.value().written || outcome.value().failedImages != 0) {
            // Timing may not resume after an error.
            fprintf(stderr, "export: count %s, outcome %s, failed images %d\n", count.ok() ? "ok" : "failed",
                outcome.ok() ? (outcome.value().written ? "written" : "not written")
                             : qPrintable(outcome.failure().message),
                outcome.ok() ? outcome.value().failedImages : -1);
            state.SkipWithError("the export failed");
            break;
        }
        fileBytes = QFile(out).size();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["rss_before_mb"] = startMb;
    state.counters["peak_rss_mb"] = peakMb;
    state.counters["stored_images_mb"] = double(imageBytes) / (1024 * 1024);
    state.counters["file_mb"] = double(fileBytes) / (1024 * 1024);
    QCoro::waitFor(db->close());
    server.stop();
}
BENCHMARK(BM_ExportWithImages)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DVMoneyFormatter::initFromNative();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
