#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Sign-in kind codes: also the "platform" of a user and the value stored
// under "login_platform".
namespace LoginKind {
constexpr int kPhone = 2;
constexpr int kWeibo = 3;
constexpr int kQQ = 5;
constexpr int kEmail = 6;
constexpr int kWeChat = 7;
constexpr int kApple = 10;
constexpr int kHuawei = 11;
} // namespace LoginKind

// The input checks and small computations of the sign-in, registration and
// password pages, apart from any widget.
class LoginRules {
public:
    static constexpr int kPasswordMin = 6;
    static constexpr int kPasswordMax = 20;
    static constexpr qint64 kCodeRequestGapMs = 10000;

    // The messages that are the same in every language.
    static QString accountEmpty();
    static QString codeEmpty();
    static QString codeWrong();

    // User-perceived characters: surrogate pairs count once.
    static int charCount(const QString &text);

    // Sign-in: the trimmed password's length; none when it may be sent.
    static std::optional<QString> signInPasswordError(const QString &password);
    // Registration and new passwords: too short after trimming, too long before.
    static std::optional<QString> newPasswordError(const QString &password);
    // 6 for an account with "@", 2 otherwise.
    static int passwordKind(const QString &account);
    // The code type sent with a code request for the verification page's mode.
    static int codeTypeForMode(int mode);

    // The local check of a typed code against the digest the server gave:
    // MD5 of account, separator and code. No digest: every code fails.
    static bool checkVerifyCode(
        const QString &account, const QString &code, const std::optional<QString> &digest);
    // The separator shared with the server (a deployment setting).
    static QString verifyCodeSeparator();
};

// Per-account limit of code requests: one per 10,000 ms for each account,
// counted from the request whether or not it succeeded.
class VerifyCodeThrottle {
public:
    // True (and the time recorded) when a request for `account` may go now.
    bool tryStart(const QString &account, qint64 nowMs);

private:
    QHash<QString, qint64> _last;
};
