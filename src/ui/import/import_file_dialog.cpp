/*
 * Asks for one import file, through a replacement function held in a static if one is set,
 * otherwise through Qt's own dialog.
 */
#include "ui/import/import_file_dialog.h"

#include <QFileDialog>
#include <QStringList>

namespace {
ImportFileDialog::Open &hook()
{
    static ImportFileDialog::Open f;
    return f;
}
} // namespace

QStringList ImportFileDialog::extensions()
{
    return { QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls") };
}

QCoro::Task<std::optional<QString>> ImportFileDialog::open(QWidget *parent)
{
    if (hook())
        co_return co_await hook()(parent);
    QStringList patterns;
    for (const QString &ext : extensions())
        patterns << QStringLiteral("*.") + ext;
    // The filter becomes "Excel/CSV (*.csv *.xlsx *.xls)". The call blocks until the dialog closes
    // and gives an empty path on cancel.
    const QString path = QFileDialog::getOpenFileName(
        parent, QString(), QString(), QStringLiteral("Excel/CSV (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

void ImportFileDialog::setOpen(Open f)
{
    hook() = std::move(f);
}
