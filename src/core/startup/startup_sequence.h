#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One step of the start-up order. An awaited step finishes before the next
// starts; a detached one is started and left to run. A step without a body
// is a call site whose owner is not wired in yet: it is skipped and logged.
struct StartupStep {
    enum class Mode { Awaited, Detached };
    QString name;
    Mode mode = Mode::Awaited;
    std::function<QCoro::Task<>()> run;

    static StartupStep sync(QString name, std::function<void()> body);
    static StartupStep awaited(QString name, std::function<QCoro::Task<>()> body);
    static StartupStep detached(QString name, std::function<QCoro::Task<>()> body);
};

struct StartupReport {
    QStringList ran;
    QStringList failed;
    QStringList skipped;
};

class StartupSequence {
public:
    // Runs the steps in order. A step that throws is logged and start-up goes
    // on with the next one, so no single service can keep the window away.
    static QCoro::Task<StartupReport> run(std::vector<StartupStep> steps);
};
