#pragma once
#include <string>

// Which Qt platform the program asks for when the user names none.
//
// In a Wayland session that also offers an X server (both WAYLAND_DISPLAY and
// DISPLAY set) the program runs on X11: it places its two windows itself, at
// the desktop's centre, which a Wayland compositor does not let a client do. Wayland stays the
// fallback should the X server not answer. A platform the user names, by
// QT_QPA_PLATFORM or -platform, always wins, and anywhere else Qt's own choice
// stands. The answer is a value for QT_QPA_PLATFORM, empty to leave it alone.
struct PlatformEnvironment {
    const char* qpaPlatform = nullptr;     // QT_QPA_PLATFORM
    const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
    const char* display = nullptr;         // DISPLAY
};

std::string ChoosePlatform(const PlatformEnvironment& env, int argc, const char* const* argv);

// The same for this process: reads its environment and sets QT_QPA_PLATFORM.
void ApplyPlatformChoice(int argc, const char* const* argv);
