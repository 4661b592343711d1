/*
 * Applies the interface language and the colour theme and builds the two dialogs that offer them.
 * Each dialog makes one ChoiceOption per value, marks the current one and hands the list to
 * showSimpleOptionDialog; an option's tap handler closes the dialog and passes its value to
 * setLanguage or setTheme. The current choice is read from LanguageManager or ThemeState when a
 * dialog is built, so nothing is kept here between calls. The order of languageRows also gives the
 * index that currentLanguageRow returns.
 */
#include "ui/settings/app_appearance.h"

#include "core/functions.h"
#include "core/l10n/app_localization_delegate.h"
#include "core/l10n/language_manager.h"
#include "generated/l10n/s.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QPainter>
#include <QPointer>

namespace {
// An option of the choice dialogs that marks the current choice.
class ChoiceOption : public DVSimpleDialogOption {
public:
    ChoiceOption(const QString &text, bool current)
        : DVSimpleDialogOption(text, {}, true)
        , _current(current)
    {
        // The painted check mark says nothing to a screen reader, so the same flag is also given
        // as an accessible description.
        setProperty("selected", current);
        if (current)
            setAccessibleDescription(S::a11y_selected());
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        DVSimpleDialogOption::paintEvent(e);
        if (!_current)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The mark ends 16 pixels before the right edge and is centred in height: an option 300
        // wide and 48 high gets it at x 266, y 15.
        const double size = 18;
        paintCheckCircle(p, QRectF(width() - 16 - size, (height() - size) / 2, size, size),
            currentTheme().color(ColorRole::Secondary));
    }

private:
    bool _current;
};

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
    // The stored id and the live ThemeState are separate, so both are set; showThemeDialog takes
    // its mark from the live one.
    ThemeHelper::setTheme(themeId);
    ThemeState::instance().setThemeId(themeId);
}

QList<std::pair<QString, AppLocale>> AppAppearance::languageRows()
{
    return {
        { QStringLiteral("简体中文"), AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")) },
        { QStringLiteral("繁體中文"), AppLocale::of(QStringLiteral("zh"), QStringLiteral("TW")) },
        { QStringLiteral("繁體中文（香港）"), AppLocale::of(QStringLiteral("zh"), QStringLiteral("HK")) },
        { QStringLiteral("English"), AppLocale::of(QStringLiteral("en")) },
    };
}

int AppAppearance::currentLanguageRow(const AppLocale &current)
{
    const auto rows = languageRows();
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].second.languageCode == current.languageCode
            && rows[i].second.countryCode == current.countryCode)
            return int(i);
    // No exact match, so a row without a country may stand in. en-US gives 3, the English row,
    // while zh-SG gives -1 because each Chinese row names a country.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].second.languageCode == current.languageCode && !rows[i].second.countryCode)
            return int(i);
    return -1;
}

bool AppAppearance::setLanguage(const AppLocale &locale)
{
    // chooseLanguage returns a text only when it refuses, so an empty optional means the locale
    // was taken.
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
    const int current = currentLanguageRow(LanguageManager::getCurrentLocaleNoneNull());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const AppLocale locale = rows[i].second;
        auto *option = new ChoiceOption(rows[i].first, i == current);
        // The handler is stored in the option itself, so it holds a QPointer, which turns null
        // once the option is destroyed.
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
        auto *option = new ChoiceOption(label, id == ThemeState::instance().themeId());
        QPointer<DVSimpleDialogOption> self = option;
        const QString themeId = id;
        option->setOnTap([self, themeId] {
            if (self)
                closeDialogOf(self);
            setTheme(themeId);
        });
        // The automatic theme has the empty id, so its object name is spelled out as
        // theme_option_auto.
        option->setObjectName(QStringLiteral("theme_option_") + (id.isEmpty() ? QStringLiteral("auto") : id));
        options.append(option);
    }
    co_await showSimpleOptionDialog(context, S::title_theme(), options);
}
