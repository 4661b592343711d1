#pragma once

#include <QString>
#include <QStringList>

// Layout warnings of the UI toolkit that are not worth an error report.
class AppErrorWhiteList {
public:
    static const QStringList &ignoreList();
    static const QStringList &truncationList();

    static bool shouldIgnore(const QString &message);
    // The matching truncation entry when the message begins with it.
    static QString filterErrorMsg(const QString &message);
};
