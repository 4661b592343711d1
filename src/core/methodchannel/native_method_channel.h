#pragma once

#include "core/methodchannel/method_call.h"

// The one channel to the native runner, "com.corveltech.dovane/dovane".
class NativeMethodChannel {
public:
    static constexpr const char *kName = "com.corveltech.dovane/dovane";

    // Installs the handler of incoming calls; a failure is printed and ignored.
    static void init(MethodCallHandler handler);
    // A platform error of the runner is printed and gives none; any other
    // failure, the not-implemented answer included, reaches the caller.
    static QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = QVariant());
};
