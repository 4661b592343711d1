#pragma once

#include <QApplication>

// The application object: once the crash catcher is installed, an exception
// that escapes an event handler is reported and the event counts as not
// handled, instead of ending the process.
class CrashCatchingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;
};
