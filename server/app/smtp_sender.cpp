#include "app/smtp_sender.h"

#include "app/server_config.h"

#include <QDateTime>
#include <QLocale>
#include <QSslSocket>
#include <QUuid>

namespace {

// One dialogue with the relay over a blocking socket (this runs on the
// queue's own thread, without an event loop).
class Dialogue {
public:
    Dialogue(const SmtpSettings &s, QString *why)
        : _s(s)
        , _why(why)
    {
    }

    bool connect()
    {
        if (_s.security == SmtpSettings::Security::Tls) {
            _socket.connectToHostEncrypted(_s.host, quint16(_s.port));
            if (!_socket.waitForEncrypted(_s.timeoutMs))
                return failed(QStringLiteral("TLS connection: %1").arg(_socket.errorString()));
        } else {
            _socket.connectToHost(_s.host, quint16(_s.port));
            if (!_socket.waitForConnected(_s.timeoutMs))
                return failed(QStringLiteral("connection: %1").arg(_socket.errorString()));
        }
        return expect(220, "greeting");
    }

    bool hello()
    {
        if (!command("EHLO " + helloName(), 250, "EHLO"))
            return false;
        if (_s.security != SmtpSettings::Security::StartTls || _socket.isEncrypted())
            return true;
        // Without it the password and the code would cross the network in the clear.
        if (!_lastReply.toUpper().contains("STARTTLS"))
            return failed(QStringLiteral("the relay does not offer STARTTLS"));
        if (!command("STARTTLS", 220, "STARTTLS"))
            return false;
        _socket.startClientEncryption();
        if (!_socket.waitForEncrypted(_s.timeoutMs))
            return failed(QStringLiteral("STARTTLS: %1").arg(_socket.errorString()));
        return command("EHLO " + helloName(), 250, "EHLO");
    }

    bool authenticate()
    {
        if (_s.user.isEmpty())
            return true;
        const QByteArray plain
            = QByteArray(1, '\0') + _s.user.toUtf8() + QByteArray(1, '\0') + _s.password.toUtf8();
        return command("AUTH PLAIN " + plain.toBase64(), 235, "AUTH");
    }

    bool send(const MailMessage &m)
    {
        if (!command("MAIL FROM:<" + _s.from.toUtf8() + ">", 250, "MAIL FROM")
            || !command("RCPT TO:<" + m.to.toUtf8() + ">", 250, "RCPT TO") || !command("DATA", 354, "DATA"))
            return false;
        if (!write(content(m)))
            return false;
        return expect(250, "message");
    }

    void quit()
    {
        write("QUIT\r\n");
        _socket.waitForBytesWritten(_s.timeoutMs);
        _socket.disconnectFromHost();
    }

private:
    QByteArray helloName() const
    {
        const QString at = _s.from.section(QLatin1Char('@'), 1);
        return at.isEmpty() ? QByteArray("localhost") : at.toUtf8();
    }

    QByteArray content(const MailMessage &m) const
    {
        auto encodedWord = [](const QString &text) { return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?="; };
        QByteArray out;
        out += "From: <" + _s.from.toUtf8() + ">\r\n";
        out += "To: <" + m.to.toUtf8() + ">\r\n";
        out += "Subject: " + encodedWord(m.subject) + "\r\n";
        out += "Date: "
            + QLocale::c()
                  .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                  .toLatin1()
            + " +0000\r\n";
        out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@"
            + helloName() + ">\r\n";
        out += "MIME-Version: 1.0\r\n";
        out += "Content-Type: text/plain; charset=utf-8\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        // Base64 lines never start with a dot, so nothing needs stuffing.
        const QByteArray body
            = QString(m.body).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8().toBase64();
        for (qsizetype i = 0; i < body.size(); i += 76)
            out += body.mid(i, 76) + "\r\n";
        out += ".\r\n";
        return out;
    }

    bool write(const QByteArray &data)
    {
        if (_socket.write(data) != data.size())
            return failed(QStringLiteral("write: %1").arg(_socket.errorString()));
        return true;
    }

    bool command(const QByteArray &line, int code, const char *step)
    {
        return write(line + "\r\n") && expect(code, step);
    }

    // Reads one reply (its continuation lines "NNN-" up to "NNN ") and
    // checks its code.
    bool expect(int code, const char *step)
    {
        _lastReply.clear();
        for (;;) {
            while (!_socket.canReadLine()) {
                if (_lastReply.size() + _socket.bytesAvailable() > 64 * 1024)
                    return failed(QStringLiteral("%1: reply too long").arg(QLatin1String(step)));
                if (!_socket.waitForReadyRead(_s.timeoutMs))
                    return failed(
                        QStringLiteral("%1: no reply (%2)").arg(QLatin1String(step), _socket.errorString()));
            }
            const QByteArray line = _socket.readLine();
            _lastReply += line;
            if (line.size() < 4 || line[3] != '-')
                break;
        }
        const int got = _lastReply.left(3).toInt();
        if (got != code)
            return failed(QStringLiteral("%1: the relay answered %2").arg(QLatin1String(step)).arg(got));
        return true;
    }

    bool failed(const QString &why)
    {
        if (_why)
            *_why = why;
        return false;
    }

    const SmtpSettings &_s;
    QString *_why;
    QSslSocket _socket;
    QByteArray _lastReply;
};

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

} // namespace

bool SmtpSettings::securityFromText(const QString &text, Security *out)
{
    if (text == QLatin1String("starttls"))
        *out = Security::StartTls;
    else if (text == QLatin1String("tls"))
        *out = Security::Tls;
    else if (text == QLatin1String("none"))
        *out = Security::None;
    else
        return false;
    return true;
}

bool sendSmtp(const SmtpSettings &settings, const MailMessage &message, QString *why)
{
    // An address is one line: a line break would start a command of its own.
    if (hasLineBreak(message.to) || hasLineBreak(settings.from) || message.to.isEmpty()) {
        if (why)
            *why = QStringLiteral("not a mail address");
        return false;
    }
    if (settings.security == SmtpSettings::Security::None && !isLoopbackAddress(settings.host)) {
        if (why)
            *why = QStringLiteral("a relay beyond this machine needs TLS");
        return false;
    }
    Dialogue d(settings, why);
    const bool sent = d.connect() && d.hello() && d.authenticate() && d.send(message);
    d.quit();
    return sent;
}

MailQueue::MailQueue(SmtpSettings settings, Failure onFailure)
    : _settings(std::move(settings))
    , _onFailure(std::move(onFailure))
{
    _thread = std::thread([this] { run(); });
}

MailQueue::~MailQueue()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void MailQueue::post(MailMessage message)
{
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(message));
    }
    _wake.notify_all();
}

void MailQueue::run()
{
    for (;;) {
        MailMessage next;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_queue.empty())
                return;
            next = std::move(_queue.front());
            _queue.pop_front();
        }
        QString why;
        if (!sendSmtp(_settings, next, &why) && _onFailure)
            _onFailure(next, why);
    }
}
