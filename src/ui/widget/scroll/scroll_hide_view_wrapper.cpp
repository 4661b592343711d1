/*
 * Feeds scroll bar positions to a tracker and passes on the visibility changes it reports.
 */
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"

void ScrollHideViewWrapper::init(QScrollBar *bar, std::function<void(bool visible)> callback)
{
    // Cuts an earlier connection first, so a repeated init does not report each position twice.
    dispose();
    _bar = bar;
    _callback = std::move(callback);
    if (bar)
        _connection = QObject::connect(bar, &QScrollBar::valueChanged, [this](int v) { onOffset(v); });
}

void ScrollHideViewWrapper::dispose()
{
    QObject::disconnect(_connection);
    _bar = nullptr;
}

void ScrollHideViewWrapper::onOffset(double offset)
{
    const std::optional<bool> changed = _tracker.onOffset(offset);
    if (changed && _callback)
        _callback(*changed);
}
