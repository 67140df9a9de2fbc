/*
 * Checks the choice of Qt platform at start-up and the sizes the program icon offers. The first
 * test runs a table of environments and command lines through ChoosePlatform and compares the
 * returned strings. The second asks the icon for its sizes and compares its 64-pixel picture with
 * the built-in file.
 */
#include <gtest/gtest.h>

#include "app/platformchoice.h"
#include "app/programicon.h"

namespace {

TEST(ChoosePlatform, AMixedSessionRunsOnX11UnlessTheUserNamesAPlatform)
{
    // A null pointer stands for an unset variable and "" for one set to nothing. An empty expected
    // string means that no platform is imposed; "xcb;wayland" is a Qt list, tried from left to
    // right.
    struct Case {
        const char* qpa;
        const char* wayland;
        const char* display;
        std::vector<const char*> args;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, "wayland-0", ":0", {}, "xcb;wayland"},
        {"", "wayland-0", ":0", {}, "xcb;wayland"},                   // set but empty names nothing
        {"wayland", "wayland-0", ":0", {}, ""},                       // the user's choice stands
        {"xcb", "wayland-0", ":0", {}, ""},
        {nullptr, "wayland-0", ":0", {"-platform", "wayland"}, ""},
        {nullptr, "wayland-0", ":0", {"--platform", "wayland"}, ""},
        {nullptr, "wayland-0", nullptr, {}, ""},                      // Wayland alone: Qt's choice
        {nullptr, "wayland-0", "", {}, ""},
        {nullptr, nullptr, ":0", {}, ""},                             // X11 alone
        {nullptr, nullptr, nullptr, {}, ""},
        {nullptr, "wayland-0", ":0", {"wayland"}, "xcb;wayland"},     // a plain word is no option
    };
    for (const Case& c : cases) {
        // The program's name takes index 0 as in a real command line, so {"-platform", "wayland"}
        // gives a count of 3 with the option at index 1.
        std::vector<const char*> argv{"tessaro"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const PlatformEnvironment env{c.qpa, c.wayland, c.display};
        EXPECT_EQ(ChoosePlatform(env, static_cast<int>(argv.size()), argv.data()), c.expected)
            << (c.qpa ? c.qpa : "-") << " " << (c.wayland ? c.wayland : "-") << " " << (c.display ? c.display : "-")
            << " args " << c.args.size();
    }
}

TEST(ProgramIcon, CarriesTheSmallPictureAndEveryThemeSizeDrawnAtItsSize)
{
    const QIcon icon = ProgramIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (QSize size : {QSize(34, 33), QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48),
                       QSize(64, 64), QSize(128, 128), QSize(256, 256)})
        EXPECT_TRUE(sizes.contains(size)) << size.width() << "x" << size.height();
    // A dock drawing at 64 gets the 64-pixel drawing, not the small one blown up.
    const QImage large = icon.pixmap(QSize(64, 64)).toImage();
    EXPECT_EQ(large.size(), QSize(64, 64));
    // Images of different pixel formats can compare unequal, so the file's picture is first
    // brought to the format of the icon's.
    EXPECT_EQ(large, QImage(":/art/hicolor/64x64/apps/tessaro.png").convertToFormat(large.format()));
}

}  // namespace
