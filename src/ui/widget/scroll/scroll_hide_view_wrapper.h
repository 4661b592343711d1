#pragma once

#include "core/utils/scroll_hide_tracker.h"

#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>

#include <functional>

// Tells a page to hide a floating view while the user scrolls down quickly
// and to show it again when scrolling up. The page starts it with `init` and
// ends it with `dispose`; it serves exactly one scroll bar.
class ScrollHideViewWrapper {
public:
    ScrollHideViewWrapper() = default;
    ~ScrollHideViewWrapper() { dispose(); }
    ScrollHideViewWrapper(const ScrollHideViewWrapper &) = delete;
    ScrollHideViewWrapper &operator=(const ScrollHideViewWrapper &) = delete;

    void init(QScrollBar *bar, std::function<void(bool visible)> callback);
    void dispose();

    bool visible() const { return _tracker.visible(); }
    // One position change, as the scroll bar reports it.
    void onOffset(double offset);

private:
    ScrollHideTracker _tracker;
    QPointer<QScrollBar> _bar;
    QMetaObject::Connection _connection;
    std::function<void(bool)> _callback;
};
