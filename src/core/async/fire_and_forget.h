#pragma once

#include <QCoro/QCoroTask>

// Starts a task nobody awaits. An exception that escapes it is logged with
// `what` and handed to the crash catcher instead of being lost.
void fireAndForget(QCoro::Task<> task, const char *what);

namespace FireAndForget {
// Tasks started through fireAndForget that have not ended yet.
int running();
} // namespace FireAndForget
