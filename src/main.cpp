#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/methodchannel/desktop_native_runner.h"
#include "core/startup/startup_mark.h"
#include "ui/main/app_shell.h"
#include "ui/main/crash_catching_application.h"
#include "ui/main/main_window.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/dovane_style.h"
#include "ui/theme/theme_state.h"
#include "ui/web/web_content_view.h"

#include <QDebug>
#include <QRegularExpression>

namespace {
// "--window-size WxH" opens the window at that size (screenshots, checks of
// the layouts); the displays still bound it.
std::optional<QSize> requestedSize(const QStringList &args)
{
    const int i = args.indexOf(QStringLiteral("--window-size"));
    if (i < 0 || i + 1 >= args.size())
        return std::nullopt;
    const auto m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args[i + 1]);
    if (!m.hasMatch())
        return std::nullopt;
    return QSize(m.captured(1).toInt(), m.captured(2).toInt());
}

// "--open-route NAME" opens that named route over the home once the window
// is up (screenshots and checks of a page nothing in the window reaches yet);
// "NAME?key=value&key=value" passes whole numbers and texts as its args.
QString requestedRoute(const QStringList &args)
{
    const int i = args.indexOf(QStringLiteral("--open-route"));
    return i < 0 || i + 1 >= args.size() ? QString() : args[i + 1];
}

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

// "--theme ID" ("white", "dblack") shows the window in that theme (screenshots).
QString requestedTheme(const QStringList &args)
{
    const int i = args.indexOf(QStringLiteral("--theme"));
    return i < 0 || i + 1 >= args.size() ? QString() : args[i + 1];
}

QCoro::Task<> run(std::optional<QSize> size)
{
    const QString route = requestedRoute(QCoreApplication::arguments());
    const QString theme = requestedTheme(QCoreApplication::arguments());
    MainWindow *window = co_await AppShell::start(AppShell::defaultHooks(), size);
    if (window && !theme.isEmpty())
        ThemeState::instance().setThemeId(theme);
    if (window && !route.isEmpty())
        NamedRoutes::push(
            route.section(QLatin1Char('?'), 0, 0), routeArgs(route.section(QLatin1Char('?'), 1)));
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
    co_await run(requestedSize(QCoreApplication::arguments()));
}
} // namespace

int main(int argc, char *argv[])
{
    StartupMark::processStarted();
    WebContentView::prepareProcess();
    CrashCatchingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovane"));
    QApplication::setOrganizationName(QStringLiteral("Dovane"));
    DovaneStyle::install();

    const QList<MethodCall> ownCalls = DesktopNativeRunner::callsFromArguments(QApplication::arguments());
    auto runner = std::make_shared<DesktopNativeRunner>();
    if (!runner->listen()) {
        fireAndForget(handOffAndQuit(runner->serverName(), ownCalls), "hand-off");
        const int rc = app.exec();
        DBProvider::shutdown();
        return rc;
    }
    NativeRunner::setInstance(runner);
    // Handled once the root page installs its handler.
    for (const MethodCall &call : ownCalls)
        runner->queueIncoming(call);
    fireAndForget(run(requestedSize(QApplication::arguments())), "start-up");
    const int rc = app.exec();
    NativeRunner::setInstance(nullptr);
    // While QtSql is still there.
    DBProvider::shutdown();
    return rc;
}
