#include "utils/crash/crashkit/app_error_whitelist.h"

// The toolkit here is Qt Widgets: its layouts warn when their children do
// not fit ("QLayout ... overflowed by"-style messages come from QBoxLayout
// and friends), and its layout assertions name the box-layout source file.
const QStringList &AppErrorWhiteList::ignoreList()
{
    static const QStringList list {
        QStringLiteral("A QBoxLayout overflowed by"),
        QStringLiteral("'qtbase/src/widgets/kernel/qboxlayout.cpp'"),
    };
    return list;
}

const QStringList &AppErrorWhiteList::truncationList()
{
    static const QStringList list { ignoreList().first() };
    return list;
}

bool AppErrorWhiteList::shouldIgnore(const QString &message)
{
    for (const QString &prefix : ignoreList()) {
        if (message.startsWith(prefix))
            return true;
    }
    return false;
}

QString AppErrorWhiteList::filterErrorMsg(const QString &message)
{
    for (const QString &prefix : truncationList()) {
        if (message.startsWith(prefix))
            return prefix;
    }
    return message;
}
