#pragma once

#include <QObject>

// Where the opener is in a long upgrade of the file (its schema, then the
// indexes it builds), for the window that shows it meanwhile. The database
// thread reports; the state changes on the UI thread, in report order.
class DbUpgradeProgress : public QObject {
    Q_OBJECT
public:
    static DbUpgradeProgress &instance();

    // True from the first step until the last one ended.
    bool active() const { return _steps > 0; }
    int step() const { return _step; } // 1-based
    int steps() const { return _steps; }

    // Any thread: step `step` of `steps` begins.
    static void report(int step, int steps);
    // Any thread: the upgrade ended, finished or stopped.
    static void finish();

signals:
    void changed();

private:
    DbUpgradeProgress();
    void set(int step, int steps);
    int _step = 0;
    int _steps = 0;
};
