#include "core/startup/app_command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {
QString valueAfter(const QStringList &arguments, const QString &option)
{
    const int i = arguments.indexOf(option);
    return i < 0 || i + 1 >= arguments.size() ? QString() : arguments[i + 1];
}
} // namespace

namespace AppCommandLine {

bool wantsHelp(const QStringList &arguments)
{
    // The program's own name is never an option.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("--help-all") || a == QLatin1String("-h")
            || a == QLatin1String("-?"))
            return true;
    }
    return false;
}

QString helpText(const QString &program)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dovane, personal bookkeeping."));
    parser.addHelpOption();
    parser.addOptions({
        { QStringLiteral("window-size"), QStringLiteral("Open the window at this size."),
            QStringLiteral("WxH") },
        { QStringLiteral("open-route"), QStringLiteral("Open this page over the home once the window is up."),
            QStringLiteral("NAME[?key=value&...]") },
        { QStringLiteral("theme"), QStringLiteral("Show the window in this theme (white, dblack)."),
            QStringLiteral("ID") },
        { QStringLiteral("shortcut"), QStringLiteral("Run this shortcut of the running instance."),
            QStringLiteral("NAME") },
        { QStringLiteral("server"),
            QStringLiteral("Use this dovane-server (https, or http on this machine only)."),
            QStringLiteral("URL") },
    });
    parser.addPositionalArgument(QStringLiteral("link"),
        QStringLiteral("An http(s) link of the app to open."), QStringLiteral("[link...]"));
    QString text = parser.helpText();
    // The parser names the running executable; the caller knows it better.
    const int end = text.indexOf(QLatin1Char('\n'));
    const QString usage = QStringLiteral("Usage: %1 [options] [link...]").arg(program);
    return end < 0 ? usage : usage + text.mid(end);
}

std::optional<QSize> windowSize(const QStringList &arguments)
{
    const auto m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$"))
                       .match(valueAfter(arguments, QStringLiteral("--window-size")));
    if (!m.hasMatch())
        return std::nullopt;
    return QSize(m.captured(1).toInt(), m.captured(2).toInt());
}

QString openRoute(const QStringList &arguments)
{
    return valueAfter(arguments, QStringLiteral("--open-route"));
}

QString theme(const QStringList &arguments)
{
    return valueAfter(arguments, QStringLiteral("--theme"));
}

QString server(const QStringList &arguments)
{
    return valueAfter(arguments, QStringLiteral("--server"));
}

} // namespace AppCommandLine
