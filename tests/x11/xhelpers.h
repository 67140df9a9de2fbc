#pragma once
#include <string>

// Small Xlib calls for the window tests, kept apart from the test code because
// Xlib's macros (None, Bool, Status) collide with the test framework.

// The window's WM_NAME as the window manager reads it.
std::string XWindowName(unsigned long window);

// Sends the close request a window manager sends when the user closes a window.
void XSendDeleteWindow(unsigned long window);
