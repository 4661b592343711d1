#include "ui/theme/theme_palette.h"

#include "ui/theme/theme_state.h"

#include <QWidget>

ThemeColor roleColor(ColorRole role)
{
    return [role](const AppTheme &theme) { return theme.color(role); };
}

ThemeColor textRoleColor(TextRole role)
{
    return [role](const AppTheme &theme) { return theme.text(role).color; };
}

namespace {
void applyBindings(QWidget *widget, const std::vector<PaletteBinding> &bindings)
{
    QPalette pal = widget->palette();
    const AppTheme &theme = currentTheme();
    for (const PaletteBinding &b : bindings)
        pal.setColor(b.slot, b.color(theme));
    widget->setPalette(pal);
}
} // namespace

void bindThemePalette(QWidget *widget, std::vector<PaletteBinding> bindings)
{
    applyBindings(widget, bindings);
    QObject::connect(&ThemeState::instance(), &ThemeState::themeChanged, widget,
        [widget, bindings = std::move(bindings)] { applyBindings(widget, bindings); });
}
