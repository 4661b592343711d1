// Opening the detail page of the largest plan the editor allows: a weekly
// plan of 1,024 periods with every other week recorded (512 deposits), in a
// desktop window (8 columns). One iteration builds the page, waits for its
// local load (the plan's records read on the database thread, merged with
// the schedule) and paints it once, as the first frame does. Goal: under
// 100 ms.
#include "bench_main.h"

#include "bean/saving_plan.h"
#include "core/database/database.h"
#include "core/session/session_context.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"
#include "ui/base/animations.h"
#include "ui/savingplan/details/saving_entries_view.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/theme/theme_state.h"
#include "utils/money/dv_money_formatter.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kPeriods = 1024;
constexpr qint64 kStart = 1704067200; // 2024-01-01

// The scope is built on the provider, and the provider's file lies in the directory, so main
// resets them in the reverse order while the QApplication still exists.
std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<DBProvider> g_db;
std::unique_ptr<DBProvider::Scope> g_scope;

SavingPlan fixturePlan()
{
    SavingPlan p;
    p.planid = QStringLiteral("sp1");
    p.userid = QStringLiteral("u1");
    p.name = QStringLiteral("Weekly fund");
    p.color = QStringLiteral("FF326BEB");
    p.createtime = kStart;
    p.mode = SavingsMode::fixedAmount;
    p.rule
        = Json { { "amount", 100.0 }, { "start", kStart }, { "period", kPeriods }, { "frequency", "week" } };
    return p;
}

// Needs the QApplication, because waitFor runs an event loop. Each write is waited for, so the
// plan and its deposits are stored before the first page opens.
void fillDatabase()
{
    g_dir = std::make_unique<QTemporaryDir>();
    g_db = DBProvider::createForFile(g_dir->filePath(QStringLiteral("client.db")));
    g_scope = std::make_unique<DBProvider::Scope>(*g_db);
    const SavingPlan plan = fixturePlan();
    auto store = SavingPlanDao().insertOrReplace(plan.toDbJson());
    QCoro::waitFor(store);
    for (int i = 0; i < kPeriods; i += 2) {
        SavingTransaction t;
        t.transid = QStringLiteral("st%1").arg(i);
        t.planid = plan.planid;
        t.userid = plan.userid;
        t.amount = 100;
        // 604800 seconds are one week, so i = 2 falls 14 days after the start, on 2024-01-15.
        t.time = kStart + qint64(i) * 604800;
        auto put = SavingTransactionDao().insertOrReplace(t.toJson());
        QCoro::waitFor(put);
    }
}

void BM_SavingPlanDetailOpenAndFirstPaint(benchmark::State &state)
{
    const SavingPlan plan = fixturePlan();
    // One image serves every iteration, which keeps its allocation out of the timing.
    QImage frame(1400, 900, QImage::Format_ARGB32_Premultiplied);
    int entries = 0;
    for (auto _ : state) {
        auto *page = new SavingPlanDetailPage(plan, false);
        page->resize(frame.size());
        page->show();
        // The load finishes through this thread's event loop, so events are processed in slices of
        // up to 5 ms until the page reports it; painting earlier would measure a page without its
        // entries.
        while (!page->hasLoaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QPainter p(&frame);
        page->render(&p);
        p.end();
        entries = page->model()->rowCount();
        // Tearing the page down is not part of opening it. The events it leaves behind are
        // processed here too, or the next iteration would pay for them.
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
}
// Wall time, since the records are read on the database thread and the main thread's CPU time
// would miss that work.
BENCHMARK(BM_SavingPlanDetailOpenAndFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("DOVANE_DATA_DIR", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    Animations::setInstant(true);
    ThemeState::instance().setThemeId(kThemeIdLight);
    DVMoneyFormatter::initFromNative();
    // The same user id that the stored plan and its deposits carry.
    SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("token"));
    fillDatabase();
    runBenchmarks(argc, argv);
    g_scope.reset();
    g_db.reset();
    g_dir.reset();
    return 0;
}
