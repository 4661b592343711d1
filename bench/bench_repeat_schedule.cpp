#include "bench_main.h"
#include "repeat_rules.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/cycle/repeattask/holiday_calendar_helper.h"
#include "core/cycle/repeattask/repeat_task_utils.h"
#include "core/kv/kv.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

struct TaskRule {
    RepeatConfig repeat;
    QString start;
};

// A year's calendar shaped like mainland China's: about thirty days off and
// a handful of make-up Saturdays and Sundays.
Json chinaLikeCalendar(int year)
{
    Json cal = Json::object();
    auto mark = [&](int m, int d, bool off) {
        cal[toStd(HolidayCalendarHelper::_formatDate(QDate(year, m, d)))] = Json { { "holiday", off } };
    };
    mark(1, 1, true);
    for (int d = 28; d <= 31; ++d)
        mark(1, d, true);
    for (int d = 1; d <= 4; ++d)
        mark(2, d, true);
    for (int d = 4; d <= 6; ++d)
        mark(4, d, true);
    for (int d = 1; d <= 5; ++d)
        mark(5, d, true);
    for (int d = 1; d <= 8; ++d)
        mark(10, d, true);
    mark(1, 26, false);
    mark(2, 8, false);
    mark(4, 27, false);
    mark(9, 28, false);
    mark(10, 11, false);
    return cal;
}

// A task list as a user keeps it: every rule type, a third of them on
// working days, starts spread over the past and a little ahead.
std::vector<TaskRule> taskList(int n)
{
    std::vector<TaskRule> tasks;
    tasks.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QDate start = QDate(2024, 1, 1).addDays(i % 700);
        tasks.push_back({ userRepeatRules()[size_t(i % 10)], start.toString(QStringLiteral("yyyy-MM-dd")) });
    }
    return tasks;
}

std::unique_ptr<QTemporaryDir> g_dir;

void loadCalendars(const QList<int> &years)
{
    HolidayCalendarHelper::resetForTest();
    for (int y : years)
        KV::saveSysString(QStringLiteral("holiday_calendar_%1").arg(y), dumpJsonText(chinaLikeCalendar(y)));
    // Every year is in the store, so this ends without a request.
    auto task = HolidayCalendarHelper::syncYearsIfNeeded(years);
    (void)task;
    if (!HolidayCalendarHelper::isLegalWorkday(QDate(years.first(), 9, 29)))
        qFatal("the holiday calendar did not load");
}

// A list reads the clock once and gives every card its next date; with
// `perCall` every task reads the clock (and the zone) itself.
void runList(benchmark::State &state, qint64 nowMs)
{
    const bool perCall = state.range(0) != 0;
    Clock::setInstance(std::make_shared<ManualClock>(nowMs));
    const std::vector<TaskRule> tasks = taskList(1000);
    for (auto _ : state) {
        int found = 0;
        if (perCall) {
            for (const TaskRule &t : tasks)
                found += getNextRepeatTime(t.repeat, t.start).has_value();
        } else {
            const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date();
            for (const TaskRule &t : tasks)
                found += getNextRepeatTime(t.repeat, t.start, today).has_value();
        }
        benchmark::DoNotOptimize(found);
    }
    Clock::setInstance(nullptr);
}

// The list's next dates the week before a long holiday.
void BM_NextRepeatTime1000Tasks(benchmark::State &state)
{
    loadCalendars({ 2025 });
    runList(state, localSeconds(2025, 9, 26, 10) * 1000);
}
BENCHMARK(BM_NextRepeatTime1000Tasks)->ArgName("clockPerTask")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// New Year's Eve with only this year's calendar: every working-day task
// searches into a year it has no calendar for.
void BM_NextRepeatTime1000TasksNoNextYear(benchmark::State &state)
{
    loadCalendars({ 2025 });
    runList(state, localSeconds(2025, 12, 31, 10) * 1000);
}
BENCHMARK(BM_NextRepeatTime1000TasksNoNextYear)
    ->ArgName("clockPerTask")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_dir = std::make_unique<QTemporaryDir>();
    KV::resetForTest(g_dir->filePath(QStringLiteral("kv.json")));
    KV::init();
    runBenchmarks(argc, argv);
    KV::flush();
    g_dir.reset();
    return 0;
}
