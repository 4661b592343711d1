#include "store/migrations.h"

#include "store/store.h"
#include "util/server_log.h"

#include <QDateTime>

#include <algorithm>
#include <set>

namespace {
std::vector<Migration> &registry()
{
    static std::vector<Migration> steps;
    return steps;
}
} // namespace

void Migrations::add(Migration step)
{
    registry().push_back(std::move(step));
}

std::vector<Migration> Migrations::all()
{
    std::vector<Migration> steps = registry();
    std::sort(steps.begin(), steps.end(),
        [](const Migration &a, const Migration &b) { return a.number < b.number; });
    return steps;
}

void Migrations::apply(Store &store)
{
    const std::vector<Migration> steps = all();
    for (size_t i = 1; i < steps.size(); ++i)
        if (steps[i].number == steps[i - 1].number)
            throw StoreError("two schema steps share number " + std::to_string(steps[i].number));
    store.transaction(Store::Kind::Write, [](Sql &s) {
        s.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations (number BIGINT PRIMARY KEY, "
                              "name TEXT NOT NULL, applied_at BIGINT NOT NULL)"));
    });
    std::set<int> done;
    store.transaction(Store::Kind::Read, [&done](Sql &s) {
        for (const Row &r : s.select(QStringLiteral("SELECT number FROM schema_migrations")))
            done.insert(r.value(QStringLiteral("number")).toInt());
    });
    for (const Migration &m : steps) {
        if (done.count(m.number))
            continue;
        store.transaction(Store::Kind::Write, [&m](Sql &s) {
            m.apply(s);
            s.exec(
                QStringLiteral("INSERT INTO schema_migrations (number, name, applied_at) VALUES (?, ?, ?)"),
                { m.number, QString::fromLatin1(m.name), QDateTime::currentSecsSinceEpoch() });
        });
        ServerLog::info(
            QStringLiteral("schema step %1 (%2) applied").arg(m.number).arg(QLatin1String(m.name)));
    }
}
