#pragma once

#include <QString>

// The common reaction when picking an image fails: a short toast for the
// user and the error text for the crash reporter.
void onNoImagePermission(const QString &message);
