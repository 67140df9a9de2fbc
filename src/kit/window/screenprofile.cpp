#include "kit/window/screenprofile.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace kit {

std::vector<std::uint8_t> ScreenColourProfile(std::size_t limit)
{
    // The offscreen and Wayland platforms have no root window to ask.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || QGuiApplication::platformName() != "xcb")
        return {};
    xcb_connection_t* connection = x11->connection();
    static const char kName[] = "_ICC_PROFILE";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    // The first screen's root: the profile of a second screen, where a
    // desktop publishes one, is in _ICC_PROFILE_1 and is not used.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return {};
    // One byte more than the limit tells a property that is longer.
    const auto words = static_cast<std::uint32_t>(limit / 4 + 1);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screen->root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 8 || reply->bytes_after != 0)
        return {};
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    if (length == 0 || length > limit)
        return {};
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint8_t>(data, data + length);
}

}  // namespace kit
