#pragma once

#include "core/methodchannel/method_call.h"

#include <memory>

// The native side behind the method channel. Which implementation runs is
// chosen at start-up; code above the channel never knows.
class NativeRunner {
public:
    virtual ~NativeRunner() = default;

    // Installs the handler of calls coming from the native side, replacing
    // any earlier one. Throws when the runner cannot accept one.
    virtual void setMethodCallHandler(MethodCallHandler handler) = 0;
    // Sends a call out. Throws PlatformException when the runner reports a
    // failure and MissingPluginException when it has no such method.
    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) = 0;

    static NativeRunner &instance();
    // nullptr restores the runner of this desktop.
    static void setInstance(std::shared_ptr<NativeRunner> runner);
};
