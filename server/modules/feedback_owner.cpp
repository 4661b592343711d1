/*
 * Turns two JSON files in the data directory, feedback.json and faq.json, into checked settings
 * and a sorted FAQ list. settings() and faq() each hand a parser to cachedRead, which keeps the
 * last result in statics behind a mutex and parses again when the file's fingerprint differs. A
 * missing or refused file yields the caller's fallback. The parsers differ in strictness: one bad
 * value makes readSettings drop the whole file, while readFaq skips a bad entry and keeps the
 * rest.
 */
#include "modules/feedback_owner.h"

#include "app/server_config.h"
#include "util/server_log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>

namespace {

constexpr int kMaxListed = 500; // ids per list of the owner's file
constexpr int kMaxFaqItems = 500;
constexpr int kMaxText = 3000;

// The app's own fallback, so a server without a file answers what the app
// would use offline.
Json defaultConfig()
{
    // Also the schema for the owner's "config": readSettings refuses keys absent here and takes
    // the expected kind of a value from the default's type.
    return Json { { "feedbackPrompt", "请描述您的问题或建议..." }, { "commentPrompt", "请输入评论..." },
        { "feedbackEnabled", true }, { "commentEnabled", true }, { "feedbackAttachmentEnabled", true },
        { "commentAttachmentEnabled", true }, { "guestFeedbackEnabled", false },
        { "guestCommentEnabled", false }, { "feedbackMaxContentLength", 3000 },
        { "commentMaxContentLength", 3000 }, { "maxAttachments", 10 }, { "maxUploadFileSize", 10485760 },
        { "faqEnabled", false }, { "createdAt", nullptr }, { "updatedAt", nullptr } };
}

// A missing key counts as success and adds nothing. On failure *out may already hold the ids
// before the bad one, so the caller must discard it.
bool idList(const Json &j, const char *key, QStringList *out, QString *error)
{
    if (!j.contains(key))
        return true;
    const Json &v = j[key];
    if (!v.is_array() || v.size() > size_t(kMaxListed)) {
        *error = QStringLiteral("\"%1\" is not a list of at most %2 ids").arg(key).arg(kMaxListed);
        return false;
    }
    for (const Json &e : v) {
        if (!e.is_string() || e.get<std::string>().empty() || e.get<std::string>().size() > 64) {
            *error = QStringLiteral("\"%1\" holds something that is not an id").arg(key);
            return false;
        }
        out->append(fromStd(e.get<std::string>()));
    }
    return true;
}

// Fingerprint of the last file read. The limit is part of it because parsed settings depend on the
// upload limit; present = false forces a read.
struct Cached {
    QString path;
    qint64 limit = 0;
    QDateTime time;
    qint64 size = -1;
    bool present = false;
};

// Reads the file again only when its time or size changed.
template<class T, class Parse>
T cachedRead(
    const QString &path, qint64 limit, QMutex &mutex, Cached &seen, T &value, const T &fallback, Parse parse)
{
    // Held through the check, the read and the copy made by return, since seen and value are
    // shared between calls.
    QMutexLocker lock(&mutex);
    const QFileInfo info(path);
    if (!info.exists()) {
        // Forgetting the fingerprint makes a file that comes back with its old time and size get
        // read again.
        seen = Cached {};
        value = fallback;
        return value;
    }
    if (seen.present && seen.path == path && seen.limit == limit && info.lastModified() == seen.time
        && info.size() == seen.size)
        return value;
    // Recorded before parsing, so a refused file is logged once and its fallback served until the
    // file or limit changes.
    seen = Cached { path, limit, info.lastModified(), info.size(), true };
    QFile f(path);
    QString error;
    // A file over 4 MiB is not parsed; error then stays empty and the log says "cannot be read".
    const std::optional<T> read = f.open(QIODevice::ReadOnly) && info.size() <= 4 * 1024 * 1024
        ? parse(f.readAll(), &error)
        : std::nullopt;
    if (!read) {
        ServerLog::warn(QStringLiteral("%1 is not taken: %2")
                            .arg(path, error.isEmpty() ? QStringLiteral("cannot be read") : error));
        value = fallback;
    } else {
        value = *read;
    }
    return value;
}

} // namespace

namespace FeedbackOwner {

// Starts from the defaults and lays the file's values over them. A non-empty *error is how
// settings() learns that the file was refused.
FeedbackSettings readSettings(const QByteArray &bytes, qint64 uploadLimit, QString *error)
{
    FeedbackSettings s;
    s.config = defaultConfig();
    // Copies the config into the typed fields, so it must run last. The smaller upload limit wins
    // and is written back: 10485760 with a server limit of 5242880 gives 5242880 in both places.
    auto finish = [&s, uploadLimit] {
        s.maxUploadBytes = std::min(s.config["maxUploadFileSize"].get<qint64>(), uploadLimit);
        s.config["maxUploadFileSize"] = s.maxUploadBytes;
        s.feedbackEnabled = s.config["feedbackEnabled"].get<bool>();
        s.commentEnabled = s.config["commentEnabled"].get<bool>();
        s.feedbackAttachments = s.config["feedbackAttachmentEnabled"].get<bool>();
        s.commentAttachments = s.config["commentAttachmentEnabled"].get<bool>();
        s.feedbackMaxLength = s.config["feedbackMaxContentLength"].get<qint64>();
        s.commentMaxLength = s.config["commentMaxContentLength"].get<qint64>();
        s.maxAttachments = s.config["maxAttachments"].get<qint64>();
        return s;
    };
    // Null bytes mean no file: the defaults come back and *error is untouched.
    if (bytes.isNull())
        return finish();
    const Json j = parseJsonOrDiscarded(bytes);
    // Throws away what was taken so far, including mode and half-filled lists, so a refused file
    // has no partial effect.
    auto bad = [&](const QString &why) {
        *error = why;
        FeedbackSettings fallback;
        fallback.config = defaultConfig();
        s = fallback;
        return finish();
    };
    if (!j.is_object())
        return bad(QStringLiteral("not a JSON object"));
    if (j.contains("mode")) {
        const Json &m = j["mode"];
        // Case does not matter, so "User" is taken as "user". A non-string becomes an empty
        // string, which fails the test below.
        const QString mode = m.is_string() ? fromStd(m.get<std::string>()).toLower() : QString();
        if (mode != QLatin1String("default") && mode != QLatin1String("user")
            && mode != QLatin1String("disable"))
            return bad(QStringLiteral("\"mode\" is none of default, user, disable"));
        s.mode = mode;
    }
    if (j.contains("config")) {
        const Json &c = j["config"];
        if (!c.is_object())
            return bad(QStringLiteral("\"config\" is not an object"));
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string &k = it.key();
            const Json &v = it.value();
            // Guests only read here: a post needs a session.
            if (!s.config.contains(k) || k == "createdAt" || k == "updatedAt" || k == "guestFeedbackEnabled"
                || k == "guestCommentEnabled")
                return bad(QStringLiteral("\"config\" has an unknown setting \"%1\"").arg(fromStd(k)));
            // The null defaults, createdAt and updatedAt, were refused above, so the last branch
            // sees string settings.
            const Json &known = s.config[k];
            const bool fits = known.is_boolean() ? v.is_boolean()
                : known.is_number_integer()      ? v.is_number_integer() && v.get<qint64>() >= 0
                                                 : v.is_string() && v.get<std::string>().size() <= 1000;
            if (!fits)
                return bad(QStringLiteral("\"config\".\"%1\" has the wrong kind of value").arg(fromStd(k)));
            // faqEnabledSet records that the file names the setting, since an explicit false looks
            // the same as the default.
            s.config[k] = v;
            if (k == "faqEnabled")
                s.faqEnabledSet = true;
        }
        // Limits the app and this server can keep.
        for (const char *k : { "feedbackMaxContentLength", "commentMaxContentLength" })
            if (s.config[k].get<qint64>() < 1 || s.config[k].get<qint64>() > kMaxText)
                return bad(QStringLiteral("\"config\".\"%1\" is outside 1-%2").arg(k).arg(kMaxText));
        // Zero passes, and negatives were refused above. The upload size needs no upper bound here
        // because finish() caps it.
        if (s.config["maxAttachments"].get<qint64>() > 20)
            return bad(QStringLiteral("\"config\".\"maxAttachments\" is over 20"));
    }
    QStringList admins, hiddenComments;
    if (!idList(j, "admins", &admins, error) || !idList(j, "pinned", &s.pinned, error)
        || !idList(j, "hidden_items", &s.hiddenItems, error)
        || !idList(j, "hidden_comments", &hiddenComments, error))
        return bad(*error);
    // Sets drop duplicate ids, while pinned and hiddenItems stay lists in file order.
    s.admins = QSet<QString>(admins.begin(), admins.end());
    s.hiddenComments = QSet<QString>(hiddenComments.begin(), hiddenComments.end());
    return finish();
}

Json readFaq(const QByteArray &bytes, QString *error)
{
    const Json j = parseJsonOrDiscarded(bytes);
    // The order matters: indexing a const object with a missing key is undefined, so contains()
    // comes first.
    if (!j.is_object() || !j.contains("items") || !j["items"].is_array()) {
        *error = QStringLiteral("not an object with a list \"items\"");
        return Json();
    }
    // A missing, non-string or over-long text becomes null; it is not cut to length.
    auto text = [](const Json &item, const char *key, size_t max) -> Json {
        const Json v = item.value(key, Json());
        if (v.is_string() && v.get<std::string>().size() <= max)
            return v;
        return Json();
    };
    std::vector<Json> items;
    for (const Json &i : j["items"]) {
        // Counts accepted entries in file order, before sorting, so a low sortOrder does not
        // rescue an entry past the cap.
        if (items.size() >= size_t(kMaxFaqItems))
            break;
        if (!i.is_object() || !text(i, "title", 1000).is_string() || i["title"].get<std::string>().empty())
            continue;
        // Ids leave as strings: 7 becomes "7", and without a usable id the third accepted entry
        // gets "3".
        Json id = i.value("id", Json());
        if (id.is_number_integer())
            id = std::to_string(id.get<qint64>());
        if (!id.is_string() || id.get<std::string>().empty())
            id = std::to_string(items.size() + 1);
        // Null when there is no list; a list keeps its strings, so ["a", 5] becomes ["a"].
        Json platforms = Json();
        if (i.contains("platforms") && i["platforms"].is_array()) {
            platforms = Json::array();
            for (const Json &p : i["platforms"])
                if (p.is_string())
                    platforms.push_back(p);
        }
        const Json order = i.value("sortOrder", Json());
        items.push_back(Json { { "id", id }, { "title", i["title"] }, { "answer", text(i, "answer", 100000) },
            { "url", text(i, "url", 2000) }, { "keywords", text(i, "keywords", 2000) },
            { "platforms", platforms },
            { "sortOrder", order.is_number_integer() ? order.get<qint64>() : 0 } });
    }
    // Stable, so equal orders keep file order: 5, 0, 0, -1 becomes -1, 0, 0, 5. A missing or
    // non-integer order was stored as 0.
    std::stable_sort(items.begin(), items.end(), [](const Json &a, const Json &b) {
        return a["sortOrder"].get<qint64>() < b["sortOrder"].get<qint64>();
    });
    Json version = j.value("version", Json());
    if (version.is_number_integer())
        version = std::to_string(version.get<qint64>());
    // Without a usable version, the first 16 hex digits of the file's hash serve, so editing the
    // file changes the version.
    if (!version.is_string() || version.get<std::string>().empty())
        version = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16).toStdString();
    // Starting from an explicit array makes an empty FAQ give [] rather than null.
    Json list = Json::array();
    for (Json &i : items)
        list.push_back(std::move(i));
    return Json { { "version", version }, { "items", list } };
}

FeedbackSettings settings(const ServerConfig &config)
{
    static QMutex mutex;
    static Cached seen;
    static FeedbackSettings value;
    QString unused;
    // Built on each call so that the fallback carries the current upload limit.
    const FeedbackSettings fallback = readSettings(QByteArray(), config.maxUploadBytes, &unused);
    return cachedRead<FeedbackSettings>(QDir(config.dataDir).filePath(QStringLiteral("feedback.json")),
        config.maxUploadBytes, mutex, seen, value, fallback,
        [&config](const QByteArray &bytes, QString *error) -> std::optional<FeedbackSettings> {
            FeedbackSettings s = readSettings(bytes, config.maxUploadBytes, error);
            if (!error->isEmpty())
                return std::nullopt;
            return s;
        });
}

Json faq(const ServerConfig &config)
{
    static QMutex mutex;
    static Cached seen;
    static Json value;
    // Served for a missing or refused file. The limit passed below is a constant 0 because the FAQ
    // does not depend on it.
    const Json none { { "version", "0" }, { "items", Json::array() } };
    return cachedRead<Json>(QDir(config.dataDir).filePath(QStringLiteral("faq.json")), 0, mutex, seen, value,
        none, [](const QByteArray &bytes, QString *error) -> std::optional<Json> {
            Json j = readFaq(bytes, error);
            if (j.is_null())
                return std::nullopt;
            return j;
        });
}

} // namespace FeedbackOwner
