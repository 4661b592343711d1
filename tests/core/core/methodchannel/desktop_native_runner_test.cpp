/*
 * Exercises the desktop end of the method channel over a real local socket. One runner owns the
 * socket by listening on it, other launches reach it through the static sendCalls and handOff, and
 * calls that come too early wait in the runner until a handler is set. sendCalls brings back one
 * reply for each call, while handOff only tells whether the calls were taken. The tests further
 * down cover where the socket lives and who may use it, the line format on the wire, the answers
 * to outgoing calls and the reading of launch arguments.
 */
#include "core/methodchannel/desktop_native_runner.h"

#include "core/methodchannel/native_call_handler.h"
#include "generated/l10n/s.h"
#include "support/await.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cstring>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
// Plays the app with the three outcomes a reply can carry: a value, a platform error with its own
// code, and a missing plugin. The call is taken by value, so the coroutine frame owns its copy.
QCoro::Task<QVariant> echoHandler(MethodCall call)
{
    if (call.method == QLatin1String("echo"))
        co_return call.arguments;
    if (call.method == QLatin1String("fail"))
        throw PlatformException(QStringLiteral("E_FAIL"), QStringLiteral("it failed"));
    throw MissingPluginException(QStringLiteral("Not implemented"));
}

class DesktopNativeRunnerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test gets its own folder and
    // socket path and cannot meet a running app or another test's runner.
    QString socketName() const { return dir.filePath(QStringLiteral("ch.sock")); }
    QTemporaryDir dir;
};
} // namespace

TEST_F(DesktopNativeRunnerTest, SecondLaunchHandsItsCallsToTheRunningInstance)
{
    DesktopNativeRunner first(socketName());
    ASSERT_TRUE(first.listen());
    first.setMethodCallHandler(echoHandler);

    // Same path as the first runner: the refused listen must leave the first one's socket in
    // place, since the calls below are still sent to it.
    DesktopNativeRunner second(socketName());
    EXPECT_FALSE(second.listen()) << "only one instance owns the channel";

    const QVariantMap map { { QStringLiteral("url"), QStringLiteral("https://a.b/c") },
        { QStringLiteral("n"), 3 } };
    // Three calls go out together and are told apart by position in the reply list: 0 is the echo,
    // 1 the platform error, 2 the missing plugin.
    const auto replies = awaitTask(DesktopNativeRunner::sendCalls(socketName(),
        { { QStringLiteral("echo"), map }, { QStringLiteral("fail"), QVariant() },
            { QStringLiteral("nope"), 1 } }));
    ASSERT_TRUE(replies.has_value());
    ASSERT_EQ(replies->size(), 3);
    EXPECT_FALSE(replies->at(0).isError());
    EXPECT_EQ(replies->at(0).result.toMap().value(QStringLiteral("url")).toString(),
        QStringLiteral("https://a.b/c"));
    // The number crosses the socket as JSON text, so it is read back by value and not compared
    // with the int variant that was sent.
    EXPECT_EQ(replies->at(0).result.toMap().value(QStringLiteral("n")).toLongLong(), 3);
    EXPECT_EQ(replies->at(1).errorCode, QStringLiteral("E_FAIL"));
    // An exception cannot cross the process border; the missing plugin arrives as this code
    // together with the exception's text.
    EXPECT_EQ(replies->at(2).errorCode, QStringLiteral("notImplemented"));
    EXPECT_EQ(replies->at(2).errorMessage, QStringLiteral("Not implemented"));
}

// A call that comes before start-up installs the handler is answered with
// the handler's own answer once it ran, never with an early empty one (a
// caller that retries on it would save its bill twice).
TEST_F(DesktopNativeRunnerTest, CallsBeforeTheHandlerWaitForItAndForTheirAnswer)
{
    DesktopNativeRunner runner(socketName());
    ASSERT_TRUE(runner.listen());
    // The route for calls of this very process: no socket is involved, yet the call waits in the
    // same queue as the ones handed over.
    runner.queueIncoming({ QStringLiteral("clickShortcut"), QStringLiteral("own-launch") });
    // Started but not awaited: its reply cannot come before the handler is set further down, so
    // waiting for it here would never succeed.
    auto sent = DesktopNativeRunner::sendCalls(
        socketName(), { { QStringLiteral("clickShortcut"), QStringLiteral("handed") } });
    // The bytes only arrive while the event loop turns. Without this wait the handler could be set
    // before the call was queued, and the test would no longer cover waiting.
    ASSERT_TRUE(pumpUntil([&runner] { return runner.waitingCalls() == 2; }));
    // A second launch only needs the call taken: it may quit before start-up ends.
    EXPECT_TRUE(awaitTask(DesktopNativeRunner::handOff(
        socketName(), { { QStringLiteral("clickShortcut"), QStringLiteral("second launch") } })));
    // Own launch, handed and second launch: the hand-off has already returned true although no
    // handler has seen its call.
    EXPECT_EQ(runner.waitingCalls(), 3);

    QStringList seen;
    runner.setMethodCallHandler([&seen](MethodCall call) -> QCoro::Task<QVariant> {
        seen.append(call.arguments.toString());
        co_return QStringLiteral("stored ") + call.arguments.toString();
    });
    const auto replies = awaitTask(std::move(sent));
    ASSERT_TRUE(replies.has_value());
    ASSERT_EQ(replies->size(), 1);
    EXPECT_EQ(replies->at(0).result.toString(), QStringLiteral("stored handed"));
    // The queue keeps the order of arrival across both routes, so the launch's own call runs
    // before the ones that came over the socket.
    EXPECT_EQ(seen,
        (QStringList {
            QStringLiteral("own-launch"), QStringLiteral("handed"), QStringLiteral("second launch") }));
    EXPECT_EQ(runner.waitingCalls(), 0);
}

TEST_F(DesktopNativeRunnerTest, NoInstanceMeansNoHandOffAndAStaleSocketIsReclaimed)
{
    EXPECT_FALSE(awaitTask(
        DesktopNativeRunner::handOff(socketName(), { { QStringLiteral("clickShortcut"), QString() } }, 500)));

    // A socket file left by a crashed instance does not block the next start.
    QFile stale(socketName());
    // A plain file is enough to occupy the path, so listen has to clear the name before it can
    // bind.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    DesktopNativeRunner runner(socketName());
    EXPECT_TRUE(runner.listen());
}

TEST_F(DesktopNativeRunnerTest, TheChannelIsPrivateToItsUser)
{
    DesktopNativeRunner runner(socketName());
    ASSERT_TRUE(runner.listen());
#ifdef Q_OS_UNIX
    // Looks at the socket file itself. Read and write for group and others are what is ruled out;
    // the owner's bits are not checked.
    const QFile::Permissions perms = QFile::permissions(socketName());
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
#endif
}

#ifdef Q_OS_UNIX
// Without a runtime folder of this user's alone (none, or a shared one such
// as the temp folder) the socket goes into a 0700 folder of our own under
// the data folder, narrowed again if someone widened it; never elsewhere.
TEST_F(DesktopNativeRunnerTest, WithoutAPrivateRuntimeFolderTheSocketStaysInOurOwnFolder)
{
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // Qt's flags use one hex digit for each of owner, user, group and others, so 0x7777 is read,
    // write and execute for everybody, unlike an octal mode.
    ASSERT_TRUE(QFile::setPermissions(shared, QFile::Permissions(0x7777)));
    const QString own = QDir(data).filePath(QStringLiteral("ipc"));
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const struct {
        const char *name;
        QString runtime;
    } cases[] = { { "no runtime folder", QString() }, { "a shared runtime folder", shared },
        { "the temp folder", QDir::tempPath() } };
    // Each pass ends by opening the folder to all, so the first case shows that it is created
    // narrow and the next two show that it is narrowed again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = DesktopNativeRunner::serverNameFor(data, c.runtime);
        EXPECT_EQ(QFileInfo(name).absolutePath(), own);
        // Qt may also report separate bits for the current user, so the value is masked to owner,
        // group and others before the comparison.
        EXPECT_EQ(QFile::permissions(own) & (ownerOnly | others), ownerOnly);
        // Widened by someone: narrowed again before use.
        ASSERT_TRUE(QFile::setPermissions(own, QFile::Permissions(0x7777)));
    }
    // The last pass left the folder open to all; the round trip below starts from the narrow state
    // again.
    QFile::setPermissions(own, ownerOnly);
    DesktopNativeRunner runner(DesktopNativeRunner::serverNameFor(data, QString()));
    ASSERT_TRUE(runner.listen());
    EXPECT_TRUE(awaitTask(DesktopNativeRunner::handOff(
        runner.serverName(), { { QStringLiteral("clickShortcut"), QStringLiteral("x") } })));

    // A private runtime folder is used as it is.
    QTemporaryDir runtime;
    // QTemporaryDir creates its folder for the owner alone, which makes it a private one.
    // absolutePath drops the socket's file name and leaves the folder to compare.
    EXPECT_EQ(QFileInfo(DesktopNativeRunner::serverNameFor(data, runtime.path())).absolutePath(),
        QFileInfo(runtime.path()).absoluteFilePath());
}
#endif

#ifdef Q_OS_LINUX
// Another OS user listening first where this user's instance would be: the
// launch gives it nothing (no link, no payload) and takes it for no instance.
TEST_F(DesktopNativeRunnerTest, ALaunchHandsNothingToAnotherUsersListener)
{
    // Changing to another user id needs root, so an ordinary run reports this test as skipped and
    // not as passed.
    if (geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    // Carries one-byte marks from child to parent: L once it listens, then D if any payload byte
    // came in or N if none did.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // Encoded before the fork, so that the child only reads finished bytes and needs no Qt call or
    // allocation.
    const QByteArray path = QFile::encodeName(socketName());
    const pid_t child = fork();
    if (child == 0) {
        // Only plain system calls here: the child of a threaded process.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        // The address starts zeroed and one byte is held back, so the copied path stays
        // null-terminated.
        std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
        // The order matters. The bind comes first because the folder is closed to the other user,
        // the group changes before the user id because the right to change it goes with that id,
        // and listen comes last because Linux records the listener's credentials at that moment.
        if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0
            || syscall(SYS_setresgid, 65534, 65534, 65534) != 0
            || syscall(SYS_setresuid, 65534, 65534, 65534) != 0 || listen(fd, 4) != 0)
            _exit(2);
        // Ends the child if the expected connections never come, so that a blocked accept cannot
        // hang the test run.
        alarm(30);
        (void)!write(report[1], "L", 1);
        char buffer[4096];
        ssize_t total = 0;
        // One connection for handOff and one for sendCalls. Each is read until the launch closes
        // it, and the bytes of both are added up.
        for (int connection = 0; connection < 2; ++connection) {
            const int peer = accept(fd, nullptr, nullptr);
            for (ssize_t n; (n = read(peer, buffer, sizeof(buffer))) > 0;)
                total += n;
            close(peer);
        }
        (void)!write(report[1], total > 0 ? "D" : "N", 1);
        // Leaves without destructors or exit handlers: the child holds a copy of the fixture,
        // whose clean-up would delete the parent's folder.
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // With the parent's own write end closed, the reads below see the end of the pipe if the child
    // dies, where they would otherwise block.
    close(report[1]);
    char mark = 0;
    // Holds the launch back until the other user's socket is listening; an earlier try would only
    // find no instance.
    ASSERT_EQ(read(report[0], &mark, 1), 1);
    ASSERT_EQ(mark, 'L');
    EXPECT_FALSE(awaitTask(DesktopNativeRunner::handOff(socketName(),
        { { QStringLiteral("handleDovaneURL"),
            QVariantMap { { QStringLiteral("url"), QStringLiteral("dvgoto://goto/open_budget") } } } })));
    EXPECT_FALSE(awaitTask(DesktopNativeRunner::sendCalls(socketName(),
                               { { QStringLiteral("receiveDovaneAutoToShortcuts"), QStringLiteral("{}") } }))
                     .has_value());
    // Blocks until the child has seen both connections close, so the mark covers everything the
    // two launches sent.
    ASSERT_EQ(read(report[0], &mark, 1), 1);
    EXPECT_EQ(mark, 'N') << "the other user's listener received something";
    close(report[0]);
    waitpid(child, nullptr, 0);
}
#endif

TEST_F(DesktopNativeRunnerTest, GarbageLinesGetAnErrorAndTheConnectionKeepsWorking)
{
    DesktopNativeRunner runner(socketName());
    ASSERT_TRUE(runner.listen());
    runner.setMethodCallHandler(echoHandler);

    QLocalSocket socket;
    socket.connectToServer(socketName());
    ASSERT_TRUE(socket.waitForConnected(2000));
    // A newline ends each message, and one write carries two of them: the broken first line must
    // not cost the second its answer.
    socket.write("this is not json\n{\"id\":5,\"method\":\"echo\",\"arguments\":\"hi\"}\n");
    QList<Json> replies;
    // Runner and client share this thread, so both only progress while events are pumped. The loop
    // gives up after 100 rounds of 10 ms.
    for (int i = 0; i < 100 && replies.size() < 2; ++i) {
        pumpEvents(10);
        while (socket.canReadLine())
            replies.append(parseJsonOrDiscarded(socket.readLine().trimmed()));
    }
    ASSERT_EQ(replies.size(), 2);
    // The broken line has no id to answer to, so it gets only an error, while the valid one gets
    // its id 5 back.
    EXPECT_EQ(replies[0]["error"]["code"], "bad_request");
    EXPECT_EQ(replies[1]["id"], 5);
    EXPECT_EQ(replies[1]["result"], "hi");
}

// Every call the app makes gets an answer its caller reads as "not on this
// computer"; only a name the app never calls is not implemented.
TEST_F(DesktopNativeRunnerTest, EveryCallTheAppMakesIsAnswered)
{
    DesktopNativeRunner runner(socketName());
    QList<QUrl> opened;
    // Takes the place of the real opener, so no browser starts and the test can see which
    // addresses got through.
    runner.setUrlOpener([&opened](const QUrl &u) {
        opened.append(u);
        return true;
    });
    // An empty QVariant here means answered without a value, which differs from the exception an
    // unknown name raises.
    const std::pair<const char *, QVariant> answers[] = {
        { "requestNotificationAuthorization", QVariant(qint64(0)) },
        { "addDovaneAutoToShortcuts", QVariant(S::dovane_auto_how_add_unavailable()) },
        { "updateVeskAutoBillLogFinalSnapshot", QVariant(false) },
        { "autoIsSupport", QVariant(false) },
        { "autoIsReady", QVariant(false) },
        { "autoStart", QVariant(false) },
        { "showAntiPeepGuide", QVariant(false) },
        { "sendSystemNotification", QVariant() },
        { "updateShortcutData", QVariant() },
        { "autoStop", QVariant() },
        { "refreshWidgetKit", QVariant() },
        { "showCommentDialog", QVariant() },
    };
    for (const auto &[method, answer] : answers)
        EXPECT_EQ(awaitTask(runner.invokeMethod(QString::fromLatin1(method), QVariant())), answer) << method;
    EXPECT_THROW(
        awaitTask(runner.invokeMethod(QStringLiteral("launchRockets"), QVariant())), MissingPluginException);
    awaitTask(runner.invokeMethod(QStringLiteral("playVideo"),
        QVariantMap { { QStringLiteral("url"), QStringLiteral("https://v.test/a.mp4") } }));
    // A link to a local file is refused with a platform error before the opener is reached, so the
    // count below stays at one.
    EXPECT_THROW(awaitTask(runner.invokeMethod(QStringLiteral("playVideo"),
                     QVariantMap { { QStringLiteral("url"), QStringLiteral("file:///etc/passwd") } })),
        PlatformException);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://v.test/a.mp4")));
}

TEST(DesktopNativeRunnerArguments, LaunchArgumentsBecomeIncomingCalls)
{
    // Six arguments give three calls: the form with an equals sign is one, the bare option takes
    // the argument after it as its value, and the https link is the third. The file link and the
    // unknown option are dropped.
    const auto calls = DesktopNativeRunner::callsFromArguments(
        { QStringLiteral("--shortcut=com.corveltech.dovane.fltand.search"), QStringLiteral("--shortcut"),
            QStringLiteral("com.corveltech.dovane.fltand.add_income"),
            QStringLiteral("https://www.dovane.com/wechat-auth?code=1"), QStringLiteral("file:///tmp/x"),
            QStringLiteral("--verbose") });
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].method, QStringLiteral("clickShortcut"));
    EXPECT_EQ(calls[0].arguments.toString(), QStringLiteral("com.corveltech.dovane.fltand.search"));
    EXPECT_EQ(calls[1].arguments.toString(), QStringLiteral("com.corveltech.dovane.fltand.add_income"));
    EXPECT_EQ(calls[2].method, QStringLiteral("handleDovaneURL"));
    EXPECT_EQ(calls[2].arguments.toMap().value(QStringLiteral("url")).toString(),
        QStringLiteral("https://www.dovane.com/wechat-auth?code=1"));
}
