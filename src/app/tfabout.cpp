#include "app/tfabout.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include "kit/window/artwork.h"
#include "kit/controls/flatbutton.h"
#include "kit/text/fonts.h"
#include "kit/controls/label.h"
#include "kit/controls/picture.h"
#include "kit/window/shape.h"

namespace {
const QColor kSkyBlue(166, 202, 240);
const QColor kGreen(0, 128, 0);
constexpr int kSide = 522;
constexpr int kHeaderGap = 6;  // between the header words
constexpr int kCaptionLeft = 167;
constexpr int kValueLeft = 301;

struct Fact {
    const char* caption;
    const char* captionName;
    const char* value;
    const char* valueName;
    int top;
};

// Row tops: 16 pixels apart within a group, larger steps between the groups.
constexpr Fact kFacts[] = {
    {"Manufacturer", "Label6", "ORVEX", "Label7", 164},
    {"Product name", "Label8", "Tessaro", "Label9", 196},
    {"Code name", "Label10", "Fivetile", "Label11", 212},
    {"Major version", "Label12", "2008", "Label13", 228},
    {"Build", "Label14", "101 (1.0.0.1)", "__build__", 260},
    {"Interface version", "Label16", "1.0  (1.0.0.0)", "__iver__", 276},
    {"Core Version", "Label18", "0.0 (none)", "__cver__", 292},
    {"Date of Build", "Label20", "20.5.2008", "__dbuild__", 308},
    {"Developed by", "Label22", "The Tessaro developers", "Label23", 340},
    {"Designed by", "Label24", "The Tessaro developers", "Label25", 356},
    {"Data Pack created by", "Label26", "The Tessaro developers", "Label27", 372},
    {"Licence", "Label28", "MIT License", "Label29", 399},
    {"Libs", "Label30", "Qt 6, libjpeg-turbo", "Label31", 415},
};

// Keeps the window out of the task list and the pager. The window manager reads
// _NET_WM_STATE when the window is mapped, so this goes on the native window
// while it is still unmapped; Qt merges its own states into what it finds there.
// A window manager may drop the property when the window is withdrawn, so it is
// set again before every showing.
void MarkNotInTaskList(QWindow* window)
{
    // Other platforms (and the offscreen one, which answers as X11 without a
    // connection) have no such property.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window || QGuiApplication::platformName() != "xcb")
        return;
    xcb_connection_t* connection = x11->connection();
    if (!connection)
        return;
    auto intern = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    };
    const xcb_atom_t state = intern("_NET_WM_STATE");
    const xcb_atom_t wanted[] = {intern("_NET_WM_STATE_SKIP_TASKBAR"), intern("_NET_WM_STATE_SKIP_PAGER")};
    const auto id = xcb_window_t(window->winId());

    // Keep whatever states the window already carries.
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* current =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(current));
        atoms.assign(data, data + xcb_get_property_value_length(current) / sizeof(xcb_atom_t));
    }
    free(current);
    for (xcb_atom_t atom : wanted)
        if (atom != xcb_atom_t(XCB_ATOM_NONE) && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
    xcb_flush(connection);
}
}  // namespace

Tfabout::Tfabout(QWidget* parent) : KeyedWindow(QSize(kSide, kSide), kSkyBlue, parent)
{
    setObjectName("fabout");
    setWindowTitle("Orvex Tessaro");
    // It has no title bar to read, and shares the program's title with the
    // main window: a screen reader names it after its header, "About program",
    // as the logo that opens it is named.
    setAccessibleName("About Tessaro");
    setFont(kit::DefaultFont());
    // Nothing in it takes the keyboard, so the window holds the focus itself
    // once active: a screen reader learns where the keyboard went from the
    // focus, and drops an activation that follows its own command key as the
    // side effect of a key grab.
    setFocusPolicy(Qt::ClickFocus);
    // Closing only hides it; the program ends with the main window alone.
    setAttribute(Qt::WA_QuitOnClose, false);

    Shape1 = new kit::RoundedShape(this);
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(0, 0, kSide, kSide);
    // A quarter of the side, rounded down.
    Shape1->setCornerEllipse(kSide / 4);
    setOutline(Shape1);

    Image2 = new kit::Picture(this);
    Image2->setObjectName("Image2");
    Image2->setGeometry(61, 500, 396, 22);
    Image2->setImage(kit::Artwork(":/art/green-strip.png"));
    Image2->setStretch(true);

    SpeedButton1 = new kit::FlatButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setGeometry(378, 500, 77, 22);
    SpeedButton1->setCaption("Close");
    SpeedButton1->setGlyph(kit::Artwork(":/art/close.png"));
    connect(SpeedButton1, &kit::FlatButton::clicked, this, &Tfabout::SpeedButton1Click);

    // One pixel left of the window, so the banner runs from the window's edge.
    Image1 = new kit::Picture(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(-1, 56, 433, 86);
    Image1->setImage(kit::Artwork(":/art/green-strip.png"));
    Image1->setStretch(true);

    Label1 = addLabel("Label1", "About program", 0, 18);
    Label2 = addLabel("Label2", "Information about this program", 15, 64);
    createFacts();
    createHeader();
}

kit::Label* Tfabout::addLabel(const char* name, const char* text, int left, int top)
{
    auto* label = new kit::Label(this, text);
    label->setObjectName(name);
    label->move(left, top);
    return label;
}

void Tfabout::createFacts()
{
    kit::Label** rows[][2] = {
        {&Label6, &Label7},   {&Label8, &Label9},   {&Label10, &Label11}, {&Label12, &Label13},
        {&Label14, &__build__}, {&Label16, &__iver__}, {&Label18, &__cver__}, {&Label20, &__dbuild__},
        {&Label22, &Label23}, {&Label24, &Label25}, {&Label26, &Label27}, {&Label28, &Label29},
        {&Label30, &Label31},
    };
    static_assert(std::size(rows) == std::size(kFacts));
    for (size_t i = 0; i < std::size(kFacts); ++i) {
        const Fact& fact = kFacts[i];
        // White first, then alternating with green.
        const QColor color = i % 2 == 0 ? QColor(Qt::white) : kGreen;
        kit::Label* caption = addLabel(fact.captionName, fact.caption, kCaptionLeft, fact.top);
        caption->setFont(kit::Tahoma(11, true));
        caption->setTextColor(color);
        kit::Label* value = addLabel(fact.valueName, fact.value, kValueLeft, fact.top);
        value->setTextColor(color);
        *rows[i][0] = caption;
        *rows[i][1] = value;
    }
}

void Tfabout::createHeader()
{
    Label3 = addLabel("Label3", "Orvex", 61, 18);
    Label4 = addLabel("Label4", "Tessaro", 0, 18);
    Label4->setFont(kit::Tahoma(11, true));
    Label5 = addLabel("Label5", "2008", 0, 18);

    // Each word starts a fixed gap after the measured right end of the one before.
    Label4->move(Label3->x() + Label3->width() + kHeaderGap, 18);
    Label5->move(Label4->x() + Label4->width() + kHeaderGap, 18);
    Label1->move(Label5->x() + Label5->width() + kHeaderGap, 18);
}

void Tfabout::ShowAbout()
{
    show();
    raise();
    activateWindow();
}

void Tfabout::SpeedButton1Click()
{
    close();
}

void Tfabout::showEvent(QShowEvent* event)
{
    // Show events reach a top-level widget before its native window is mapped.
    MarkNotInTaskList(windowHandle());
    KeyedWindow::showEvent(event);
}

void Tfabout::setVisible(bool visible)
{
    // Read before hiding: the platform drops the activation as the window goes.
    const bool handBack = !visible && isVisible() && isActiveWindow();
    KeyedWindow::setVisible(visible);
    // Without this the activation would go wherever the window manager puts it,
    // or nowhere at all.
    if (handBack && mainWindow_ && mainWindow_->isVisible())
        mainWindow_->activateWindow();
}
