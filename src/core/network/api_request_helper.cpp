/*
 * Builds error callbacks that open the JSON carried in the message of an 8888 error and compare
 * its inner code with a list of handlers. Returning true claims the error, and false leaves it to
 * the default handling.
 */
#include "core/network/api_request_helper.h"

#include "core/network/parser/record_readers.h"

#include <QDebug>

AbsRequest::ErrorCallback buildOnRequestErrorMultiple(QList<ErrorCodeHandler> pairs)
{
    return [pairs = std::move(pairs)](std::optional<int> code, std::optional<QString> message) {
        if (code != 8888)
            return false;
        qint64 innerCode = 0;
        std::optional<QString> msg;
        const Json inner = message ? parseJsonOrDiscarded(*message) : Json(Json::value_t::discarded);
        if (inner.is_object()) {
            innerCode = optInt(inner, "code", "reply", Leniency::Tolerant).value_or(0);
            if (const auto m = inner.find("msg"); m != inner.end() && m->is_string())
                msg = QString::fromStdString(m->get<std::string>());
        } else {
            qWarning("错误信息不是 JSON 对象");
        }
        for (const ErrorCodeHandler &pair : pairs) {
            // The first match wins, so a later entry with the same code is not reached. Without a
            // textual "msg" nothing matches, and an empty handler still claims the error. An inner
            // code that cannot be read counts as 0.
            if (pair.first == innerCode && msg) {
                if (pair.second)
                    pair.second(*msg);
                return true;
            }
        }
        return false;
    };
}

AbsRequest::ErrorCallback buildOnRequestErrorWithExtraMsg(
    int code, std::function<void(const QString &)> handler)
{
    return buildOnRequestErrorMultiple({ ErrorCodeHandler { code, std::move(handler) } });
}
