#include "core/async/fire_and_forget.h"
#include "ui/main/app_shell.h"

#include <QApplication>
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

QCoro::Task<> run(std::optional<QSize> size)
{
    co_await AppShell::start(AppShell::defaultHooks(), size);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovane"));
    QApplication::setOrganizationName(QStringLiteral("Dovane"));
    fireAndForget(run(requestedSize(QApplication::arguments())), "start-up");
    return app.exec();
}
