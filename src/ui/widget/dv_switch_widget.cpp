#include "ui/widget/dv_switch_widget.h"

ExcludeSemanticsSwitch::ExcludeSemanticsSwitch(
    bool value, std::function<void(bool)> onChanged, const QString &semanticsIdentifier, QWidget *parent)
    : DVSwitchWidget(value, std::move(onChanged), semanticsIdentifier, parent)
{
    // No spoken name and no tab stop: the row speaks for it.
    setAccessibleName(QString());
    setAccessibleDescription(QString());
    setFocusPolicy(Qt::NoFocus);
}
