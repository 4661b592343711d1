#pragma once

#include "ui/theme/app_theme.h"

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

// Theme ids as stored under "theme_id".
inline const QString kThemeIdLight = QStringLiteral("white");
inline const QString kThemeIdDark = QStringLiteral("dblack");

class ThemeHelper {
public:
    // The stored id, "" when none.
    static QString getThemeId();
    // Stores the id; the caller then sets ThemeState itself.
    static void setTheme(const QString &id);
    // Where "theme_id" lives (the settings store, system scope).
    static void setStore(std::function<QString()> read, std::function<void(const QString &)> write);
    // (theme for a light platform, theme for a dark platform). An id other
    // than "white" and "dblack" follows the platform as it is right now.
    static std::pair<AppTheme, AppTheme> getTheme(const QString &id, bool platformDark);
    // Window frame brightness for an id.
    static bool frameIsDark(const QString &id, bool platformDark);
};

// The process-wide theme holder: the chosen id and the active theme built
// from it. Pages repaint on themeChanged.
class ThemeState : public QObject {
    Q_OBJECT
public:
    static ThemeState &instance();

    QString themeId() const { return _id; }
    void setThemeId(const QString &id);

    bool platformDark() const;
    // Tests and the platform layer tell the holder how to read the
    // platform's brightness.
    void setPlatformDarkReader(std::function<bool()> reader);
    // The platform brightness changed: rebuild when the theme follows it.
    void platformBrightnessChanged();

    // While a change animates (200 ms) this is the blend of the two themes;
    // `target` is where it ends.
    const AppTheme &theme() const { return _theme; }
    const AppTheme &target() const { return _target; }
    bool animating() const { return _animation != nullptr; }
    bool frameDark() const { return ThemeHelper::frameIsDark(_id, platformDark()); }
    // Goes up on every themeChanged (each animation step included), so a
    // painter can keep what it made from the theme until this moves.
    quint64 generation() const { return _generation; }

signals:
    void themeIdChanged(const QString &id);
    void themeChanged();

private:
    ThemeState();
    void rebuild();

    QString _id;
    std::function<bool()> _platformDark;
    AppTheme _theme;
    AppTheme _target;
    bool _built = false;
    quint64 _generation = 1;
    class QVariantAnimation *_animation = nullptr;
};

inline const AppTheme &currentTheme()
{
    return ThemeState::instance().theme();
}
inline QColor themeColor(ColorRole role)
{
    return currentTheme().color(role);
}
