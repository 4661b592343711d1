// Writes bills with the app's own workbook exporter, for the server's import
// tests (which do not link the app):
//   export_probe <bills.json> <out.xlsx>
// <bills.json> is an array of bill records as the app stores them; a
// "parentcategory" object beside "category" makes the bill's category a
// child of it. Texts are the simplified Chinese interface's.
#include "common/records/record_services.h"
#include "core/export/xlsx_exporter.h"
#include "core/l10n/app_locale.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s_base.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: export_probe <bills.json> <out.xlsx>\n";
        return 2;
    }
    QTemporaryDir data;
    if (qEnvironmentVariableIsEmpty("DOVANE_DATA_DIR"))
        qputenv("DOVANE_DATA_DIR", data.path().toUtf8());
    S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
    RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };

    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return 3;
    QList<Bill> bills;
    for (const Json &j : parseJsonOrDiscarded(in.readAll())) {
        std::optional<Bill> b = Bill::fromJson(j);
        if (!b)
            return 4;
        if (j.contains("parentcategory"))
            if (const auto parent = Category::fromJson(j["parentcategory"]))
                b->parentCategory = *parent;
        bills << *b;
    }
    auto exporter = ExportFactory::getExporter(QString::fromLocal8Bit(argv[2]));
    const bool written = QCoro::waitFor(exporter->startExport(bills, false));
    return written ? 0 : 5;
}
