#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

// One call over the native channel. Arguments and replies are codec values:
// texts, numbers, booleans, lists and maps with text keys (QVariant);
// an invalid QVariant is "none".
struct MethodCall {
    QString method;
    QVariant arguments;
};

// The runner reported a failure while handling the call.
class PlatformException : public std::runtime_error {
public:
    PlatformException(QString code, QString message)
        : std::runtime_error(message.toStdString())
        , code(std::move(code))
        , message(std::move(message))
    {
    }
    QString code;
    QString message;
};

// The other side has no handler for the method.
class MissingPluginException : public std::runtime_error {
public:
    explicit MissingPluginException(QString message = QStringLiteral("Not implemented"))
        : std::runtime_error(message.toStdString())
        , message(std::move(message))
    {
    }
    QString message;
};

using MethodCallHandler = std::function<QCoro::Task<QVariant>(MethodCall)>;

// Codec values to and from the JSON of the local channel.
Json codecToJson(const QVariant &value);
QVariant codecFromJson(const Json &value);
