/*
 * Keeps at most one translator for Qt's own texts installed and swaps it when the interface locale
 * changes. The previous one is removed before the new catalogue is chosen, so a locale without a
 * catalogue, or a failed load, leaves Qt's built-in English.
 */
#include "core/l10n/qt_translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {
std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

namespace QtTranslations {

QString catalogueFor(const QString &localeName)
{
    if (!localeName.startsWith(QLatin1String("zh")))
        return {};
    // A name with none of these marks, plain "zh" included, reads the simplified catalogue;
    // "zh_HK" reads qtbase_zh_TW.
    const bool traditional = localeName.contains(QLatin1String("TW"))
        || localeName.contains(QLatin1String("HK")) || localeName.contains(QLatin1String("Hant"));
    return traditional ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
}

QString apply(const QString &localeName)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return {};
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    const QString catalogue = catalogueFor(localeName);
    if (catalogue.isEmpty())
        return {};
    auto translator = std::make_unique<QTranslator>();
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(catalogue, dir)) {
        qWarning().noquote() << QStringLiteral("Qt's texts stay in English: no %1 in %2").arg(catalogue, dir);
        return {};
    }
    QCoreApplication::installTranslator(translator.get());
    // installTranslator does not take ownership, so the static holder must keep the object alive
    // while the application uses it.
    installed() = std::move(translator);
    return catalogue;
}

} // namespace QtTranslations
