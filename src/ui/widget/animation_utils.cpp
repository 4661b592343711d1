/*
 * Slides a panel between its resting place and one panel height above it, turning progress into a
 * vertical offset at each step.
 */
#include "ui/widget/animation_utils.h"

#include "ui/base/animations.h"

#include <QEasingCurve>
#include <QWidget>
#include <algorithm>
#include <cmath>

QPointF AnimationUtils::dropDownPanelOffset(double t)
{
    const double eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
    return { 0, eased - 1 };
}

QVariantAnimation *AnimationUtils::buildDropDownPanelAnim(
    QWidget *panel, QPoint rest, int ms, bool reverse, std::function<void()> done)
{
    const double from = reverse ? 1 : 0;
    const double to = reverse ? 0 : 1;
    // Linear, because dropDownPanelOffset() already eases. Halfway, a panel 200 high stands 100
    // above `rest`.
    return Animations::run(
        panel, from, to, ms, QEasingCurve::Linear,
        [panel, rest](double t) {
            const QPointF off = dropDownPanelOffset(t);
            panel->move(rest + QPoint(0, int(std::lround(off.y() * panel->height()))));
        },
        std::move(done));
}
