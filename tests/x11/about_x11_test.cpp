// The about window in a real X server: its shape, its place and what it tells
// the window manager.
#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "app/tfabout.h"
#include "app/tform8.h"
#include "kit/controls/flatbutton.h"
#include "kit/text/fonts.h"
#include "kit/controls/picture.h"
#include "../support/scripted_dialogs.h"
#include "desktop.h"
#include "ui/page.h"

namespace {

using x11_testing::Backdrop;
using x11_testing::kDesktop;
using x11_testing::Screen;

// Opens the about window by a click on the main window's logo and judges it from outside, by grabs
// of the screen and by what the X server answers about it. The helpers send their requests over
// Qt's own connection, which exists only on the xcb platform and stays Qt's to close. They block
// until the reply comes and free it, and a failed request gives an empty or impossible value
// instead of a crash. The fixture puts up the backdrop, links the two windows and shows the main
// one; clickLogo must run before a test looks at the about window.
xcb_connection_t* Connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t Atom(const std::string& name)
{
    // The 0 asks the server to create the atom if nobody has used the name yet, so an unknown name
    // still gives a valid atom. The length goes along because the protocol does not rely on a
    // closing null.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

std::string AtomName(xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(Connection(), xcb_get_atom_name(Connection(), atom), nullptr);
    // The name in the reply has no closing null, so the string is built from its length.
    std::string name = reply ? std::string(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : "";
    free(reply);
    return name;
}

// The names in an atom-list property of the window, as the window manager reads them.
// Where the X server has a window's top left corner, on the screen.
QPoint ServerPlace(WId window)
{
    // Translating the window's own (0, 0) into root coordinates gives its true place even when a
    // window manager has put it inside a frame. A failed request gives (-1, -1).
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        Connection(), xcb_translate_coordinates(Connection(), xcb_window_t(window), root, 0, 0), nullptr);
    const QPoint place = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    free(reply);
    return place;
}

std::vector<std::string> AtomList(WId window, const std::string& property)
{
    std::vector<std::string> names;
    // The length 1024 counts 32-bit units, so up to 1024 atoms are read. A window without the
    // property answers with format 0, which fails the test below and leaves the list empty.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection(),
        xcb_get_property(Connection(), 0, xcb_window_t(window), Atom(property), XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value's length is in bytes: three atoms take 12 bytes, and 12 / 4 gives 3. Each name
        // costs another round trip to the server.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            names.push_back(AtomName(atoms[i]));
    }
    free(reply);
    return names;
}

bool HasProperty(WId window, const std::string& property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection(),
        xcb_get_property(Connection(), 0, xcb_window_t(window), Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr);
    // An absent property is reported as type none, not as an error. One that exists but is empty
    // still counts as present.
    const bool has = reply && reply->type != XCB_ATOM_NONE;
    free(reply);
    return has;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class AboutOnX : public ::testing::Test {
protected:
    // The five tool pages are plain ui::Page objects here. The waits use EXPECT because
    // GoogleTest's ASSERT macros return from the function, which a constructor does not allow.
    AboutOnX()
        : form(dialogs, [](QWidget* parent, kit::Dialogs&) {
              return ToolPages{new ui::Page(parent), new ui::Page(parent), new ui::Page(parent), new ui::Page(parent),
                               new ui::Page(parent)};
          })
    {
        form.setAboutWindow(&about);
        about.setMainWindow(&form);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    void clickLogo()
    {
        QTest::mouseClick(form.Image5, Qt::LeftButton, {}, QPoint(80, 24));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&about));
    }
    QColor at(const QImage& screen, int x, int y) const { return screen.pixelColor(origin + QPoint(x, y)); }

    // The order of these members matters: the backdrop is mapped before the windows so that it
    // lies beneath them, and dialogs must exist before the form that is given it.
    Backdrop backdrop;
    testing_support::ScriptedDialogs dialogs;
    TForm8 form;
    Tfabout about;
    // For the 522 x 522 window, (1024 - 522) / 2 = 251 and (768 - 522) / 2 = 123.
    const QPoint origin{251, 123};  // the centre of a 1024 x 768 desktop
};

TEST_F(AboutOnX, SitsAtTheCentreAsABlackRoundedSquareWithSeeThroughCorners)
{
    // The fixed origin holds for this screen size only, so on another one the test stops here.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
    // Both windows centre themselves; the main window goes below the screen's
    // edge so that the backdrop alone lies behind the about window's corners.
    form.move(0, 700);
    // The second round shows that closing and opening again changes neither the place nor the
    // shape.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        clickLogo();
        EXPECT_EQ(about.geometry(), QRect(origin, QSize(522, 522)));
        const QImage screen = Screen();

        // The last pixel is 521 both ways, so (509, 509) mirrors (12, 12) and (519, 491) mirrors
        // (2, 30).
        for (QPoint corner : {QPoint(0, 0), QPoint(521, 0), QPoint(0, 521), QPoint(521, 521), QPoint(12, 12),
                              QPoint(509, 509), QPoint(30, 2), QPoint(2, 30), QPoint(519, 491)})
            EXPECT_EQ(at(screen, corner.x(), corner.y()), kDesktop) << corner.x() << "," << corner.y();
        // The straight edges and the inside of the corner arcs are the black
        // body; the banner starts at the window's left edge.
        for (QPoint body : {QPoint(65, 0), QPoint(456, 0), QPoint(521, 261), QPoint(23, 23), QPoint(498, 498),
                            QPoint(100, 300), QPoint(30, 480)})
            EXPECT_EQ(at(screen, body.x(), body.y()), QColor(Qt::black)) << body.x() << "," << body.y();
        // The banner is checked by its lack of red and a least amount of green, not by one exact
        // colour.
        EXPECT_EQ(at(screen, 0, 100).red(), 0);
        EXPECT_GT(at(screen, 0, 100).green(), 60);
        // Nothing of the window outside its 522 x 522 box, and the key colour never shows.
        EXPECT_EQ(at(screen, -1, 261), kDesktop);
        EXPECT_EQ(at(screen, 522, 261), kDesktop);
        EXPECT_EQ(at(screen, 261, 522), kDesktop);
        // This is the about window's key colour. All 272,484 pixels of the box are compared, and
        // the first match ends the test.
        const QRgb sky = qRgb(166, 202, 240);
        for (int y = 0; y < 522; ++y)
            for (int x = 0; x < 522; ++x)
                if (screen.pixel(origin + QPoint(x, y)) == sky)
                    FAIL() << "key colour shows at " << x << "," << y;

        QTest::mouseClick(about.SpeedButton1, Qt::LeftButton, {}, QPoint(38, 11));
        // Screen waits until the picture holds still, so the closing has reached the server. The
        // main window's top is near y 700, well below this point at y 384, so only the backdrop
        // can show.
        EXPECT_EQ(Screen().pixelColor(origin + QPoint(261, 261)), kDesktop) << "closed, the window is gone";
    }
}

TEST_F(AboutOnX, HasNoTaskListEntryOfItsOwnAndIsNotTiedToTheMainWindow)
{
    clickLogo();
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        // Closing may destroy the native window; each showing maps a fresh one.
        const WId id = about.winId();
        const std::vector<std::string> state = AtomList(id, "_NET_WM_STATE");
        EXPECT_TRUE(Contains(state, "_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_TRUE(Contains(state, "_NET_WM_STATE_SKIP_PAGER"));
        EXPECT_FALSE(Contains(state, "_NET_WM_STATE_ABOVE"));
        EXPECT_FALSE(HasProperty(id, "WM_TRANSIENT_FOR")) << "a transient window would be kept above the main one";
        EXPECT_TRUE(Contains(AtomList(id, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL"));

        QTest::mouseClick(about.SpeedButton1, Qt::LeftButton, {}, QPoint(38, 11));
        // Opens the window for the next round, which reads its native id anew.
        clickLogo();
    }
    // The main window is an ordinary task-list window.
    EXPECT_FALSE(Contains(AtomList(form.winId(), "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
}

// Nothing in the window takes the keyboard: the window itself holds the focus
// once active, so that a screen reader hears where the keyboard went. Without
// a window manager the program's own activation gives it the X focus.
TEST_F(AboutOnX, HoldsTheFocusItselfOnceActive)
{
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        clickLogo();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
        EXPECT_EQ(QApplication::focusWidget(), &about);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&about);
        ASSERT_NE(iface, nullptr);
        EXPECT_TRUE(iface->state().focusable);
        EXPECT_TRUE(iface->state().focused);
        QTest::mouseClick(about.SpeedButton1, Qt::LeftButton, {}, QPoint(38, 11));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_NE(QApplication::focusWidget(), &about);
    }
}

TEST_F(AboutOnX, ReshowKeepsThePlaceAndCloseGivesTheActivationBack)
{
    clickLogo();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&about));
    about.move(30, 40);
    // A move is only a request until the server has carried it out. Closing before that could
    // leave the later check of the place testing an unfinished move.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerPlace(about.winId()) == QPoint(30, 40); }, 5000))
        << "the X server moved the window";
    QTest::mouseClick(about.SpeedButton1, Qt::LeftButton, {}, QPoint(38, 11));
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));

    clickLogo();
    // The second click comes while the window is already open. It must leave one about window, in
    // the same place, which the count below confirms.
    clickLogo();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&about));
    EXPECT_EQ(about.pos(), QPoint(30, 40));
    int shown = 0;
    // Goes through every top-level widget of the application, so a second visible about window
    // would be counted even though the fixture does not own it.
    for (QWidget* widget : QApplication::topLevelWidgets())
        shown += qobject_cast<Tfabout*>(widget) && widget->isVisible();
    EXPECT_EQ(shown, 1);
}

}  // namespace
