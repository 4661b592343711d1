#pragma once

#include <QCoro/QCoroTask>

// Starts a task nobody awaits. An exception that escapes it is logged with
// `what` instead of being lost.
void fireAndForget(QCoro::Task<> task, const char *what);
