#pragma once

#include "common/records/repeat_task.h"

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// What the server made of a repeat-task change.
struct RepeatTaskSubmitBean {
    RepeatTask task;
    std::optional<QList<Bill>> bills; // none when the reply has none
};

class _RepeatTaskListParser : public RecordListParser<RepeatTask> { };

class _RepeatTaskSubmitParser : public AbsParser<RepeatTaskSubmitBean> {
public:
    std::optional<RepeatTaskSubmitBean> parseFromJson(const std::optional<Json> &data) const override;
};

// The "years" object of the holiday calendar reply (a calendar per year,
// keyed by the year's decimal text); none when the data carries none.
class _HolidayYearsParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

// Repeating bills; ids are integers. sortValue as for instalments.
class RepeatTaskAPI {
public:
    QCoro::Task<APIResult<QList<RepeatTask>>> list(QString uid, QString sortValue) const;
    // task: the task's JSON form.
    QCoro::Task<APIResult<RepeatTaskSubmitBean>> submit(QString uid, Json task) const;
    QCoro::Task<APIResult<RepeatTaskSubmitBean>> toggle(QString uid, qint64 taskId) const;
    QCoro::Task<APIResult<EmptyValue>> deleteTask(QString uid, qint64 taskId) const;
    // years: decimal years joined by ",".
    QCoro::Task<APIResult<Json>> holidays(QString uid, QString years) const;
};
