#include "core/database/db_upgrade_progress.h"

#include <QCoreApplication>
#include <QThread>

DbUpgradeProgress::DbUpgradeProgress()
{
    // Made on whichever thread reports first; it lives where the window does.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

DbUpgradeProgress &DbUpgradeProgress::instance()
{
    static DbUpgradeProgress progress;
    return progress;
}

void DbUpgradeProgress::report(int step, int steps)
{
    DbUpgradeProgress *p = &instance();
    QMetaObject::invokeMethod(
        p, [p, step, steps] { p->set(step, steps); }, Qt::QueuedConnection);
}

void DbUpgradeProgress::finish()
{
    report(0, 0);
}

void DbUpgradeProgress::set(int step, int steps)
{
    if (step == _step && steps == _steps)
        return;
    _step = step;
    _steps = steps;
    emit changed();
}
