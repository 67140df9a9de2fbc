// Kept apart: Xlib's macros (None, Bool, Status) collide with the test framework.
#include "xname.h"

#include <QGuiApplication>
#include <X11/Xlib.h>

std::string XWindowName(unsigned long window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return "<no X display>";
    char* name = nullptr;
    if (XFetchName(x11->display(), window, &name) == 0 || !name)
        return "<no WM_NAME>";
    std::string result(name);
    XFree(name);
    return result;
}
