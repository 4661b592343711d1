#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

// The one animation helper. Tests switch it to instant, so every transition
// lands on its end value at once and no test waits on a timer.
class Animations {
public:
    static void setInstant(bool instant);
    static bool instant();

    // Runs `step` with values from `from` to `to` over `ms`, then `done`.
    // The animation lives as a child of `owner` and dies with it (then
    // neither callback runs). Instant mode calls step(to) and done at once.
    static QVariantAnimation *run(QObject *owner, double from, double to, int ms, QEasingCurve curve,
        std::function<void(double)> step, std::function<void()> done = {});
};
