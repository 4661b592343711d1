#include "ui/theme/theme_state.h"

#include "ui/base/animations.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
constexpr int kThemeAnimationMs = 200;
std::function<QString()> storedIdReader;
std::function<void(const QString &)> storedIdWriter;
} // namespace

void ThemeHelper::setStore(std::function<QString()> read, std::function<void(const QString &)> write)
{
    storedIdReader = std::move(read);
    storedIdWriter = std::move(write);
}

QString ThemeHelper::getThemeId()
{
    return storedIdReader ? storedIdReader() : QString();
}

void ThemeHelper::setTheme(const QString &id)
{
    if (storedIdWriter)
        storedIdWriter(id);
}

std::pair<AppTheme, AppTheme> ThemeHelper::getTheme(const QString &id, bool platformDark)
{
    if (id == kThemeIdDark)
        return { AppTheme::build(true), AppTheme::build(true) };
    if (id == kThemeIdLight)
        return { AppTheme::build(false), AppTheme::build(false) };
    return { AppTheme::build(platformDark), AppTheme::build(true) };
}

bool ThemeHelper::frameIsDark(const QString &id, bool platformDark)
{
    if (id == kThemeIdDark)
        return true;
    if (id == kThemeIdLight)
        return false;
    return platformDark;
}

ThemeState &ThemeState::instance()
{
    static ThemeState *state = new ThemeState();
    return *state;
}

ThemeState::ThemeState()
{
    // The platform's own palette, read before the application sets its own.
    bool dark = false;
    if (qGuiApp)
        dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    _platformDark = [dark]() { return dark; };
    rebuild();
}

void ThemeState::setThemeId(const QString &id)
{
    if (id == _id)
        return;
    _id = id;
    emit themeIdChanged(_id);
    rebuild();
}

bool ThemeState::platformDark() const
{
    return _platformDark && _platformDark();
}

void ThemeState::setPlatformDarkReader(std::function<bool()> reader)
{
    _platformDark = std::move(reader);
    rebuild();
}

void ThemeState::platformBrightnessChanged()
{
    if (_id != kThemeIdDark && _id != kThemeIdLight)
        rebuild();
}

void ThemeState::rebuild()
{
    const bool dark = platformDark();
    auto pair = ThemeHelper::getTheme(_id, dark);
    _target = dark ? pair.second : pair.first;
    if (_animation) {
        _animation->stop(); // deletes itself when stopped
        _animation = nullptr;
    }
    auto apply = [this](const AppTheme &theme) {
        _theme = theme;
        ++_generation;
        if (qGuiApp)
            QGuiApplication::setPalette(_theme.palette());
        emit themeChanged();
    };
    // The first theme of the process shows at once; later changes blend
    // from what is on screen, so a change mid-animation does not jump.
    if (!_built || !qGuiApp) {
        _built = true;
        apply(_target);
        return;
    }
    const AppTheme from = _theme;
    _animation = Animations::run(
        this, 0.0, 1.0, kThemeAnimationMs, QEasingCurve::Linear,
        [this, from, apply](double t) { apply(AppTheme::lerp(from, _target, t)); },
        [this] { _animation = nullptr; });
}
