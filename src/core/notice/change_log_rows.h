#pragma once

#include "core/l10n/app_locale.h"
#include "utils/changelog_service.h"

#include <QList>
#include <QString>

#include <optional>

// One row of the change-log sheet, in display order.
struct ChangeLogRow {
    enum class Kind { desc, group, content, article };
    Kind kind = Kind::content;
    ChangeLogGroup group = ChangeLogGroup::newlog; // of headers, contents and articles
    QString text; // description, content line or article title
    QString url; // articles only
    bool first = false; // first row of the list
    bool last = false; // last row of the list
};

// Description, then articles, new features, improvements and fixes, each
// group under its header and left out whole when it has no item. No log
// gives no rows.
QList<ChangeLogRow> buildChangeLogRows(const std::optional<VersionLog> &log);

// The locale the change log is asked for: "en" without a country, "zh_CN"
// with one.
QString changeLogLocaleTag(const AppLocale &locale);

// The home page shows a build's change log once per installation, to the
// first signed-in user: "show_upgrade_log_" + the build number.
QString upgradeLogShownKey(const QString &buildNumber);
// True when the log is due now; it is then marked as shown at once.
bool takeUpgradeLogTurn(const QString &buildNumber, bool signedIn);
// A start that opens a page by its route shows that page alone: the log is
// not due in this process and keeps its turn for a plain start.
void holdUpgradeLogForThisStart(bool held);
// A log worth opening by itself: some change or article, not only its title.
bool changeLogHasEntries(const QList<ChangeLogRow> &rows);
