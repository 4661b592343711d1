#pragma once

class QWidget;

// Asks the platform to draw the window frame dark or light. Where the
// platform has no such setting (X11, Wayland) nothing happens.
void setWindowFrameDark(QWidget *window, bool dark);
