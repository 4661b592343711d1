#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

struct ChangelogItem {
    QString content;
    std::optional<QStringList> platforms; // none or empty: every platform
};

struct ArticleInfo {
    QString title;
    QString url;
    std::optional<QStringList> platforms;
};

// The sections of the change-log sheet.
enum class ChangeLogGroup { newlog, fixlog, improvedlog, article };
QString toString(ChangeLogGroup group);

class VersionLogFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct VersionLog {
    std::optional<QString> description;
    QList<ChangelogItem> newFeatures;
    QList<ChangelogItem> bugFixes;
    QList<ChangelogItem> improvements;
    QList<ArticleInfo> articles;

    // Throws VersionLogFormatError for an element of the wrong kind.
    static VersionLog fromJson(const Json &json, const QString &localeTag, const QString &platform);
    static QString _getAvailableLocale(const Json &json, const QString &requested);
};

// The change log of this version, packaged as ":/version_logs.json".
class ChangelogService {
public:
    static QCoro::Task<std::optional<VersionLog>> getVersionLog(QString localeTag);
    // Tests read another file.
    static void setAssetPathForTest(const QString &path);
};
