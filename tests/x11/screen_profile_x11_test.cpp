// The screen's colour profile, as a colour-managed desktop publishes it on the
// root window of a real X server, and the viewer's pictures converted to it.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

#include "../kit/pictures/picture_fixtures.h"
#include "../kit/pictures/profile_fixtures.h"
#include "../support/scripted_dialogs.h"
#include "kit/pictures/colourprofile.h"
#include "kit/window/screenprofile.h"
#include "kit/controls/flatbutton.h"
#include "ui/pixmorapage.h"

namespace {

using namespace fixtures;

xcb_connection_t* Connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root; }

xcb_atom_t Atom(const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Publishes `profile` as the screen's, as a colour-managed desktop does, for
// the test's length.
class ScreenProfile : public ::testing::Test {
protected:
    void Publish(const Bytes& profile)
    {
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, Root(), Atom("_ICC_PROFILE"), XCB_ATOM_CARDINAL, 8,
                            uint32_t(profile.size()), profile.data());
        free(xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr));  // a round trip
    }
    ~ScreenProfile() override
    {
        xcb_delete_property(Connection(), Root(), Atom("_ICC_PROFILE"));
        xcb_flush(Connection());
    }
};

TEST_F(ScreenProfile, ReadFromTheRootWindow)
{
    EXPECT_TRUE(kit::ScreenColourProfile(kit::kMaxColourProfileBytes).empty());
    const Bytes swapping = SwappingProfile();
    Publish(swapping);
    EXPECT_EQ(kit::ScreenColourProfile(kit::kMaxColourProfileBytes), swapping);
    EXPECT_EQ(kit::ScreenColourProfile(swapping.size()), swapping);
    EXPECT_TRUE(kit::ScreenColourProfile(swapping.size() - 1).empty());  // longer than allowed
}

TEST_F(ScreenProfile, ViewerConvertsProfiledPicturesToIt)
{
    // Through a screen whose red and green are swapped, a picture tagged sRGB
    // is drawn with them swapped, so the screen shows it right; an untagged
    // one is drawn as stored.
    Publish(SwappingProfile());
    testing_support::ScriptedDialogs dialogs;
    ui::PixmoraPage page(nullptr, dialogs);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTemporaryDir dir;
    const QString tagged = dir.filePath("tagged.bmp"), plain = dir.filePath("plain.bmp");
    WriteFile(tagged, V5Bmp(QuadrantDib(40, 20), kProfileEmbedded, SrgbProfile()));
    WriteFile(plain, Bmp(QuadrantDib(40, 20)));
    auto shownTopLeft = [&](const QString& path) {
        dialogs.files.push_back(path);
        QTest::mouseClick(page.SpeedButton7, Qt::LeftButton);
        return page.grab(QRect(8 + 10, 31 + 10, 1, 1)).toImage().pixel(0, 0);
    };
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const QRgb taggedRed = shownTopLeft(tagged);
    EXPECT_TRUE(near(taggedRed, qRgb(0, 255, 0))) << std::hex << taggedRed;
    EXPECT_EQ(shownTopLeft(plain), qRgb(255, 0, 0));
}

}  // namespace
