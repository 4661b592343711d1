#pragma once

#include "core/l10n/app_locale.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <utility>

class QWidget;

// The interface language and the colour theme: device-wide choices that
// apply at once to every open screen and are read again at the next start.
namespace AppAppearance {
// "dblack" Dark, "white" Light, anything else System.
QString themeName(const QString &themeId);
// Stores the id ("" removes it: the system brightness is followed again)
// and switches the theme.
void setTheme(const QString &themeId);

// The languages offered, each with its label as written in every language.
QList<std::pair<QString, AppLocale>> languageRows();
// The row of `languageRows` that the interface speaks now: the same language
// and country, else the row of the same language without a country; -1 when
// none is.
int currentLanguageRow(const AppLocale &current);
// Applies a supported locale; otherwise shows the "not supported" toast
// and returns false.
bool setLanguage(const AppLocale &locale);

// The two option dialogs (a tap outside or Cancel closes them unchanged).
QCoro::Task<> showLanguageDialog(QWidget *context);
QCoro::Task<> showThemeDialog(QWidget *context);
} // namespace AppAppearance
