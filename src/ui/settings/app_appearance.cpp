#include "ui/settings/app_appearance.h"

#include "core/functions.h"
#include "core/l10n/app_localization_delegate.h"
#include "core/l10n/language_manager.h"
#include "generated/l10n/s.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"

#include <QPointer>

namespace {
// Closes the dialog the option sits in.
void closeDialogOf(QWidget *option)
{
    if (Navigator *nav = Navigator::of(option); nav && nav->canPop())
        nav->pop();
}
} // namespace

QString AppAppearance::themeName(const QString &themeId)
{
    if (themeId == kThemeIdDark)
        return S::theme_id_dark();
    if (themeId == kThemeIdLight)
        return S::theme_id_white();
    return S::theme_id_auto();
}

void AppAppearance::setTheme(const QString &themeId)
{
    ThemeHelper::setTheme(themeId);
    ThemeState::instance().setThemeId(themeId);
}

QList<std::pair<QString, AppLocale>> AppAppearance::languageRows()
{
    return {
        { QStringLiteral("简体中文"), AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")) },
        { QStringLiteral("繁體中文"), AppLocale::of(QStringLiteral("zh"), QStringLiteral("TW")) },
        { QStringLiteral("繁體中文（香港[中國]）"),
            AppLocale::of(QStringLiteral("zh"), QStringLiteral("HK")) },
        { QStringLiteral("English"), AppLocale::of(QStringLiteral("en")) },
    };
}

bool AppAppearance::setLanguage(const AppLocale &locale)
{
    if (const std::optional<QString> refused = LanguageManager::chooseLanguage(locale)) {
        toast(*refused);
        return false;
    }
    return true;
}

QCoro::Task<> AppAppearance::showLanguageDialog(QWidget *context)
{
    QList<DVSimpleDialogOption *> options;
    const auto rows = languageRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const AppLocale locale = rows[i].second;
        auto *option = new DVSimpleDialogOption(rows[i].first, {}, true);
        QPointer<DVSimpleDialogOption> self = option;
        option->setOnTap([self, locale] {
            if (!self || !AppLocalizationDelegate::isSupported(locale)) {
                setLanguage(locale); // the toast; the dialog stays
                return;
            }
            closeDialogOf(self);
            setLanguage(locale);
        });
        option->setObjectName(QStringLiteral("language_option_") + locale.toString());
        options.append(option);
    }
    co_await showSimpleOptionDialog(context, S::settings_i18n(), options);
}

QCoro::Task<> AppAppearance::showThemeDialog(QWidget *context)
{
    const std::pair<QString, QString> themes[] = {
        { S::theme_id_auto(), QString() },
        { S::theme_id_white(), kThemeIdLight },
        { S::theme_id_dark(), kThemeIdDark },
    };
    QList<DVSimpleDialogOption *> options;
    for (const auto &[label, id] : themes) {
        auto *option = new DVSimpleDialogOption(label, {}, true);
        QPointer<DVSimpleDialogOption> self = option;
        const QString themeId = id;
        option->setOnTap([self, themeId] {
            if (self)
                closeDialogOf(self);
            setTheme(themeId);
        });
        option->setObjectName(QStringLiteral("theme_option_") + (id.isEmpty() ? QStringLiteral("auto") : id));
        options.append(option);
    }
    co_await showSimpleOptionDialog(context, S::title_theme(), options);
}
