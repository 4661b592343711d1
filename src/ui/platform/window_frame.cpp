#include "ui/platform/window_frame.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <QLibrary>
#include <windows.h>
#endif

void setWindowFrameDark(QWidget *window, bool dark)
{
#ifdef Q_OS_WIN
    // DWMWA_USE_IMMERSIVE_DARK_MODE, resolved at run time so older systems
    // without it simply keep their frame.
    using SetAttr = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
    static auto fn
        = reinterpret_cast<SetAttr>(QLibrary::resolve(QStringLiteral("dwmapi"), "DwmSetWindowAttribute"));
    if (fn && window) {
        BOOL value = dark ? TRUE : FALSE;
        fn(reinterpret_cast<HWND>(window->winId()), 20, &value, sizeof(value));
    }
#else
    (void)window;
    (void)dark;
#endif
}
