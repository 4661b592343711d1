/*
 * Flattens a version log into display rows and decides whether a build's log is due at start. The
 * due check combines a stored flag per build with a hold that lasts for the process. Asking uses
 * the turn up, so a caller should ask only when it is ready to show the log.
 */
#include "core/notice/change_log_rows.h"

#include "core/kv/kv.h"

#include <algorithm>

QList<ChangeLogRow> buildChangeLogRows(const std::optional<VersionLog> &log)
{
    QList<ChangeLogRow> rows;
    if (!log)
        return rows;
    if (!log->description.value_or(QString()).isEmpty())
        rows.append({ ChangeLogRow::Kind::desc, ChangeLogGroup::newlog, *log->description, {} });
    if (!log->articles.isEmpty()) {
        rows.append({ ChangeLogRow::Kind::group, ChangeLogGroup::article, {}, {} });
        for (const ArticleInfo &a : log->articles)
            rows.append({ ChangeLogRow::Kind::article, ChangeLogGroup::article, a.title, a.url });
    }
    // The array order is the display order; pointers spare copying the lists.
    const std::pair<ChangeLogGroup, const QList<ChangelogItem> *> groups[] = {
        { ChangeLogGroup::newlog, &log->newFeatures },
        { ChangeLogGroup::improvedlog, &log->improvements },
        { ChangeLogGroup::fixlog, &log->bugFixes },
    };
    for (const auto &[group, items] : groups) {
        if (items->isEmpty())
            continue;
        rows.append({ ChangeLogRow::Kind::group, group, {}, {} });
        for (const ChangelogItem &item : *items)
            rows.append({ ChangeLogRow::Kind::content, group, item.content, {} });
    }
    // Set last, once it is known which groups were left out. A single row is both first and last.
    if (!rows.isEmpty()) {
        rows.first().first = true;
        rows.last().last = true;
    }
    return rows;
}

QString changeLogLocaleTag(const AppLocale &locale)
{
    const QString country = locale.countryCode.value_or(QString());
    return country.isEmpty() ? locale.languageCode : locale.languageCode + QLatin1Char('_') + country;
}

QString upgradeLogShownKey(const QString &buildNumber)
{
    return QStringLiteral("show_upgrade_log_") + buildNumber;
}

namespace {
bool &upgradeLogHeld()
{
    static bool held = false;
    return held;
}
} // namespace

void holdUpgradeLogForThisStart(bool held)
{
    upgradeLogHeld() = held;
}

bool takeUpgradeLogTurn(const QString &buildNumber, bool signedIn)
{
    const QString key = upgradeLogShownKey(buildNumber);
    // Tested before anything is written, so a signed-out or held start leaves the turn unused for
    // a later one.
    if (!signedIn || upgradeLogHeld() || KV::getSysBool(key, false))
        return false;
    KV::saveSysBool(key, true);
    // Written at once: a process that ends without quitting (killed, or
    // the session closing) would otherwise show it again at the next start.
    KV::flush();
    return true;
}

// Descriptions and headers do not count: a log with only a description gives one row and still
// returns false.
bool changeLogHasEntries(const QList<ChangeLogRow> &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const ChangeLogRow &r) {
        return r.kind == ChangeLogRow::Kind::content || r.kind == ChangeLogRow::Kind::article;
    });
}
