#include "ui/main/crash_catching_application.h"

#include "utils/crash/crash_catcher.h"

bool CrashCatchingApplication::notify(QObject *receiver, QEvent *event)
{
    if (!CrashCatcher::installed())
        return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        CrashCatcher::reportException(std::current_exception(), "event handler");
        return false;
    }
}
