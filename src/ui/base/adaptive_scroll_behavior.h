#pragma once

class QAbstractScrollArea;

// How scroll views stop at their edges across the application: touch
// platforms bounce past the edges, desktops (this one included) clamp.
class AdaptiveScrollBehavior {
public:
    enum class Physics { Bouncing, Clamping };
    enum class Platform { HarmonyOS, Android, IOS, Windows, MacOS, Linux };

    static Physics getScrollPhysics(Platform platform);
    static Platform currentPlatform();
    // Applies the behaviour to a scroll view: clamped areas keep Qt's
    // native scrolling; bouncing ones get kinetic touch scrolling.
    static void apply(QAbstractScrollArea *area);
};
