#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The program's command line: the options it reads and the help it prints.
// The help is answered before anything else starts, so asking for it opens
// no window and writes no data.
namespace AppCommandLine {

// True when the arguments ask for the help ("--help", "--help-all", "-h", "-?").
bool wantsHelp(const QStringList &arguments);
// The usage text printed for the help, naming every option.
QString helpText(const QString &program);

// "--window-size WxH": the window's starting size.
std::optional<QSize> windowSize(const QStringList &arguments);
// "--open-route NAME[?key=value&...]": a route opened over the home.
QString openRoute(const QStringList &arguments);
// "--theme ID": the theme shown.
QString theme(const QStringList &arguments);
// "--server URL": the own server every request goes to.
QString server(const QStringList &arguments);

} // namespace AppCommandLine
