/*
 * Keeps settings in one in-memory map that is loaded from a JSON file on first use and written
 * back as a whole. Lookups and changes reach the map through ready(), which loads the file first.
 * A save changes the map at once, marks it dirty and starts a timer; the file follows when the
 * timer fires, on quit or on flush(). The user variants only build a prefixed key and then take
 * the same path as the system ones. Encrypted strings are transformed before they enter the map,
 * so map and file hold the same text.
 */
#include "core/kv/kv.h"
#include "core/session/session_context.h"

#include "common/json/json.h"
#include "core/config/app_paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <cmath>
#include <limits>
#include <variant>

namespace {

using Value = std::variant<qint64, double, QString>;

// Writes are coalesced: many saves in a burst (a window resize) become one
// file write shortly after the last of them.
constexpr int kFlushDelayMs = 300;

// A double that JSON cannot carry keeps its kind through this wrapper.
const char *const kDoubleTag = "$double";

// `dirty` means the map has changes the file lacks. scheduleFlush() sets it; a successful write()
// or a test reset clears it.
struct Store {
    QMap<QString, Value> values;
    bool loaded = false;
    bool dirty = false;
    QString path;
    // The application object owns the timer. The QPointer turns null when that object is
    // destroyed, so scheduleFlush() then creates a new timer instead of using a dangling one.
    QPointer<QTimer> timer;
    KV::TextTransform encrypt;
    KV::TextTransform decrypt;

    ~Store()
    {
        if (dirty)
            write();
    }

    QString file() const
    {
        return path.isEmpty() ? AppPaths::dataDir() + QStringLiteral("/settings.json") : path;
    }

    // On failure `dirty` stays set, so the next save, flush or quit tries again.
    bool write()
    {
        Json root = Json::object();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const std::string key = toStd(it.key());
            if (const auto *i = std::get_if<qint64>(&it.value())) {
                root[key] = static_cast<std::int64_t>(*i);
            } else if (const auto *d = std::get_if<double>(&it.value())) {
                // JSON has no NaN or infinity, and nlohmann would print them as null. Minus
                // infinity is therefore stored as {"$double": "-inf"}, which read() turns back
                // into a double.
                if (std::isfinite(*d))
                    root[key] = *d;
                else
                    root[key] = Json { { kDoubleTag, std::isnan(*d) ? "nan" : (*d > 0 ? "inf" : "-inf") } };
            } else {
                root[key] = toStd(std::get<QString>(it.value()));
            }
        }
        // QSaveFile fills a temporary file and replaces the real one only in commit(), so a
        // failure midway leaves the previous settings in place. An error in out.write() makes
        // commit() fail too, hence the single check.
        QSaveFile out(file());
        if (!out.open(QIODevice::WriteOnly)) {
            qWarning() << "设置文件无法写入" << out.fileName() << out.errorString();
            return false;
        }
        out.write(dumpJson(root));
        if (!out.commit()) {
            qWarning() << "设置文件写入失败" << out.fileName() << out.errorString();
            return false;
        }
        dirty = false;
        return true;
    }

    void read()
    {
        values.clear();
        QFile in(file());
        // A missing file is the normal first start: the map stays empty and nothing is logged.
        if (!in.exists())
            return;
        if (!in.open(QIODevice::ReadOnly)) {
            qWarning() << "设置文件无法读取" << in.fileName() << in.errorString();
            return;
        }
        const Json root = parseJsonOrDiscarded(in.readAll());
        // Closed before the rename below, because Windows can refuse to rename an open file.
        in.close();
        if (!root.is_object()) {
            // Keep the unreadable file for diagnosis instead of overwriting it.
            const QString aside = in.fileName() + QStringLiteral(".bad-")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            QFile::rename(in.fileName(), aside);
            qWarning() << "设置文件损坏, 已移至" << aside;
            return;
        }
        // The JSON type decides the kind a key has from now on, and the typed getters insist on
        // it. Values of other types, such as true or null, are skipped.
        for (auto it = root.begin(); it != root.end(); ++it) {
            const QString key = fromStd(it.key());
            const Json &v = it.value();
            if (v.is_number_integer())
                values.insert(key, static_cast<qint64>(v.get<std::int64_t>()));
            else if (v.is_number_float())
                values.insert(key, v.get<double>());
            else if (v.is_string())
                values.insert(key, fromStd(v.get<std::string>()));
            else if (v.is_object() && v.contains(kDoubleTag) && v[kDoubleTag].is_string()) {
                const std::string t = v[kDoubleTag].get<std::string>();
                const double inf = std::numeric_limits<double>::infinity();
                values.insert(key,
                    t == "inf"        ? inf
                        : t == "-inf" ? -inf
                                      : std::numeric_limits<double>::quiet_NaN());
            }
        }
    }

    void scheduleFlush()
    {
        dirty = true;
        auto *app = QCoreApplication::instance();
        // Without an application object there is no event loop to fire a timer, so the change is
        // written immediately.
        if (!app) {
            write();
            return;
        }
        if (!timer) {
            timer = new QTimer(app);
            timer->setSingleShot(true);
            timer->setInterval(kFlushDelayMs);
            QObject::connect(timer, &QTimer::timeout, app, [this] {
                if (dirty)
                    write();
            });
            // The event loop can end before the delay has run out, so quitting writes what is
            // still pending.
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] {
                if (dirty)
                    write();
            });
        }
        // Starting a running timer restarts it: saves at 0, 100 and 250 ms lead to one write at
        // about 550 ms.
        timer->start();
    }
};

Store &store()
{
    static Store s;
    return s;
}

// KV::init() must keep using store() rather than this function, or the first access would recurse.
Store &ready()
{
    Store &s = store();
    if (!s.loaded)
        KV::init();
    return s;
}

// The pointer leads into the map, so use it before the next change to the store. Null means the
// key is absent.
const Value *lookup(const QString &key)
{
    Store &s = ready();
    auto it = s.values.constFind(key);
    return it == s.values.cend() ? nullptr : &it.value();
}

// A kind mismatch throws even when the caller passed a default; defaults cover only a missing key.
[[noreturn]] void wrongKind(const QString &key, const char *wanted)
{
    throw KVTypeError(QStringLiteral("设置项 %1 不是 %2").arg(key, QLatin1String(wanted)).toStdString());
}

std::optional<qint64> _getInt(const QString &key)
{
    const Value *v = lookup(key);
    if (!v)
        return std::nullopt;
    if (const auto *i = std::get_if<qint64>(v))
        return *i;
    wrongKind(key, "int");
}

std::optional<double> _getDouble(const QString &key)
{
    const Value *v = lookup(key);
    if (!v)
        return std::nullopt;
    if (const auto *d = std::get_if<double>(v))
        return *d;
    wrongKind(key, "double");
}

std::optional<QString> _getString(const QString &key, bool decrypt)
{
    const Value *v = lookup(key);
    if (!v)
        return std::nullopt;
    const auto *text = std::get_if<QString>(v);
    if (!text)
        wrongKind(key, "string");
    if (!decrypt)
        return *text;
    if (!store().decrypt)
        throw std::logic_error("settings store has no cipher for encrypted strings");
    return store().decrypt(*text);
}

// Booleans are stored as integers, and only 1 counts as true. A default of true applies only while
// the key is absent: a stored 0 still gives false.
bool _getBool(const QString &key, bool def)
{
    if (def && !lookup(key))
        return true;
    const auto stored = _getInt(key);
    return stored && *stored == 1;
}

// The returned success refers to the map. A failed file write shows up later, in the log or as
// false from flush().
KVWrite _set(const QString &key, Value value)
{
    Store &s = ready();
    s.values.insert(key, std::move(value));
    s.scheduleFlush();
    return KVWrite(true);
}

KVWrite _remove(const QString &key)
{
    Store &s = ready();
    // Removing an absent key still succeeds but causes no file write.
    if (s.values.remove(key) > 0)
        s.scheduleFlush();
    return KVWrite(true);
}

KVWrite _setString(const QString &key, const std::optional<QString> &value, bool encrypt)
{
    if (!value)
        return _remove(key);
    if (!encrypt)
        return _set(key, *value);
    // Checked before _set(), so a missing cipher throws with the old value still in place.
    if (!store().encrypt)
        throw std::logic_error("settings store has no cipher for encrypted strings");
    return _set(key, store().encrypt(*value));
}

} // namespace

void KV::init()
{
    Store &s = store();
    if (s.loaded)
        return;
    s.read();
    s.loaded = true;
}

// Uses store() directly, so setting the cipher does not trigger loading the file.
void KV::setCipher(TextTransform encrypt, TextTransform decrypt)
{
    store().encrypt = std::move(encrypt);
    store().decrypt = std::move(decrypt);
}

// With id "42", "theme" becomes "42_theme". With nobody signed in the key stays "theme", the same
// entry the system functions use.
QString KV::_getUserKey(const QString &key)
{
    const QString id = SessionContext::instance().loginUserId();
    return id.isEmpty() ? key : id + QLatin1Char('_') + key;
}

bool KV::containsKey(const QString &key)
{
    return lookup(key) != nullptr;
}
bool KV::containsUserKey(const QString &key)
{
    return containsKey(_getUserKey(key));
}

bool KV::getSysBool(const QString &key, std::optional<bool> defV)
{
    return _getBool(key, defV.value_or(false));
}
bool KV::getUserBool(const QString &key, bool def)
{
    return _getBool(_getUserKey(key), def);
}

std::optional<qint64> KV::getSysInt(const QString &key, std::optional<qint64> def)
{
    const auto v = _getInt(key);
    return v ? v : def;
}

std::optional<qint64> KV::getUserInt(const QString &key, std::optional<qint64> def)
{
    return getSysInt(_getUserKey(key), def);
}

std::optional<double> KV::getSysDouble(const QString &key)
{
    return _getDouble(key);
}

std::optional<QString> KV::getSysString(const QString &key, std::optional<QString> def, bool decrypt)
{
    const auto v = _getString(key, decrypt);
    return v ? v : def;
}

std::optional<QString> KV::getUserString(const QString &key, std::optional<QString> def)
{
    return getSysString(_getUserKey(key), def, false);
}

KVWrite KV::saveSysInt(const QString &key, qint64 value)
{
    return _set(key, value);
}
KVWrite KV::saveSysBool(const QString &key, bool value)
{
    return _set(key, qint64(value ? 1 : 0));
}
KVWrite KV::saveSysDouble(const QString &key, double value)
{
    return _set(key, value);
}
KVWrite KV::saveSysString(const QString &key, std::optional<QString> value, bool encrypt)
{
    return _setString(key, value, encrypt);
}
KVWrite KV::removeSys(const QString &key)
{
    return _remove(key);
}
KVWrite KV::saveUserInt(const QString &key, qint64 value)
{
    return saveSysInt(_getUserKey(key), value);
}
KVWrite KV::saveUserBool(const QString &key, bool value)
{
    return saveSysBool(_getUserKey(key), value);
}
KVWrite KV::saveUserString(const QString &key, std::optional<QString> value)
{
    return _setString(_getUserKey(key), value, false);
}
KVWrite KV::removeUser(const QString &key)
{
    return _remove(_getUserKey(key));
}

// The separator belongs to the prefix, so removing user "12" matches "12_theme" but not
// "123_theme". An empty id is refused with false, since its prefix would be a bare "_".
KVWrite KV::removeUserScope(const QString &userId)
{
    if (userId.isEmpty())
        return KVWrite(false);
    Store &s = ready();
    const QString prefix = userId + QLatin1Char('_');
    bool removed = false;
    for (auto it = s.values.begin(); it != s.values.end();) {
        if (it.key().startsWith(prefix)) {
            // erase() returns the following entry; advancing the erased iterator would be invalid.
            it = s.values.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        s.scheduleFlush();
    return KVWrite(true);
}

QStringList KV::sysKeys()
{
    return ready().values.keys();
}

// Returns true when nothing is pending. The timer is stopped first because this call takes over
// its write.
bool KV::flush()
{
    Store &s = store();
    if (s.timer)
        s.timer->stop();
    return !s.dirty || s.write();
}

QString KV::filePath()
{
    return store().file();
}

// Pending changes are dropped, not written: the timer is stopped and `dirty` cleared before the
// path changes, so old values cannot end up in the new file.
void KV::resetForTest(const QString &path)
{
    Store &s = store();
    if (s.timer)
        s.timer->stop();
    s.values.clear();
    s.dirty = false;
    s.loaded = false;
    s.path = path;
}

void KV::clearHooksForTest()
{
    store().encrypt = nullptr;
    store().decrypt = nullptr;
}
