/*
 * Reads a window's title and posts a close request over the X connection Qt already holds, so a
 * QGuiApplication must exist first.
 */
#include "xhelpers.h"

#include <QGuiApplication>
#include <X11/Xlib.h>

namespace {
Display* XDisplay()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null when Qt runs on a platform other than X11; the Display belongs to Qt, so callers must
    // not close it.
    return x11 ? x11->display() : nullptr;
}
}  // namespace

std::string XWindowName(unsigned long window)
{
    Display* display = XDisplay();
    if (!display)
        return "<no X display>";
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || !name)
        return "<no WM_NAME>";
    std::string result(name);
    // Xlib allocated the name, so it is freed here, after the copy.
    XFree(name);
    return result;
}

void XSendDeleteWindow(unsigned long window)
{
    Display* display = XDisplay();
    if (!display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent only queues the request in Xlib's output buffer; the flush pushes it to the
    // server.
    XFlush(display);
}
