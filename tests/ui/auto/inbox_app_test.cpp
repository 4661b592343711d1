/*
 * Runs the built application as a child process on a seeded temporary data directory and checks it
 * from outside. Calls go in over the app's local channel, and the effects are read back from its
 * SQLite file and its printed log. SetUp seeds the data and prepares the environment and socket
 * name, start() launches a process with them, and waitUntilServing() has to succeed before a
 * payload is sent. TearDown ends what is still running before the directories go.
 */
#include "core/methodchannel/desktop_native_runner.h"
#include "support/await.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The shipped program on a data directory of its own with the demo user
// signed in, its private channel in a runtime directory of the test's own.
class InboxAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && runtime.isValid());
        // The XDG rules for a runtime directory ask for access by its owner alone, mode 0700, and
        // this directory is passed to the app as XDG_RUNTIME_DIR below.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess seed;
        // Seeding has to finish before the app starts, so that the app finds the demo user and the
        // accounts the test counts on. The exit code is checked too, because a seeder that ran and
        // failed would otherwise show up later as a puzzling balance.
        seed.start(QStringLiteral(DOVANE_DEMO_DATA), { data.path(), QStringLiteral("0") });
        ASSERT_TRUE(seed.waitForFinished(60000));
        ASSERT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().toStdString();
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DOVANE_DATA_DIR"), data.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The offscreen platform lets the app build its windows on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The developer lines the test reads are off in a normal run.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("dovane.debug=true"));
        // The name is computed from the same two directories the child gets through its
        // environment. If either one differed, the test would call a socket that the app does not
        // listen on.
        socket = DesktopNativeRunner::serverNameFor(data.path(), runtime.path());
    }
    // Runs before the members are destroyed, so no child still uses the temporary directories when
    // they are deleted. In a passing run the second process has already left and just the first is
    // killed.
    void TearDown() override
    {
        for (QProcess *p : { &first, &second }) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        // The QSqlDatabase handles in rows() are locals and gone by now, which Qt requires before
        // a connection is removed. A name that was never added is ignored.
        QSqlDatabase::removeDatabase(QStringLiteral("inbox_app_test"));
    }

    // The channels are merged because the log lines go to standard error, while the test reads a
    // single stream with readAll(). A failed ASSERT in here leaves this helper but not the test
    // that called it.
    void start(QProcess &p, const QStringList &args = {})
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(DOVANE_APP), args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // The running app answers once its root page took the channel: before
    // that a call is only queued.
    bool waitUntilServing()
    {
        return pumpUntil(
            [this] {
                // No handler knows "ping", so the error "notImplemented" is the sign of success:
                // something behind the channel looked at the call. A timed-out try yields no
                // reply, counts as false and is repeated until the 60 seconds are over.
                const auto r = awaitTask(
                    DesktopNativeRunner::sendCalls(socket, { { QStringLiteral("ping"), QVariant() } }, 500),
                    3000);
                return r && r->at(0).errorCode == QStringLiteral("notImplemented");
            },
            60000);
    }

    // Returns one map per row, keyed by column name. A database that does not open and a query
    // that fails both give an empty vector, just like a query without hits, so callers must check
    // the size before they index.
    std::vector<QVariantMap> rows(const QString &sql)
    {
        // The named connection is reused between calls, since adding the same name again would
        // replace the one in use.
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("inbox_app_test"))
            ? QSqlDatabase::database(QStringLiteral("inbox_app_test"))
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inbox_app_test"));
        db.setDatabaseName(QDir(data.path()).filePath(QStringLiteral("dovaneapp.db")));
        // Read-only keeps the test from changing the file under the running app. The busy timeout
        // makes a query wait up to 5 seconds for a lock held by the app's own write.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        std::vector<QVariantMap> out;
        if (!db.open())
            return out;
        QSqlQuery q(db);
        if (!q.exec(sql))
            return out;
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
            out.push_back(m);
        }
        return out;
    }

    // Declared before the processes and therefore destroyed after them, as members go in reverse
    // order.
    QTemporaryDir data;
    QTemporaryDir runtime;
    QProcessEnvironment env;
    QString socket;
    QProcess first;
    QProcess second;
};

} // namespace

// A payload through the running app's own channel becomes a bill with its
// balance change and its link row; a second launch with a "dvgoto" link
// hands the link over and leaves.
TEST_F(InboxAppTest, PayloadAndHandOffReachTheRunningApp)
{
    start(first);
    ASSERT_TRUE(waitUntilServing()) << first.readAll().toStdString();

    const QString payload
        = QStringLiteral(R"({"userId":"demo-user","billType":0,"amount":12.5,"categroyId":901,)"
                         R"("assetId":701,"remark":"inbox","logId":"log-e2e"})");
    const auto replies
        = awaitTask(DesktopNativeRunner::sendCalls(
                        socket, { { QStringLiteral("receiveDovaneAutoToShortcuts"), payload } }, 20000),
            30000);
    // Three things can go wrong and are told apart here: no reply at all, an error reply, and a
    // proper reply whose "result" is false.
    ASSERT_TRUE(replies.has_value());
    ASSERT_FALSE(replies->at(0).isError()) << replies->at(0).errorMessage.toStdString();
    const QVariantMap reply = replies->at(0).result.toMap();
    EXPECT_EQ(reply.value(QStringLiteral("result")), QVariant(true))
        << reply.value(QStringLiteral("message")).toString().toStdString();

    const auto bills
        = rows(QStringLiteral("SELECT money, platform, assetid FROM user_bill WHERE remark = 'inbox'"));
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_DOUBLE_EQ(bills[0].value(QStringLiteral("money")).toDouble(), 12.5);
    EXPECT_EQ(bills[0].value(QStringLiteral("platform")).toInt(), 122);
    const auto cash = rows(QStringLiteral("SELECT money FROM user_asset WHERE id = 701"));
    ASSERT_EQ(cash.size(), 1u);
    // The demo account 701 starts at 820.5, so an expense of 12.5 must leave 808.
    EXPECT_DOUBLE_EQ(cash[0].value(QStringLiteral("money")).toDouble(), 820.5 - 12.5);
    // The link row is polled for, while the bill and the balance are read once right after the
    // reply.
    EXPECT_TRUE(pumpUntil(
        [this] {
            return rows(QStringLiteral("SELECT id FROM auto_bill_save_log4 WHERE logId = 'log-e2e'")).size()
                == 1;
        },
        10000));

    // Another user's payload is refused and writes nothing.
    const auto refused = awaitTask(DesktopNativeRunner::sendCalls(socket,
        { { QStringLiteral("receiveDovaneAutoToShortcuts"),
            QStringLiteral(R"({"userId":"intruder","amount":1,"categroyId":1})") } }));
    // A refusal is an ordinary reply with "result" false, so the optional must still hold a value.
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->at(0).result.toMap().value(QStringLiteral("result")), QVariant(false));

    start(second, { QStringLiteral("dvgoto://www.dovane.com/auto/addbill?amount=5&remark=handed") });
    // The second process gets the same environment, hence the same data directory, and must end by
    // itself with code 0 while the first keeps running.
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second launch stays";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first instance took the link (its developer log names what it got).
    QByteArray printed;
    EXPECT_TRUE(pumpUntil(
        [&] {
            // readAll() empties the buffer and may cut a line in two, so the pieces are collected
            // and the whole text is searched again. The text looked for stops before the link's
            // query.
            printed += first.readAll();
            return printed.contains("app link: dvgoto://www.dovane.com/auto/addbill");
        },
        15000))
        << printed.right(2000).toStdString();
}
