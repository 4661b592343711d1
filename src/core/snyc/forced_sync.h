#pragma once

#include <QString>

// A local write failed after the server had accepted the change: the error
// is logged and a forced synchronisation is started without waiting for it,
// so the server's rows still reach this device.
void syncAfterFailedLocalWrite(const QString &what, const QString &error);
