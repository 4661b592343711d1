#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the records ask of the rest of the application beyond the session
// (texts, ids and a few settings). The application wires each hook once at
// start-up; tests install their own. Calling a hook that was never wired is a
// programming error and throws std::logic_error naming it, except the random
// source, which has a working default. The app wires the signed-in user and
// the base currency to its session; a program without one leaves them empty.
struct RecordServices {
    // The current language's text of a message key ("spend", "income" ...).
    std::function<QString(const QString &key)> text;
    // A new local bill id: epoch milliseconds followed by six random digits.
    std::function<qint64()> generateId;
    // The server region mark in force.
    std::function<QString()> regionMark;
    // This device's id, when known.
    std::function<std::optional<QString>()> deviceId;
    // A per-user integer setting, none when absent.
    std::function<std::optional<qint64>(const QString &key)> userInt;
    // A random integer in [0, bound); the system generator unless replaced.
    std::function<quint32(quint32 bound)> random;

    static RecordServices &instance();
    // Back to nothing wired (the system random generator).
    static void reset();
};

// Shorthands that throw when the hook is missing.
QString recordText(const QString &key);
qint64 recordGenerateId();
QString recordRegionMark();
std::optional<QString> recordDeviceId();
std::optional<qint64> recordUserInt(const QString &key);
quint32 recordRandom(quint32 bound);

// The session's base currency and signed-in user id (empty when nobody, and
// in a program without a session).
QString recordBaseCurrency();
QString recordLoginUserId();

// Wires the two session facts above; done once by the program that has a
// session, and never undone by RecordServices::reset().
void wireRecordSession(std::function<QString()> baseCurrency, std::function<QString()> loginUserId);
