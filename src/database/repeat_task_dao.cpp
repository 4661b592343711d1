/*
 * Reads and writes repeat tasks as database rows, with read() as the conversion that listing and
 * status changes share. Database work runs in a callback that receives the connection, so the
 * tasks and their tags are read over the same one. Saving a task with its bills is handed to
 * BillDao, which gets the task already turned into a row.
 */
#include "database/repeat_task_dao.h"

#include "database/bill_dao.h"
#include "database/dao_support.h"
#include "database/tag_dao.h"

#include <QHash>

const QString RepeatTaskDao::kTable = QStringLiteral("user_repeattask");

std::optional<RepeatTask> RepeatTaskDao::read(const std::optional<Json> &row)
{
    return dao_support::readRecord<RepeatTask>(row, [](const Json &r) { return RepeatTask::fromJson(r); });
}

QCoro::Task<std::vector<RepeatTask>> RepeatTaskDao::listAll(
    WhereItems wheres, QVariantList args, ListOptions options)
{
    const OrderCols order = options.orderCols;
    return DBProvider::db().run<std::vector<RepeatTask>>([=](SqlConnection &c) {
        std::vector<RepeatTask> tasks;
        for (const Json &row : dao_sql::listRows(c, kTable, wheres, args, order, true, std::nullopt)) {
            if (auto t = read(row))
                tasks.push_back(std::move(*t));
        }
        // Found tags and misses alike are remembered for the whole call.
        QHash<QString, std::optional<Tag>> seen;
        // Example: tasks with tags [a, b] and [a], where b has no row, cost two queries. The
        // second task takes a from `seen`, and b is attached nowhere.
        for (RepeatTask &task : tasks) {
            if (!task.data || !task.data->tags || task.data->tags->isEmpty())
                continue;
            for (const QString &id : *task.data->tags) {
                auto it = seen.find(id);
                if (it == seen.end()) {
                    const auto rows = c.query(TagDao::kTable, QStringLiteral("id = ?"), { id }, QString(), 1);
                    it = seen.insert(id, rows.empty() ? std::nullopt : TagDao::read(rows.front()));
                }
                if (!*it)
                    continue;
                // Created at the first tag found, so a task whose ids all miss keeps the tagList
                // it was read with.
                if (!task.data->tagList)
                    task.data->tagList = QList<Tag>();
                task.data->tagList->append(**it);
            }
        }
        return tasks;
    });
}

QCoro::Task<std::optional<RepeatTask>> RepeatTaskDao::changeStatus(qint64 id, int status)
{
    return changeRecord(
        id, [](const std::optional<Json> &row) { return read(row); },
        [status](RepeatTask &t) {
            t.status = status;
            return true;
        });
}

QCoro::Task<> RepeatTaskDao::saveTaskWithBills(std::optional<RepeatTask> task, std::vector<Bill> bills)
{
    std::optional<Json> row;
    // Without a task the row stays empty, and the bills are still handed over.
    if (task)
        row = toDbJson(*task);
    return BillDao::saveRowWithBills(kTable, std::move(row), std::move(bills));
}
