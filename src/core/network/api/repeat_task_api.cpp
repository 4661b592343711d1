/*
 * Turns repeat-task calls into POST requests on the "repeat_task" module. Each method starts from
 * userRequest, adds its own fields and hands post the parser that sets the type of the result.
 * submit and toggle share one parser, since either reply is read as a task with optional bills.
 */
#include "core/network/api/repeat_task_api.h"

#include "core/network/api/request_fields.h"
#include "core/network/api/submit_bean_reader.h"

namespace {
Json sortFilter(const QString &sortValue)
{
    // The sort travels inside an object: "key,1" is sent as {"sort": "key,1"}.
    return Json { { "sort", toStd(sortValue) } };
}
} // namespace

std::optional<RepeatTaskSubmitBean> _RepeatTaskSubmitParser::parseFromJson(
    const std::optional<Json> &data) const
{
    // Throws ParserError instead of returning none when the data is no object or has no usable
    // "task".
    return readSubmitBean<RepeatTaskSubmitBean, RepeatTask>(data, "task", "_RepeatTaskSubmitParser");
}

std::optional<Json> _HolidayYearsParser::parseFromJson(const std::optional<Json> &data) const
{
    // Unlike the submit parser, this answers none and does not throw. An empty "years" object
    // still counts as a result.
    if (!data || !data->is_object())
        return std::nullopt;
    const auto it = data->find("years");
    if (it == data->end() || !it->is_object())
        return std::nullopt;
    return *it;
}

QCoro::Task<APIResult<QList<RepeatTask>>> RepeatTaskAPI::list(QString uid, QString sortValue) const
{
    return userRequest("repeat_task", "list", uid)
        .pageIndex()
        .param(QStringLiteral("flts"), sortFilter(sortValue))
        .post(_RepeatTaskListParser());
}

QCoro::Task<APIResult<RepeatTaskSubmitBean>> RepeatTaskAPI::submit(QString uid, Json task) const
{
    return userRequest("repeat_task", "submit", uid).value(task).post(_RepeatTaskSubmitParser());
}

QCoro::Task<APIResult<RepeatTaskSubmitBean>> RepeatTaskAPI::toggle(QString uid, qint64 taskId) const
{
    return userRequest("repeat_task", "toggle", uid).dataId(taskId).post(_RepeatTaskSubmitParser());
}

QCoro::Task<APIResult<EmptyValue>> RepeatTaskAPI::deleteTask(QString uid, qint64 taskId) const
{
    return userRequest("repeat_task", "delete", uid).dataId(taskId).post(EmptyParser());
}

QCoro::Task<APIResult<Json>> RepeatTaskAPI::holidays(QString uid, QString years) const
{
    return userRequest("repeat_task", "holidays", uid)
        .param(QStringLiteral("years"), years)
        .post(_HolidayYearsParser());
}
