#pragma once
#include <string>

// The window's WM_NAME as the window manager reads it.
std::string XWindowName(unsigned long window);
