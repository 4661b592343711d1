/*
 * Logs table failures as warnings, with noquote keeping the text unescaped.
 */
#include "core/presenter/presenter.h"

#include <QDebug>

void presenter_detail::logTableFailure(const QString &what)
{
    qWarning().noquote() << "table operation failed:" << what;
}
