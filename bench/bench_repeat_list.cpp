// The repeat task list's reload of 1,000 tasks after a save elsewhere: the
// presenter's local read on the database thread (the rows parsed, their tags
// looked up), the hop back, the delivery, and the card texts the page makes
// of the delivered list, next to the bare SQLite statement that returns the
// same rows. The refresh time is fresh and every needed holiday calendar is
// stored, so no request leaves the process.
#include "bench_main.h"
#include "repeat_rules.h"

#include "common/records/category.h"
#include "common/records/repeat_task.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/cycle/repeattask/holiday_calendar_helper.h"
#include "core/cycle/repeattask/repeat_task_card.h"
#include "core/cycle/repeattask/repeat_task_list_presenter_impl.h"
#include "core/database/database.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "core/session/session_context.h"
#include "core/startup/service_wiring.h"
#include "database/repeat_task_dao.h"
#include "generated/l10n/s.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kTasks = 1000;
const QString kUser = QStringLiteral("u1");
const QString kBare = QStringLiteral("bench_repeat_bare");

std::unique_ptr<QTemporaryDir> g_dir;
// Closed in main while Qt is still up.
std::unique_ptr<DBProvider> g_db;
std::unique_ptr<DBProvider::Scope> g_scope;

QString dbPath()
{
    return g_dir->filePath(QStringLiteral("bench.db"));
}

// Tasks as a user keeps them: every rule type, a third on working days,
// transfers and expenses with categories, some ending, some with a fee.
std::vector<RepeatTask> taskList(int n)
{
    std::vector<RepeatTask> tasks;
    tasks.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        RepeatTask t;
        t.taskId = 10'000 + i;
        t.userId = kUser;
        t.createInSec = localSeconds(2024, 1, 1, 9) + qint64(i) * 3600;
        t.updateInSec = t.createInSec;
        t.type = i % 7 == 0 ? 2 : 0;
        t.count = i % 40;
        t.status = i % 9 == 0 ? 0 : 1;
        t.packId = 500'000 + i;
        RepeatTaskData d;
        d.start = QDate(2024, 1, 1).addDays(i % 600).toString(QStringLiteral("yyyy-MM-dd"));
        d.repeat = userRepeatRules()[size_t(i % 10)];
        if (i % 4 == 0) {
            RepeatEnd end;
            end.count = 24;
            d.end = end;
        } else if (i % 4 == 1) {
            RepeatEnd end;
            end.date = QStringLiteral("2027-06-30");
            end.count = -1;
            d.end = end;
        }
        d.money = 12.5 + i % 300;
        d.fee = i % 5 == 0 ? 2 : (i % 11 == 0 ? -1.5 : 0);
        d.time = QStringLiteral("09:30");
        d.remark = QStringLiteral("房租 %1").arg(i);
        d.bookid = 1;
        d.fromid = t.type == 2 ? 7 : -1;
        d.targetid = t.type == 2 ? 8 : -1;
        d.cateid = 1000 + i % 30;
        Category c(0);
        c.id = d.cateid;
        c.name = QStringLiteral("餐饮%1").arg(i % 30);
        c.icon = QStringLiteral("cate_food");
        c.userid = kUser;
        c.bookId = 1;
        if (t.type != 2)
            d.category = c;
        t.data = d;
        tasks.push_back(t);
    }
    return tasks;
}

void prepare()
{
    if (g_db)
        return;
    g_db = DBProvider::createForFile(dbPath());
    g_scope = std::make_unique<DBProvider::Scope>(*g_db);
    auto write = RepeatTaskDao().saveAll(taskList(kTasks), true);
    QCoro::waitFor(write);
    // A fresh list: the reload reads the table only.
    recordExpire(QString::fromLatin1(RepeatTaskListPresenterImpl::kRefreshKey));
    // The calendars of this year and the next, so the working-day check
    // asks no server.
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date();
    for (int year : { today.year(), today.year() + 1 })
        KV::saveSysString(QStringLiteral("holiday_calendar_%1").arg(year),
            dumpJsonText(Json { { toStd(QDate(year, 1, 1).toString(QStringLiteral("yyyy-MM-dd"))),
                Json { { "holiday", true } } } }));
}

class CountingView : public RepeatTaskListView {
public:
    void onGetList(std::optional<std::vector<RepeatTask>> list) override
    {
        ++deliveries;
        if (list)
            shown = std::move(*list);
    }
    std::vector<RepeatTask> shown;
    int deliveries = 0;
};

void BM_RepeatListReload(benchmark::State &state)
{
    prepare();
    CountingView view;
    RepeatTaskListPresenterImpl presenter(&view);
    auto first = presenter.startRefresh();
    QCoro::waitFor(first);
    if (view.shown.size() != size_t(kTasks)) {
        state.SkipWithError("the first load did not show every task");
        return;
    }
    size_t cards = 0;
    for (auto _ : state) {
        // What "repeattask_refresh_loc" does: the local table again.
        presenter.refreshLocal();
        const int before = view.deliveries;
        auto reload = presenter.startRefresh();
        QCoro::waitFor(reload);
        if (view.deliveries == before) {
            state.SkipWithError("the reload delivered nothing");
            break;
        }
        const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date();
        const std::vector<RepeatTaskCard> made = RepeatTaskCard::of(view.shown, today);
        cards = made.size();
        benchmark::DoNotOptimize(made.data());
    }
    state.counters["tasks"] = double(cards);
}

void BM_RepeatListBareQuery(benchmark::State &state)
{
    prepare();
    QSqlDatabase db = QSqlDatabase::database(kBare, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kBare);
        db.setDatabaseName(dbPath());
    }
    if (!db.isOpen() && !db.open()) {
        state.SkipWithError("the database did not open");
        return;
    }
    const QString sql
        = QStringLiteral("SELECT * FROM user_repeattask WHERE userid=? ORDER BY createtime DESC");
    int n = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(kUser);
        q.exec();
        const int columns = q.record().count();
        n = 0;
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
    }
    state.counters["tasks"] = n;
}

BENCHMARK(BM_RepeatListReload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepeatListBareQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Cards name bill kinds through the record texts, as in the app.
    ServiceWiring::install();
    g_dir = std::make_unique<QTemporaryDir>();
    KV::resetForTest(g_dir->filePath(QStringLiteral("kv.json")));
    KV::init();
    DVMoneyFormatter::initFromNative();
    S::load(AppLocale::of(QStringLiteral("en"), QStringLiteral("US")));
    SessionContext::instance().setAccount(kUser, QStringLiteral("token"));
    HolidayCalendarHelper::resetForTest();
    runBenchmarks(argc, argv);
    if (g_db) {
        auto close = g_db->close();
        QCoro::waitFor(close);
    }
    g_scope.reset();
    g_db.reset();
    if (QSqlDatabase::contains(kBare)) {
        QSqlDatabase::database(kBare, false).close();
        QSqlDatabase::removeDatabase(kBare);
    }
    KV::flush();
    g_dir.reset();
    return 0;
}
