#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the records ask of the rest of the application: texts, the base
// currency, the signed-in user, ids and a few settings. The application wires
// each hook once at start-up; tests install their own. Calling a hook that was
// never wired is a programming error and throws std::logic_error naming it,
// except the two that have a working default (base currency, random).
struct RecordServices {
    // The current language's text of a message key ("spend", "income" ...).
    std::function<QString(const QString &key)> text;
    // The user's base currency code. The per-user settings own it; until
    // they are wired the setting's default, "CNY", applies.
    std::function<QString()> baseCurrency;
    // The signed-in user's id; empty while nobody is signed in.
    std::function<QString()> loginUserId;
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
    // Back to nothing wired (base currency "CNY", the system random generator).
    static void reset();
};

// Shorthands that throw when the hook is missing.
QString recordText(const QString &key);
QString recordBaseCurrency();
QString recordLoginUserId();
qint64 recordGenerateId();
QString recordRegionMark();
std::optional<QString> recordDeviceId();
std::optional<qint64> recordUserInt(const QString &key);
quint32 recordRandom(quint32 bound);
