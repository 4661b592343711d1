#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Random values and one-way digests of secrets. Tokens and codes are kept
// only as digests; passwords only as Argon2id digests (libsodium).
namespace Secrets {
// Must run once before any other call (libsodium's own start-up).
bool init();
// `bytes` random bytes as lower-case hexadecimal.
QString randomHex(int bytes);
// A random decimal code of `digits` digits (leading zeros kept).
QString randomDigits(int digits);
// SHA-256 hexadecimal of the UTF-8 text: for tokens and codes, which are
// long random values, so a fast digest is enough.
QString digest(const QString &text);
// Argon2id digest string of a password (salt and parameters included).
QString hashPassword(const QString &password);
// An empty `stored` (no account) takes the same time and never matches.
bool verifyPassword(const QString &stored, const QString &password);
// Whether a stored digest was made with other settings than new ones are,
// so a sign-in that proved the password stores it afresh.
bool passwordDigestIsOld(const QString &stored);
// Argon2 runs allowed at once (19 MiB each; a digest of older settings
// counts for as many as its memory); the rest wait their turn. 0 or less:
// a quarter of the cores, 1 to 4, so checks never take every core.
void setPasswordChecksAtOnce(int n);
// Called on the thread of a check that has to wait for its turn: `away`
// before it waits, `back` once its check is done, so the server can serve
// others with that thread's share meanwhile. Set by the server; none by default.
void setPasswordWaitHooks(void (*away)(), void (*back)());
// Checks waiting for their turn now.
int passwordChecksWaiting();
// Tests: runs inside every check's turn, before the check (holds checks busy).
void setPasswordCheckGateForTest(std::function<void()> gate);
// Equality that takes the same time wherever the texts differ.
bool sameText(const QString &a, const QString &b);
} // namespace Secrets
