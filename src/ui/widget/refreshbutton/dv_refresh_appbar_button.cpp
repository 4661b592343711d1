/*
 * A refresh button in the on-primary colour; clicks, guard and spinner come from its base class.
 */
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"

DVRefreshAppBarButton::DVRefreshAppBarButton(
    std::function<void()> onClick, const QString &semanticsIdentifier, QWidget *parent)
    : DVRefreshButtonBase(std::move(onClick), parent)
{
    setSemantics(semanticsIdentifier, S::common_refresh());
    setToolTip(S::common_refresh());
    // The colour is read while painting, so a repaint is enough.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QColor DVRefreshAppBarButton::contentColor() const
{
    return currentTheme().color(ColorRole::OnPrimary);
}
