#pragma once

#include "core/methodchannel/native_runner.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <functional>

// The native side as the automation tests see it: every outgoing call is
// recorded and answered by `answer` (none when not set).
class RecordingNativeRunner : public NativeRunner {
public:
    void setMethodCallHandler(MethodCallHandler) override { }
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) override
    {
        calls.append({ method, arguments });
        if (platformErrors.contains(method))
            throw PlatformException(QStringLiteral("E_TEST"), QStringLiteral("refused by the test"));
        if (answer)
            co_return answer(method, arguments);
        co_return QVariant();
    }
    QList<MethodCall> callsOf(const QString &method) const
    {
        QList<MethodCall> out;
        for (const MethodCall &c : calls)
            if (c.method == method)
                out << c;
        return out;
    }
    QList<MethodCall> calls;
    std::function<QVariant(const QString &, const QVariant &)> answer;
    // Methods whose calls end with a platform error.
    QStringList platformErrors;
};
