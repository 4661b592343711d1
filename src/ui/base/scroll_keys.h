#pragma once

class QAbstractScrollArea;
class QKeyEvent;
class QWidget;

// PageUp and PageDown scroll a view by a page of its vertical bar, Home and
// End to either end, as a desktop list or page does.
namespace ScrollKeys {
// Whether the key is one of the four, without Ctrl, Alt or Meta.
bool isScrollKey(const QKeyEvent *e);
// Scrolls `area` for the key; false when it is not a scroll key or the area
// cannot scroll.
bool scroll(QAbstractScrollArea *area, const QKeyEvent *e);
// The view the keys scroll inside `root`: the nearest scrollable view around
// `focus` (when it lies inside `root`), else the largest visible one.
QAbstractScrollArea *target(QWidget *root, QWidget *focus);
// Makes a view take the four keys itself, before its own key handling
// (an item view would move its current row, or nothing, instead of scrolling).
void install(QAbstractScrollArea *area);
} // namespace ScrollKeys
