#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Where the server hands its mail: an SMTP relay of the owner's.
struct SmtpSettings {
    // STARTTLS after the greeting (required), TLS from the first byte, or
    // nothing at all, which only a relay on this machine may use.
    enum class Security { StartTls, Tls, None };
    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString user; // empty: no AUTH
    QString password; // never logged
    QString from;
    int timeoutMs = 15000; // for each step of the dialogue

    // "starttls", "tls" or "none"; false for any other word.
    static bool securityFromText(const QString &text, Security *out);
};

struct MailMessage {
    QString to;
    QString subject;
    QString body; // plain text, lines joined by "\n"
};

// Sends one message over one SMTP dialogue. False with the step that failed
// and the relay's reply code; neither the password nor the message is in it.
bool sendSmtp(const SmtpSettings &settings, const MailMessage &message, QString *why);

// Mail goes out from a thread of its own, so no request (nor the database
// lock its transaction holds) waits for the relay. A message that cannot be
// sent goes to `onFailure` with the reason.
class MailQueue {
public:
    using Failure = std::function<void(const MailMessage &, const QString &why)>;
    MailQueue(SmtpSettings settings, Failure onFailure);
    // Sends what is queued already, then stops.
    ~MailQueue();
    MailQueue(const MailQueue &) = delete;
    MailQueue &operator=(const MailQueue &) = delete;

    void post(MailMessage message);

private:
    void run();

    const SmtpSettings _settings;
    const Failure _onFailure;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<MailMessage> _queue;
    bool _stopping = false;
    std::thread _thread;
};
