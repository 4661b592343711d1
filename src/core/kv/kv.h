#pragma once

#include <QString>
#include <QStringList>

#include <coroutine>
#include <functional>
#include <optional>
#include <stdexcept>

// Raised when a key is read as another kind than it was written with.
class KVTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Outcome of a write: the store's success flag. It can be used as a bool
// right away or awaited by a coroutine; the in-memory view is already
// updated when the call returns, the file follows shortly after.
class KVWrite {
public:
    explicit KVWrite(bool ok)
        : _ok(ok)
    {
    }
    operator bool() const { return _ok; }
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept { }
    bool await_resume() const noexcept { return _ok; }

private:
    bool _ok;
};

// Process-wide key-value settings store: integers, doubles and strings under
// text keys, kept in memory and persisted to one file in the data directory.
// System keys are used as given; user keys are prefixed with the signed-in
// user's id (from the session context) and "_". All operations run on the UI thread.
class KV {
public:
    using TextTransform = std::function<QString(const QString &)>;

    // Loads the file once; a second call does nothing.
    static void init();

    // The cipher of encrypted strings. Without one, an encrypted read or
    // write raises instead of touching the plain value.
    static void setCipher(TextTransform encrypt, TextTransform decrypt);

    static bool containsKey(const QString &key);
    // Every key the store holds, as stored (user keys with their prefix).
    static QStringList sysKeys();
    static bool containsUserKey(const QString &key);

    static bool getSysBool(const QString &key, std::optional<bool> defV = std::nullopt);
    static bool getUserBool(const QString &key, bool def = false);
    static std::optional<qint64> getSysInt(const QString &key, std::optional<qint64> def = std::nullopt);
    static std::optional<qint64> getUserInt(const QString &key, std::optional<qint64> def = std::nullopt);
    static std::optional<double> getSysDouble(const QString &key);
    static std::optional<QString> getSysString(
        const QString &key, std::optional<QString> def = std::nullopt, bool decrypt = false);
    static std::optional<QString> getUserString(
        const QString &key, std::optional<QString> def = std::nullopt);

    static KVWrite saveSysInt(const QString &key, qint64 value);
    static KVWrite saveSysBool(const QString &key, bool value);
    static KVWrite saveSysDouble(const QString &key, double value);
    static KVWrite saveSysString(const QString &key, std::optional<QString> value, bool encrypt = false);
    static KVWrite removeSys(const QString &key);
    static KVWrite saveUserInt(const QString &key, qint64 value);
    static KVWrite saveUserBool(const QString &key, bool value);
    static KVWrite saveUserString(const QString &key, std::optional<QString> value);
    static KVWrite removeUser(const QString &key);
    // Every user key of that user (an account that is gone leaves nothing).
    static KVWrite removeUserScope(const QString &userId);

    // Writes pending changes now (also done on quit); false when the file
    // could not be written.
    static bool flush();
    // The file the store persists to.
    static QString filePath();

    // Tests: forget everything in memory and read `path` (or the default
    // file) on the next init. Keeps the cipher unless told.
    static void resetForTest(const QString &path = QString());
    static void clearHooksForTest();

    static QString _getUserKey(const QString &key);
};
