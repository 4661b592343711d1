#pragma once

#include "core/auto/auto_result.h"
#include "core/methodchannel/method_call.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <optional>

// Pages a desktop shortcut opens.
enum class ShortcutTarget { AddSpend, AddIncome, Statistics, Search };

std::optional<ShortcutTarget> shortcutTargetForId(const QString &id);

// Handler of calls coming from the native runner, owned by the root page.
// What the root page and the automation subsystem do is reached through
// the hooks, so the handler itself needs no window.
class NativeCallHandler : public QObject {
    Q_OBJECT
public:
    using AutoResult = ::AutoResult;
    struct Hooks {
        std::function<void()> markOpenedExternally;
        std::function<bool()> isLockScreenUp;
        std::function<void(ShortcutTarget)> openShortcutPage;
        std::function<QCoro::Task<AutoResult>(QString)> receiveAutoShortcuts;
        // Started without waiting; its answer is not used.
        std::function<QCoro::Task<bool>(QVariantMap)> processXCallback;
    };
    static constexpr int kShortcutDelayMs = 250;

    explicit NativeCallHandler(Hooks hooks, QObject *parent = nullptr);

    QCoro::Task<QVariant> handle(MethodCall call);
    // The handler to give NativeMethodChannel::init; it stops acting once
    // this object (the root page's state) is gone.
    MethodCallHandler asMethodCallHandler();

private:
    void openAfterDelay(ShortcutTarget target);
    Hooks _hooks;
};
