/*
 * Holds one monotonic clock for the whole process and logs named marks against it, keeping the
 * names already logged so that a repeat is dropped.
 */
#include "core/startup/startup_mark.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <cstdio>

namespace {
// For the start-up benchmark, which turns the rule on: a normal run prints none.
Q_LOGGING_CATEGORY(lcStartupMark, "dovane.startup", QtInfoMsg)

QElapsedTimer &timer()
{
    static QElapsedTimer t;
    return t;
}
} // namespace

void StartupMark::processStarted()
{
    if (!timer().isValid())
        timer().start();
}

qint64 StartupMark::elapsedMs()
{
    return timer().isValid() ? timer().elapsed() : -1;
}

void StartupMark::markOnce(const char *name)
{
    static QSet<QString> done;
    const QString key = QString::fromLatin1(name);
    if (done.contains(key))
        return;
    // Recorded even while the category is off, so turning the rule on later does not bring back a
    // name.
    done.insert(key);
    qCDebug(lcStartupMark, "%s %s ms=%lld", kTag, name, static_cast<long long>(elapsedMs()));
}
