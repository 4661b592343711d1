#pragma once

#include <optional>

// Whether a floating view stays visible while a list scrolls: hidden when
// one scroll step moves down by more than 10, shown again when one moves up
// by more than 10. Steps are compared one to the next, so slow scrolling in
// small steps never toggles.
class ScrollHideTracker {
public:
    static constexpr double kThreshold = 10;

    // The new visibility when this offset toggles it, else none.
    std::optional<bool> onOffset(double offset);

    bool visible() const { return _visible; }
    double lastOffset() const { return _lastOffset; }

private:
    bool _visible = true;
    double _lastOffset = 0;
};
