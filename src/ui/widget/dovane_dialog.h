#pragma once

#include <functional>

class QWidget;
class Route;

// Opens a loading spinner over the window and returns at once (the route,
// for callers that close it themselves). With `cancelOnTouchOutSide` a tap
// closes it and calls `onDismiss`, so the caller knows not to pop it again.
Route *showLoadingDialog(QWidget *context, std::function<void()> onDismiss, bool cancelOnTouchOutSide = true);
