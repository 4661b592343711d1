/*
 * Answers calls from the native runner by method name and reaches the rest of the app through
 * hooks, which may be unset. Shortcuts and links are answered at once while their work goes on; an
 * automation call is answered only when its hook has finished. Weak pointers cover the delayed
 * page opening and the handler given to the channel, since both can outlast this object.
 */
#include "core/methodchannel/native_call_handler.h"

#include "core/async/fire_and_forget.h"

#include <QTimer>

std::optional<ShortcutTarget> shortcutTargetForId(const QString &id)
{
    static const std::pair<const char *, ShortcutTarget> table[] = {
        { "com.corveltech.dovane.fltand.add_spend", ShortcutTarget::AddSpend },
        { "com.corveltech.dovane.fltand.add_income", ShortcutTarget::AddIncome },
        { "com.corveltech.dovane.fltand.statics", ShortcutTarget::Statistics },
        { "com.corveltech.dovane.fltand.search", ShortcutTarget::Search },
    };
    for (const auto &[key, target] : table) {
        if (id == QLatin1String(key))
            return target;
    }
    return std::nullopt;
}

NativeCallHandler::NativeCallHandler(Hooks hooks, QObject *parent)
    : QObject(parent)
    , _hooks(std::move(hooks))
{
}

namespace {
// Both parameters are held by value in the coroutine frame, so the work can finish after the
// handler and its hooks are gone.
QCoro::Task<> runXCallback(std::function<QCoro::Task<bool>(QVariantMap)> process, QVariantMap args)
{
    co_await process(std::move(args));
}

QCoro::Task<QVariant> notImplemented()
{
    throw MissingPluginException(QStringLiteral("Not implemented"));
    // Never reached, but it makes this function a coroutine, so the exception travels in the task
    // to whoever awaits it.
    co_return QVariant();
}
} // namespace

QCoro::Task<QVariant> NativeCallHandler::handle(MethodCall call)
{
    if (call.method == QLatin1String("clickShortcut")) {
        if (_hooks.markOpenedExternally)
            _hooks.markOpenedExternally();
        const auto target = shortcutTargetForId(call.arguments.toString());
        // toString also converts numbers, hence the type check; a wrong type or unknown id opens
        // nothing and still gets the normal empty answer.
        if (target && call.arguments.typeId() == QMetaType::QString)
            openAfterDelay(*target);
        co_return QVariant();
    }
    if (call.method == QLatin1String("receiveDovaneAutoToShortcuts")) {
        // Remains the answer when the argument is not text or the hook is unset.
        AutoResult r { false, QStringLiteral("参数错误") };
        if (call.arguments.typeId() == QMetaType::QString && _hooks.receiveAutoShortcuts)
            r = co_await _hooks.receiveAutoShortcuts(call.arguments.toString());
        co_return QVariantMap { { QStringLiteral("result"), r.result },
            { QStringLiteral("message"), r.message ? QVariant(*r.message) : QVariant() } };
    }
    if (call.method == QLatin1String("handleDovaneURL")) {
        if (_hooks.markOpenedExternally)
            _hooks.markOpenedExternally();
        if (_hooks.processXCallback)
            fireAndForget(runXCallback(_hooks.processXCallback, call.arguments.toMap()), "handleDovaneURL");
        co_return QVariant();
    }
    co_return co_await notImplemented();
}

void NativeCallHandler::openAfterDelay(ShortcutTarget target)
{
    QPointer<NativeCallHandler> self = this;
    QTimer::singleShot(kShortcutDelayMs, this, [self, target] {
        // The root page may have gone, and no page opens over the lock screen.
        if (!self)
            return;
        // Asked once the 250 ms are over, so a lock screen raised meanwhile also counts; the
        // shortcut is then dropped, not retried.
        if (self->_hooks.isLockScreenUp && self->_hooks.isLockScreenUp())
            return;
        if (self->_hooks.openShortcutPage)
            self->_hooks.openShortcutPage(target);
    });
}

namespace {
// A free function because its parameters are copied into the coroutine frame; the captures of a
// coroutine lambda would live only as long as the lambda object.
QCoro::Task<QVariant> dispatch(QPointer<NativeCallHandler> handler, MethodCall call)
{
    if (!handler)
        throw MissingPluginException(QStringLiteral("Not implemented"));
    co_return co_await handler->handle(std::move(call));
}
} // namespace

MethodCallHandler NativeCallHandler::asMethodCallHandler()
{
    QPointer<NativeCallHandler> self = this;
    return [self](MethodCall call) { return dispatch(self, std::move(call)); };
}
