/*
 * Replaces the platform side in tests: invokeMethod records the call before it looks at the chosen
 * answer, so what was asked can be checked even when it throws.
 */
#pragma once

#include "core/methodchannel/native_runner.h"

#include <QList>

// A runner that records outgoing calls and answers as told.
class FakeNativeRunner : public NativeRunner {
public:
    enum class Answer { Value, PlatformError, NotImplemented };

    void setMethodCallHandler(MethodCallHandler h) override
    {
        // Throws before the handler is stored, so a refused install leaves the previous one, or
        // none, in place.
        if (refuseHandler)
            throw std::runtime_error("no channel");
        handler = std::move(h);
    }
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) override
    {
        calls.append({ method, arguments });
        if (answer == Answer::PlatformError)
            throw PlatformException(QStringLiteral("E1"), QStringLiteral("runner failed"));
        if (answer == Answer::NotImplemented)
            throw MissingPluginException();
        co_return value;
    }

    MethodCallHandler handler;
    QList<MethodCall> calls;
    Answer answer = Answer::Value;
    QVariant value;
    bool refuseHandler = false;
};
