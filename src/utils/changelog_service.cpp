/*
 * Loads the packaged change log and turns it into a VersionLog for one locale and platform. The
 * locale is settled once, from the description section, and then used for all sections, whose
 * entries are filtered by platform. Absent sections come out empty, while malformed entries may
 * throw; getVersionLog() logs the exception and returns none.
 */
#include "utils/changelog_service.h"

#include <QDebug>
#include <QFile>

namespace {
QString &assetPath()
{
    static QString p = QStringLiteral(":/version_logs.json");
    return p;
}

bool platformsMatch(const std::optional<QStringList> &platforms, const QString &platform)
{
    return !platforms || platforms->isEmpty() || platforms->contains(platform);
}

// A missing or null "platforms" gives none, an empty array gives an empty list. platformsMatch()
// accepts both for every platform, but parseDescription() picks neither.
std::optional<QStringList> readPlatforms(const Json &object)
{
    if (!object.contains("platforms") || object["platforms"].is_null())
        return std::nullopt;
    const Json &p = object["platforms"];
    if (!p.is_array())
        throw VersionLogFormatError("platforms is not a list");
    QStringList out;
    for (const Json &e : p) {
        if (!e.is_string())
            throw VersionLogFormatError("a platform is not a text");
        out << fromStd(e.get<std::string>());
    }
    return out;
}

QString requireText(const Json &object, const char *key)
{
    if (!object.contains(key) || !object[key].is_string())
        throw VersionLogFormatError(std::string("missing text ") + key);
    return fromStd(object[key].get<std::string>());
}

// Returns null when the section or locale is absent or has the wrong shape, which callers treat as
// nothing to show. The pointer refers into the given json, so that must outlive it.
const Json *listFor(const Json &json, const char *key, const QString &tag)
{
    if (!json.contains(key) || !json[key].is_object())
        return nullptr;
    const Json &byLocale = json[key];
    const std::string t = toStd(tag);
    if (!byLocale.contains(t) || !byLocale[t].is_array())
        return nullptr;
    return &byLocale[t];
}

std::optional<QString> parseDescription(const Json &json, const QString &tag, const QString &platform)
{
    const Json *list = listFor(json, "description", tag);
    if (!list || list->empty())
        return std::nullopt;
    // An entry naming this platform wins over plain text wherever it stands. With "General" first
    // and then an object for "windows" holding "W", windows gets "W" and other platforms get
    // "General". Objects without a platform list are not chosen in either pass.
    for (const Json &e : *list) {
        if (e.is_object() && e.contains("platforms")) {
            const auto platforms = readPlatforms(e);
            if (platforms && platforms->contains(platform))
                return requireText(e, "content");
        }
    }
    for (const Json &e : *list) {
        if (e.is_string())
            return fromStd(e.get<std::string>());
    }
    return std::nullopt;
}

QList<ChangelogItem> parseItems(
    const Json &json, const char *key, const QString &tag, const QString &platform)
{
    QList<ChangelogItem> items;
    const Json *list = listFor(json, key, tag);
    if (!list)
        return items;
    for (const Json &e : *list) {
        if (e.is_string()) {
            items.append({ fromStd(e.get<std::string>()), std::nullopt });
        } else if (e.is_object()) {
            // Content and platforms are read before filtering, so a malformed entry meant for
            // another platform still fails the whole log. Entries that are neither text nor object
            // are skipped.
            ChangelogItem item { requireText(e, "content"), readPlatforms(e) };
            if (platformsMatch(item.platforms, platform))
                items.append(item);
        }
    }
    return items;
}

QList<ArticleInfo> parseArticles(const Json &json, const QString &tag, const QString &platform)
{
    QList<ArticleInfo> articles;
    const Json *list = listFor(json, "articles", tag);
    if (!list)
        return articles;
    // Stricter than parseItems(): an article that is not an object throws, since plain text could
    // not supply both title and url.
    for (const Json &e : *list) {
        if (!e.is_object())
            throw VersionLogFormatError("an article is not an object");
        ArticleInfo a { requireText(e, "title"), requireText(e, "url"), readPlatforms(e) };
        if (platformsMatch(a.platforms, platform))
            articles.append(a);
    }
    return articles;
}
} // namespace

QString toString(ChangeLogGroup group)
{
    switch (group) {
    case ChangeLogGroup::newlog:
        return QStringLiteral("ChangeLogGroup.newlog");
    case ChangeLogGroup::fixlog:
        return QStringLiteral("ChangeLogGroup.fixlog");
    case ChangeLogGroup::improvedlog:
        return QStringLiteral("ChangeLogGroup.improvedlog");
    case ChangeLogGroup::article:
        return QStringLiteral("ChangeLogGroup.article");
    }
    // Reached only by a value cast from outside the enum.
    return {};
}

// Falls back from the requested tag to "en", then to the first description key. Requesting "zh"
// from "de" and "en" gives "en"; from "de" alone it gives "de". Tags must match exactly, so
// "en_US" does not find "en" directly but reaches it through the fallback.
QString VersionLog::_getAvailableLocale(const Json &json, const QString &requested)
{
    if (!json.contains("description") || !json["description"].is_object())
        return requested;
    const Json &d = json["description"];
    if (d.contains(toStd(requested)))
        return requested;
    if (d.contains("en"))
        return QStringLiteral("en");
    if (!d.empty())
        return fromStd(d.begin().key());
    return requested;
}

VersionLog VersionLog::fromJson(const Json &json, const QString &localeTag, const QString &platform)
{
    // Only the description's keys are consulted. A section that lacks the chosen tag is empty; it
    // does not fall back by itself.
    const QString tag = _getAvailableLocale(json, localeTag);
    // The comparison is case-sensitive and only this side is lowered, so platform names in the
    // JSON have to be lower-case to match.
    const QString p = platform.toLower();
    VersionLog log;
    log.description = parseDescription(json, tag, p);
    log.newFeatures = parseItems(json, "newFeatures", tag, p);
    log.bugFixes = parseItems(json, "bugFixes", tag, p);
    log.improvements = parseItems(json, "improvements", tag, p);
    log.articles = parseArticles(json, tag, p);
    return log;
}

void ChangelogService::setAssetPathForTest(const QString &path)
{
    // An empty path restores the packaged asset. The value is static and stays in force for later
    // loads until it is set again.
    assetPath() = path.isEmpty() ? QStringLiteral(":/version_logs.json") : path;
}

QCoro::Task<std::optional<VersionLog>> ChangelogService::getVersionLog(QString localeTag)
{
    try {
        QFile f(assetPath());
        if (!f.open(QIODevice::ReadOnly))
            throw VersionLogFormatError("asset not found: " + toStd(assetPath()));
        const Json json = parseJsonOrDiscarded(f.readAll());
        // Must precede fromJson(), which expects an object; an array or other value at the top
        // ends as none through the catch below.
        if (!json.is_object())
            throw VersionLogFormatError("the change log is not a JSON object");
        co_return VersionLog::fromJson(json, localeTag, QStringLiteral("windows"));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("无法加载更新日志: ") + QString::fromUtf8(e.what());
        co_return std::nullopt;
    }
}
