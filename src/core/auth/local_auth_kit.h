#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// A failed biometric check as the platform reports it ("NotAvailable",
// "NotEnrolled", or the platform's own code).
class BioAuthError : public std::runtime_error {
public:
    BioAuthError(QString code, const QString &message)
        : std::runtime_error(message.toStdString())
        , _code(std::move(code))
    {
    }
    const QString &code() const { return _code; }

private:
    QString _code;
};

// The local app lock of the signed-in user: its kind (-1 none, 1
// biometrics, 2 code, 3 both), the 4-digit code and when unlocking is due.
// Stored per user in the settings store; the code only as a salted PBKDF2
// digest, so nothing on the device gives it back.
class LocalAuthKit {
public:
    static constexpr int Security_Protect_NONE = -1;
    static constexpr qint64 Security_Auth_Interval = 60000;

    static void init();
    static bool isNotSet() { return _securityType == Security_Protect_NONE; }
    static int securityType() { return _securityType; }
    // lastTimeMs < 0: due now; 0: just unlocked; otherwise due after more
    // than the interval.
    static bool needAuth(qint64 lastTimeMs);
    static QCoro::Task<> saveSecurityType(int type, std::optional<QString> code = std::nullopt);
    // Whether `code` is the stored code. A code kept as plain digits is never
    // accepted; one an older version kept encrypted is checked once and
    // stored again as a digest.
    static bool verifySecurityCode(const QString &code);
    static bool hasSecurityCode();
    // The stored form of a code: "pbkdf2-sha256$iterations$salt$digest".
    static QString digestOf(const QString &code);
    static constexpr int kDigestIterations = 120000;
    static bool isSecurityBioSupported();
    // 1 verified, -1 refused or failed, 0 not available here.
    static QCoro::Task<int> showBioAuth();

    // Platform hooks. Biometrics are offered only where the platform check
    // says so (never on the desktop); the verifier asks the platform and
    // throws BioAuthError on failure.
    using PlatformCheck = std::function<bool()>;
    using BioVerifier = std::function<QCoro::Task<bool>(QString reason)>;
    static void setBioPlatformCheck(PlatformCheck check);
    static void setBioVerifier(BioVerifier verifier);

    static void resetForTest();

    static const QString kSecurityProtect; // "securityProtect"
    static const QString kSecurityPinCode; // "securityPinCode"
    static const QString kBioAuthOpen; // "isBioAuthOpen"

private:
    static int _securityType;
};
