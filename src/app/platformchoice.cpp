/*
 * Separates the decision from its effects: ChoosePlatform uses just the values passed in, while
 * ApplyPlatformChoice supplies the real environment and stores a non-empty answer. Call it before
 * constructing the application, when Qt reads the variable.
 */
#include "app/platformchoice.h"

#include <cstdlib>
#include <cstring>

namespace {
// A variable that is present but blank counts as unset.
bool Set(const char* value) { return value && *value; }
}  // namespace

std::string ChoosePlatform(const PlatformEnvironment& env, int argc, const char* const* argv)
{
    if (Set(env.qpaPlatform))
        return {};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "--platform") == 0)
            return {};
    }
    if (Set(env.waylandDisplay) && Set(env.display))
        return "xcb;wayland";
    return {};
}

void ApplyPlatformChoice(int argc, const char* const* argv)
{
    const PlatformEnvironment env{std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"),
                                  std::getenv("DISPLAY")};
    const std::string platform = ChoosePlatform(env, argc, argv);
    if (!platform.empty())
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}
