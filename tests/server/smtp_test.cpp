// Codes mailed through an SMTP relay: a small fake relay on 127.0.0.1
// records each dialogue; the server mails the code it would otherwise
// write to the outbox, and never sends the password or the code to a relay
// that cannot protect them.
#include "app/smtp_sender.h"
#include "server/server_fixture.h"
#include "support/await.h"
#include "util/server_log.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Answers one dialogue after another on its own thread with blocking
// sockets; keeps the commands and the messages it was given.
class FakeRelay {
public:
    // Returns only once run() has bound a port or failed, so port() is settled afterwards. On
    // failure it stays 0, which start() asserts against.
    explicit FakeRelay(bool offerStartTls)
        : _offerStartTls(offerStartTls)
    {
        _thread = std::thread([this] { run(); });
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _port != 0 || _failed; });
    }
    // run() looks at the flag only between dialogues, so one under way is finished first. The join
    // must come before the members go, since the thread uses the mutex and the list.
    ~FakeRelay()
    {
        _stop = true;
        _thread.join();
    }
    // Needs no lock: the port is written once, before the constructor's wait ends.
    quint16 port() const { return _port; }

    // One connection, stored only when it has ended. Commands stand in the order received, with
    // their arguments, so an AUTH line still carries its credentials.
    struct Session {
        QStringList commands;
        QByteArray message; // what came after DATA, up to the lone dot
    };
    // Waits until `n` dialogues have ended; false after a watchdog's worth.
    bool awaitSessions(int n)
    {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(30), [&] { return int(_sessions.size()) >= n; });
    }
    // Returns a copy, so a test can inspect it while the relay thread goes on appending.
    std::vector<Session> sessions()
    {
        std::lock_guard lock(_mutex);
        return _sessions;
    }

private:
    // The listener and its sockets are created and used on this one thread, as Qt sockets require;
    // the blocking waits replace an event loop. Port 0 lets the system pick a free one.
    void run()
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            std::lock_guard lock(_mutex);
            _failed = true;
            _changed.notify_all();
            return;
        }
        {
            std::lock_guard lock(_mutex);
            _port = server.serverPort();
        }
        _changed.notify_all();
        while (!_stop) {
            // The short wait bounds how long an idle relay takes to notice _stop.
            if (!server.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            Session s = serve(*socket);
            // Locked only after serve() returns, so a slow dialogue never blocks sessions() or
            // awaitSessions().
            std::lock_guard lock(_mutex);
            _sessions.push_back(std::move(s));
            _changed.notify_all();
        }
    }

    // Ends on QUIT, or when readLine() gives up because the client hung up or stayed silent for
    // ten seconds. Either way what was heard is returned, so a client that leaves early still
    // counts as a session.
    Session serve(QTcpSocket &socket)
    {
        Session s;
        auto say = [&](const QByteArray &line) {
            socket.write(line + "\r\n");
            socket.waitForBytesWritten(5000);
        };
        auto readLine = [&]() -> std::optional<QByteArray> {
            while (!socket.canReadLine())
                if (!socket.waitForReadyRead(10000))
                    return std::nullopt;
            // Trimming drops the CRLF. An empty line comes back as an empty array, not nullopt, so
            // the blank line after the headers doesn't end the loop.
            return socket.readLine().trimmed();
        };
        say("220 fake relay");
        while (const auto line = readLine()) {
            s.commands << QString::fromUtf8(*line);
            // Four letters are enough to tell the verbs apart: "MAIL FROM:<...>" gives "MAIL",
            // which like RCPT falls through to the plain 250 below.
            const QByteArray verb = line->left(4).toUpper();
            if (verb == "EHLO") {
                // In a multi-line reply "250-" announces more lines and "250 " closes it, so the
                // AUTH line must come last.
                if (_offerStartTls)
                    say("250-fake\r\n250-STARTTLS");
                say("250 AUTH PLAIN");
            } else if (verb == "AUTH") {
                say("235 ok");
            } else if (verb == "DATA") {
                say("354 go on");
                while (const auto body = readLine()) {
                    if (*body == ".")
                        break;
                    // Lines are joined with a bare "\n", which is why the test looks for "\n\n" to
                    // find the end of the headers.
                    s.message += *body + "\n";
                }
                say("250 queued");
            } else if (verb == "QUIT") {
                say("221 bye");
                break;
            } else {
                say("250 ok");
            }
        }
        socket.disconnectFromHost();
        return s;
    }

    const bool _offerStartTls;
    std::atomic<bool> _stop { false };
    // Guards _port, _failed and _sessions while the relay thread changes them; _changed is
    // notified after each change.
    std::mutex _mutex;
    std::condition_variable _changed;
    quint16 _port = 0;
    bool _failed = false;
    std::vector<Session> _sessions;
    std::thread _thread;
};

const QString kPassword = QStringLiteral("relay-pass-9f3k");

class SmtpTest : public ::testing::Test {
protected:
    // The relay has to run first, because its port goes into the configuration the server starts
    // with.
    void start(bool offerStartTls, SmtpSettings::Security security)
    {
        relay = std::make_unique<FakeRelay>(offerStartTls);
        ASSERT_NE(relay->port(), 0);
        ServerConfig &c = fixture.config();
        c.mailMode = QStringLiteral("smtp");
        c.smtp.host = QStringLiteral("127.0.0.1");
        c.smtp.port = relay->port();
        c.smtp.security = security;
        c.smtp.user = QStringLiteral("owner");
        c.smtp.password = kPassword;
        c.smtp.from = QStringLiteral("books@example.org");
        ASSERT_TRUE(fixture.start());
    }
    // A 200 doesn't tell whether the mail went out: it is also the answer when the relay is
    // refused. Tests wait for the dialogue or the log instead.
    TestClient::Answer askCode(const QString &address)
    {
        return fixture.client().post(
            QStringLiteral("account/getverifycode"), { { "v", address }, { "t", "1" } });
    }
    // Declared before the fixture and so destroyed after it: the relay outlives the server that
    // talks to it.
    std::unique_ptr<FakeRelay> relay;
    ServerFixture fixture;
};

TEST_F(SmtpTest, TheCodeIsMailedAndRegistersTheAddress)
{
    start(false, SmtpSettings::Security::None);
    const QString address = QStringLiteral("ann@example.org");
    ASSERT_EQ(askCode(address).ec(), 200);
    ASSERT_TRUE(relay->awaitSessions(1));
    const FakeRelay::Session s = relay->sessions().front();

    EXPECT_TRUE(s.commands.contains(QStringLiteral("MAIL FROM:<books@example.org>")));
    EXPECT_TRUE(s.commands.contains(QStringLiteral("RCPT TO:<ann@example.org>")));
    const QStringList auth = s.commands.filter(QRegularExpression(QStringLiteral("^AUTH PLAIN ")));
    ASSERT_EQ(auth.size(), 1);
    // "AUTH PLAIN " is 11 characters long. The decoded text is NUL, user, NUL, password; the
    // length 7 (1 + 5 + 1) is given because the literal begins with a NUL and would otherwise be
    // read as empty.
    EXPECT_EQ(QByteArray::fromBase64(auth.front().mid(11).toLatin1()),
        QByteArray("\0owner\0", 7) + kPassword.toUtf8());

    // The body is base64 after the blank line ending the headers.
    const qsizetype blank = s.message.indexOf("\n\n");
    ASSERT_GT(blank, 0);
    EXPECT_TRUE(s.message.left(blank).contains("To: <ann@example.org>"));
    const QString body = QString::fromUtf8(QByteArray::fromBase64(s.message.mid(blank + 2)));
    // Twelve characters from an alphabet without 0, 1, i, l and o; the word boundaries keep out
    // pieces of longer words.
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("\\b([23456789a-hjkmnp-z]{12})\\b")).match(body);
    ASSERT_TRUE(m.hasMatch()) << body.toStdString();
    const QString code = m.captured(1);

    EXPECT_TRUE(fixture.outboxCode(address).isEmpty()) << "a mailed code is not written to the outbox";
    const Json v { { "name", "Ann" }, { "gender", "0" }, { "pwd", toStd(Security::md5Hex("pw")) },
        { "code", toStd(code) }, { "account", toStd(address) }, { "avatar", nullptr } };
    // Registering with the code read from the mail shows it is the one the server expects.
    EXPECT_EQ(
        fixture.client().post(QStringLiteral("account/register"), { { "v", dumpJsonText(v) } }).ec(), 200);
    for (const QString &line : ServerLog::recentForTest()) {
        EXPECT_FALSE(line.contains(code)) << line.toStdString();
        EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
    }
}

// A relay that does not offer STARTTLS where it is required hears neither
// the password nor the message; the owner reads why in the log.
TEST_F(SmtpTest, ARelayWithoutStartTlsGetsNoPasswordAndNoCode)
{
    start(false, SmtpSettings::Security::StartTls);
    ASSERT_EQ(askCode(QStringLiteral("bob@example.org")).ec(), 200);
    ASSERT_TRUE(relay->awaitSessions(1));
    const FakeRelay::Session s = relay->sessions().front();
    ASSERT_FALSE(s.commands.isEmpty());
    EXPECT_TRUE(s.commands.front().startsWith(QStringLiteral("EHLO ")));
    // Only these verbs are ruled out; a closing QUIT would be fine.
    EXPECT_TRUE(s.commands.filter(QRegularExpression(QStringLiteral("^(AUTH|MAIL|RCPT|DATA)"))).isEmpty())
        << s.commands.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(s.message.isEmpty());
    // The failure is logged by the mail thread once the dialogue ended.
    pollUntil(
        [] {
            return !ServerLog::recentForTest()
                        .filter(QStringLiteral("could not mail bob@example.org"))
                        .isEmpty();
        },
        30000);
    // Read afresh after the poll, whose result is not checked: if the line never came, the size
    // check below fails. Exactly one line also rules out a repeated report.
    const QStringList failures
        = ServerLog::recentForTest().filter(QStringLiteral("could not mail bob@example.org"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().contains(QStringLiteral("STARTTLS")));
    EXPECT_FALSE(failures.front().contains(kPassword));
}

TEST(SmtpConfigTest, RefusesSettingsThatWouldLoseOrExposeCodes)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        const char *host;
        const char *from;
        SmtpSettings::Security security;
        bool accepted;
    };
    using Sec = SmtpSettings::Security;
    for (const Case &k :
        { Case { "relay with STARTTLS", "mail.example.org", "books@example.org", Sec::StartTls, true },
            Case { "relay with TLS", "mail.example.org", "books@example.org", Sec::Tls, true },
            Case { "plain to this machine", "127.0.0.1", "books@example.org", Sec::None, true },
            Case { "plain beyond this machine", "mail.example.org", "books@example.org", Sec::None, false },
            Case { "no host", "", "books@example.org", Sec::StartTls, false },
            Case { "no sender", "mail.example.org", "", Sec::StartTls, false },
            Case { "sender with a line break", "mail.example.org", "a@b.org\r\nRCPT TO:<x@y.org>",
                Sec::StartTls, false } }) {
        SCOPED_TRACE(k.name);
        ServerConfig c;
        c.dataDir = dir.path();
        c.mailMode = QStringLiteral("smtp");
        c.smtp.host = QString::fromLatin1(k.host);
        c.smtp.from = QString::fromLatin1(k.from);
        c.smtp.security = k.security;
        // finish() returns an empty text when it accepts the settings and the reason otherwise.
        // For "plain beyond this machine" the text is not empty, so false matches accepted ==
        // false.
        EXPECT_EQ(c.finish().isEmpty(), k.accepted) << c.finish().toStdString();
    }
    // The word for the security in the file is checked when it is read.
    QFile f(dir.filePath(QStringLiteral("server.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"mail": {"mode": "smtp", "host": "mail.example.org", "security": "ssl3"}})");
    f.close();
    ServerConfig c;
    QString error;
    // The table above sets the enum directly and can't hold an unknown word; only reading a file
    // can meet one, and the error must quote it.
    EXPECT_FALSE(c.readFile(f.fileName(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ssl3")));
}

} // namespace
