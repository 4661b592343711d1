// Reloading the repeat task list of 1,000 tasks: the local read the list
// runs (rows parsed, tags attached) and the card texts it makes, next to the
// bare SQLite statement that returns the same rows.
#include "bench_main.h"
#include "bill_fixture.h"

#include "core/cycle/repeattask/repeat_task_card.h"
#include "core/cycle/repeattask/repeat_task_list_presenter_impl.h"
#include "core/database/database.h"
#include "database/repeat_task_dao.h"
#include "database/tag_dao.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kUser = QStringLiteral("u1");

struct ListFixture {
    QTemporaryDir dir;
    std::unique_ptr<DBProvider> db;
    std::unique_ptr<DBProvider::Scope> scope;
    QSqlDatabase bare;
};

// 1,000 tasks of every rule type; every fifth carries two tags.
ListFixture &fixture()
{
    static ListFixture *f = [] {
        auto *f = new ListFixture;
        const QString file = f->dir.filePath(QStringLiteral("client.db"));
        f->db = DBProvider::createForFile(file);
        f->scope = std::make_unique<DBProvider::Scope>(*f->db);
        std::vector<Tag> tags;
        for (int i = 0; i < 10; ++i) {
            Tag t;
            t.id = QStringLiteral("tag%1").arg(i);
            t.name = QStringLiteral("标签%1").arg(i);
            t.userid = kUser;
            tags.push_back(t);
        }
        QCoro::waitFor(TagDao().saveAll(tags));
        const char *types[] = { "day", "week", "month", "year", "bystep", "workday" };
        const QStringList values[]
            = { {}, { "1", "3", "5" }, { "1", "15", "32" }, { "3-15", "12-1" }, { "7" }, {} };
        std::vector<RepeatTask> tasks;
        for (int i = 0; i < 1000; ++i) {
            RepeatTask t;
            t.taskId = 1000 + i;
            t.userId = kUser;
            t.createInSec = 1700000000 + i * 3600;
            t.type = i % 7 == 0 ? 2 : 0;
            t.count = i % 40;
            t.status = i % 9 == 0 ? 0 : 1;
            t.packId = 50000 + i;
            RepeatTaskData d;
            d.start = QStringLiteral("2025-0%1-1%2").arg(1 + i % 9).arg(i % 10);
            RepeatConfig r;
            r.type = QString::fromLatin1(types[i % 6]);
            r.value = values[i % 6];
            d.repeat = r;
            d.bookid = 1;
            d.money = 10 + i;
            d.fee = i % 5 == 0 ? -2 : 0;
            d.remark = QStringLiteral("每月房租 %1").arg(i);
            d.time = QStringLiteral("9:00");
            if (i % 5 == 0)
                d.tags = QStringList { QStringLiteral("tag%1").arg(i % 10),
                    QStringLiteral("tag%1").arg((i + 1) % 10) };
            t.data = d;
            tasks.push_back(std::move(t));
        }
        QCoro::waitFor(RepeatTaskDao().saveAll(std::move(tasks)));
        f->bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_repeat_bare"));
        f->bare.setDatabaseName(file);
        f->bare.open();
        return f;
    }();
    return *f;
}

void BM_RepeatListReload(benchmark::State &state)
{
    fixture();
    const QDate today = QDate::currentDate();
    const SortFilter sort(0, false);
    auto run = [&] {
        auto rows = QCoro::waitFor(RepeatTaskListPresenterImpl::loadFromDB(kUser, sort));
        return int(RepeatTaskCard::of(rows.value(), today).size());
    };
    int n = run(); // warm, as the bare side
    for (auto _ : state)
        n = run();
    state.counters["tasks"] = n;
}

void BM_RepeatListBare(benchmark::State &state)
{
    ListFixture &f = fixture();
    const QString sql
        = QStringLiteral("SELECT * FROM user_repeattask WHERE userid = ? ORDER BY createtime DESC");
    int n = bareRows(f.bare, sql, { kUser });
    for (auto _ : state)
        n = bareRows(f.bare, sql, { kUser });
    state.counters["tasks"] = n;
}
} // namespace

BENCHMARK(BM_RepeatListReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatListBare)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);
    return 0;
}
