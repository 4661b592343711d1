#pragma once

#include <QString>

// Qt's own texts (the standard dialogs' buttons, the file dialog) in the
// interface language, from the catalogues Qt ships (qtbase_*.qm). Qt ships
// simplified Chinese and the traditional catalogue of Taiwan, which Hong Kong
// also reads; English needs none.
namespace QtTranslations {

// Installs the catalogue for a canonical interface locale ("zh_CN", "zh_TW",
// "zh_HK", "en") in place of the previous one. Gives the name of the
// catalogue loaded, or an empty text when Qt's own English stays.
QString apply(const QString &localeName);

// The catalogue a locale reads ("qtbase_zh_CN"), empty for none.
QString catalogueFor(const QString &localeName);

} // namespace QtTranslations
