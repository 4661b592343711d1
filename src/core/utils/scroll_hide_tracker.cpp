/*
 * Compares each offset with the previous one: from 0, offsets 8 and 16 change nothing, then 27
 * hides the view.
 */
#include "core/utils/scroll_hide_tracker.h"

std::optional<bool> ScrollHideTracker::onOffset(double offset)
{
    const double delta = offset - _lastOffset;
    _lastOffset = offset;
    if (delta > kThreshold && _visible) {
        _visible = false;
        return false;
    }
    if (delta < -kThreshold && !_visible) {
        _visible = true;
        return true;
    }
    return std::nullopt;
}
