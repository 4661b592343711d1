/*
 * Forwards to whichever NativeRunner is current at the time of each call. A handler goes only to
 * the runner current during init.
 */
#include "core/methodchannel/native_method_channel.h"

#include "core/methodchannel/native_runner.h"

#include <QDebug>

void NativeMethodChannel::init(MethodCallHandler handler)
{
    try {
        NativeRunner::instance().setMethodCallHandler(std::move(handler));
    } catch (const std::exception &e) {
        qWarning().noquote() << "Failed to set method call handler:" << e.what();
    }
}

QCoro::Task<QVariant> NativeMethodChannel::invokeMethod(QString method, QVariant arguments)
{
    try {
        // method is copied rather than moved because the catch block below still prints it.
        co_return co_await NativeRunner::instance().invokeMethod(method, std::move(arguments));
    } catch (const PlatformException &e) {
        qWarning().noquote() << QStringLiteral("Failed to invoke method: '") + method
                + QStringLiteral("'. Error: ") + e.message;
        co_return QVariant();
    }
}
