/*
 * Checks how a call coming in from the platform turns into actions of the app. The handler acts
 * only through its Hooks, and hooksFor points each of them at a Recorder that the test then reads.
 * The hooks hold a plain pointer, so a Recorder has to outlive every call that can still reach it.
 * Shortcut pages open some time after the reply, which is why tests pump the event loop before
 * they look.
 */
#include "core/methodchannel/native_call_handler.h"

#include "support/await.h"

#include <gtest/gtest.h>

namespace {
struct Recorder {
    int externalOpens = 0;
    // Read through the hook at the moment the handler asks, so a test may set it after the hooks
    // were made.
    bool lockScreenUp = false;
    QList<ShortcutTarget> opened;
    QList<QString> payloads;
    QList<QVariantMap> xcallbacks;
};

// A free coroutine instead of a capturing lambda: parameters are copied into the coroutine frame,
// while captures would stay in a lambda object that may be gone sooner.
QCoro::Task<NativeCallHandler::AutoResult> acceptPayload(Recorder *r, QString payload)
{
    r->payloads.append(payload);
    co_return NativeCallHandler::AutoResult { true, std::nullopt };
}

QCoro::Task<bool> recordXCallback(Recorder *r, QVariantMap map)
{
    r->xcallbacks.append(map);
    co_return true;
}

NativeCallHandler::Hooks hooksFor(Recorder *r)
{
    NativeCallHandler::Hooks h;
    h.markOpenedExternally = [r] { ++r->externalOpens; };
    h.isLockScreenUp = [r] { return r->lockScreenUp; };
    h.openShortcutPage = [r](ShortcutTarget t) { r->opened.append(t); };
    h.receiveAutoShortcuts = [r](QString p) { return acceptPayload(r, std::move(p)); };
    h.processXCallback = [r](QVariantMap m) { return recordXCallback(r, std::move(m)); };
    return h;
}

// Waits (bounded) for the delayed page opening.
void waitForOpen(const Recorder &r)
{
    // The result is dropped on purpose: if the time runs out, the caller's check on the number of
    // opened pages fails.
    pumpUntil([&] { return !r.opened.isEmpty(); }, 2000);
}
} // namespace

TEST(NativeCallHandler, ShortcutIdsOpenTheirPagesAfterTheReply)
{
    const std::pair<const char *, ShortcutTarget> cases[] = {
        { "com.corveltech.dovane.fltand.add_spend", ShortcutTarget::AddSpend },
        { "com.corveltech.dovane.fltand.add_income", ShortcutTarget::AddIncome },
        { "com.corveltech.dovane.fltand.statics", ShortcutTarget::Statistics },
        { "com.corveltech.dovane.fltand.search", ShortcutTarget::Search },
    };
    for (const auto &[id, target] : cases) {
        Recorder r;
        NativeCallHandler handler(hooksFor(&r));
        // A shortcut click is answered without a value, and the page must still be closed when
        // that reply is there.
        const QVariant reply
            = awaitTask(handler.handle({ QStringLiteral("clickShortcut"), QString::fromLatin1(id) }));
        EXPECT_FALSE(reply.isValid());
        EXPECT_EQ(r.externalOpens, 1);
        EXPECT_TRUE(r.opened.isEmpty()) << "the page opens later, not before the reply";
        waitForOpen(r);
        ASSERT_EQ(r.opened.size(), 1) << id;
        EXPECT_EQ(r.opened.first(), target);
    }
}

TEST(NativeCallHandler, UnknownShortcutStillCountsAsAnExternalOpen)
{
    Recorder r;
    NativeCallHandler handler(hooksFor(&r));
    awaitTask(handler.handle(
        { QStringLiteral("clickShortcut"), QStringLiteral("com.corveltech.dovane.fltand.other") }));
    // An argument that is no text opens nothing either, but like the unknown id it counts as an
    // external open, which makes two.
    awaitTask(handler.handle({ QStringLiteral("clickShortcut"), 42 }));
    // Twice the delay, so a page wrongly scheduled would have opened by the time of the checks.
    pumpEvents(NativeCallHandler::kShortcutDelayMs * 2);
    EXPECT_EQ(r.externalOpens, 2);
    EXPECT_TRUE(r.opened.isEmpty());
}

TEST(NativeCallHandler, NothingOpensOverTheLockScreenOrAfterTheRootPageIsGone)
{
    Recorder locked;
    locked.lockScreenUp = true;
    NativeCallHandler handler(hooksFor(&locked));
    awaitTask(handler.handle(
        { QStringLiteral("clickShortcut"), QStringLiteral("com.corveltech.dovane.fltand.search") }));

    Recorder gone;
    // Held by pointer so that it can be destroyed while its page opening is still pending.
    auto doomed = std::make_unique<NativeCallHandler>(hooksFor(&gone));
    awaitTask(doomed->handle(
        { QStringLiteral("clickShortcut"), QStringLiteral("com.corveltech.dovane.fltand.search") }));
    // Taken while the handler lives and called after it is gone: the function must notice that and
    // answer as not implemented.
    const MethodCallHandler channelHandler = doomed->asMethodCallHandler();
    doomed.reset();

    pumpEvents(NativeCallHandler::kShortcutDelayMs * 2);
    EXPECT_TRUE(locked.opened.isEmpty());
    EXPECT_TRUE(gone.opened.isEmpty());
    EXPECT_THROW(
        awaitTask(channelHandler({ QStringLiteral("clickShortcut"), QString() })), MissingPluginException);
}

TEST(NativeCallHandler, AutomationPayloadMustBeAText)
{
    Recorder r;
    NativeCallHandler handler(hooksFor(&r));
    // A number is answered with a result map and a message for the sender, not with an exception,
    // and the payload never reaches the hook.
    const QVariantMap bad
        = awaitTask(handler.handle({ QStringLiteral("receiveDovaneAutoToShortcuts"), 12 })).toMap();
    EXPECT_EQ(bad.value(QStringLiteral("result")), QVariant(false));
    EXPECT_EQ(bad.value(QStringLiteral("message")).toString(), QStringLiteral("参数错误"));
    EXPECT_TRUE(r.payloads.isEmpty());

    const QVariantMap ok = awaitTask(
        handler.handle({ QStringLiteral("receiveDovaneAutoToShortcuts"), QStringLiteral("{\"a\":1}") }))
                               .toMap();
    EXPECT_EQ(ok.value(QStringLiteral("result")), QVariant(true));
    // The key is present without a value, since the hook gave no message; a receiver can rely on
    // finding both keys.
    EXPECT_TRUE(ok.contains(QStringLiteral("message")));
    EXPECT_FALSE(ok.value(QStringLiteral("message")).isValid());
    EXPECT_EQ(r.payloads, QList<QString> { QStringLiteral("{\"a\":1}") });
    EXPECT_EQ(r.externalOpens, 0);
}

TEST(NativeCallHandler, LinkHandOffIsPassedOnAndUnknownMethodsAreNotImplemented)
{
    Recorder r;
    NativeCallHandler handler(hooksFor(&r));
    const QVariantMap link { { QStringLiteral("url"),
                                 QStringLiteral("https://www.dovane.com/auto/addbill?m=1") },
        { QStringLiteral("fromApp"), QStringLiteral("x") } };
    EXPECT_FALSE(awaitTask(handler.handle({ QStringLiteral("handleDovaneURL"), link })).isValid());
    // Gives a link hook still pending after the reply a chance to run.
    pumpEvents(10);
    EXPECT_EQ(r.externalOpens, 1);
    ASSERT_EQ(r.xcallbacks.size(), 1);
    EXPECT_EQ(r.xcallbacks.first(), link);

    // Written out instead of EXPECT_THROW because the text of the exception is checked too.
    try {
        awaitTask(handler.handle({ QStringLiteral("clickShortcutV2"), QVariant() }));
        ADD_FAILURE() << "expected the not-implemented answer";
    } catch (const MissingPluginException &e) {
        EXPECT_EQ(e.message, QStringLiteral("Not implemented"));
    }
}
