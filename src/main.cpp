#include "core/async/fire_and_forget.h"
#include "core/config/own_server.h"
#include "core/database/database.h"
#include "core/methodchannel/desktop_native_runner.h"
#include "core/notice/change_log_rows.h"
#include "core/startup/app_command_line.h"
#include "core/startup/first_frame_gate.h"
#include "core/startup/font_config_warm_up.h"
#include "core/startup/startup_mark.h"
#include "ui/main/app_shell.h"
#include "ui/main/crash_catching_application.h"
#include "ui/main/main_window.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/dovane_style.h"
#include "ui/theme/theme_state.h"
#include "ui/web/web_content_view.h"
#include "utils/logger/logger.h"

#include <QDebug>
#include <QFileInfo>
#include <QTextStream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
QVariantMap routeArgs(const QString &query)
{
    QVariantMap out;
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        bool number = false;
        const qint64 n = value.toLongLong(&number);
        out.insert(key, number ? QVariant(n) : QVariant(value));
    }
    return out;
}

QCoro::Task<> run(std::optional<QSize> size)
{
    const QString route = AppCommandLine::openRoute(QCoreApplication::arguments());
    const QString theme = AppCommandLine::theme(QCoreApplication::arguments());
    holdUpgradeLogForThisStart(!route.isEmpty());
    MainWindow *window = co_await AppShell::start(AppShell::defaultHooks(), size);
    if (window && !theme.isEmpty())
        ThemeState::instance().setThemeId(theme);
    if (window && !route.isEmpty()) {
        const QString name = route.section(QLatin1Char('?'), 0, 0);
        if (const std::optional<RouteName> known = Routes::find(name))
            NamedRoutes::push(*known, routeArgs(route.section(QLatin1Char('?'), 1)));
        else
            logw(QStringLiteral("No route is named ") + name);
    }
}

// A second launch gives its shortcut or link to the running instance and
// quits; when that instance does not answer, this one starts on its own.
QCoro::Task<> handOffAndQuit(QString serverName, QList<MethodCall> calls)
{
    if (co_await DesktopNativeRunner::handOff(serverName, calls)) {
        QCoreApplication::quit();
        co_return;
    }
    qWarning() << "the running instance did not answer; starting without the native channel";
    co_await run(AppCommandLine::windowSize(QCoreApplication::arguments()));
}
} // namespace

int main(int argc, char *argv[])
{
    StartupMark::processStarted();
#if defined(__GLIBC__)
    // glibc gives each thread that allocates an arena of its own (up to 8 per
    // core); a large read on the database thread then leaves its freed pages
    // spread over an arena the other threads never reuse. Two arenas (the
    // window's thread and all the others) hold 5-10 MB less on a large book
    // at no measurable cost. MALLOC_ARENA_MAX still decides when it is set.
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
#endif
    // The help is answered before the window, the data directory or the
    // single-instance channel exist, and also where no display is.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (AppCommandLine::wantsHelp(rawArguments)) {
        const QString program
            = rawArguments.isEmpty() ? QStringLiteral("dovane") : QFileInfo(rawArguments[0]).fileName();
        QTextStream(stdout) << AppCommandLine::helpText(program);
        return 0;
    }
    // Refused before anything starts, also where no display is.
    const QString ownServer = AppCommandLine::server(rawArguments);
    if (QString why; !ownServer.isEmpty() && !OwnServer::acceptable(ownServer, &why)) {
        QTextStream(stderr) << "dovane: " << why << '\n';
        return 2;
    }
    // Before the application: it runs beside the display's connection.
    const FontConfigWarmUp fonts;
    WebContentView::prepareProcess();
    CrashCatchingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovane"));
    QApplication::setOrganizationName(QStringLiteral("Dovane"));
    // After the application exists: the deployment file beside the program is read first.
    if (!ownServer.isEmpty())
        OwnServer::apply(ownServer);
    DovaneStyle::install();

    const QList<MethodCall> ownCalls = DesktopNativeRunner::callsFromArguments(QApplication::arguments());
    auto runner = std::make_shared<DesktopNativeRunner>();
    // Without a private folder for the channel this instance runs alone.
    if (!runner->serverName().isEmpty() && !runner->listen()) {
        fireAndForget(handOffAndQuit(runner->serverName(), ownCalls), "hand-off");
        const int rc = app.exec();
        DBProvider::shutdown();
        return rc;
    }
    NativeRunner::setInstance(runner);
    // Handled once the root page installs its handler.
    for (const MethodCall &call : ownCalls)
        runner->queueIncoming(call);
    // Background requests wait for the home's first rows (or a second).
    FirstFrameGate::instance().close(1000);
    fireAndForget(run(AppCommandLine::windowSize(QApplication::arguments())), "start-up");
    const int rc = app.exec();
    NativeRunner::setInstance(nullptr);
    // While QtSql is still there.
    DBProvider::shutdown();
    return rc;
}
