/*
 * Checks the conversion between 32-bit colour values and QColor in both directions. Values from 0
 * up carry red in the low byte, then green, then blue; negative ones name a system colour by their
 * low byte, which is looked up in the application's palette.
 */
#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include "kit/window/colors.h"

namespace {

// Read from the live palette, so the expected colours follow the style in use.
QColor Role(QPalette::ColorRole role) { return QApplication::palette().color(QPalette::Active, role); }

TEST(ColorFromValue, ExplicitSystemAndOutOfRangeValues)
{
    // For example 15780518 is 0xF0CAA6: red 0xA6 = 166, green 0xCA = 202, blue 0xF0 = 240. And
    // -16777201 is 0xFF00000F, whose low byte 15 selects the button face.
    const struct {
        std::int32_t value;
        QColor color;
    } cases[] = {
        {0, QColor(0, 0, 0)},
        {255, QColor(255, 0, 0)},
        {32768, QColor(0, 128, 0)},
        {8421376, QColor(0, 128, 128)},
        {15780518, QColor(166, 202, 240)},
        {16711680, QColor(0, 0, 255)},
        {16777215, QColor(255, 255, 255)},
        {-16777201, Role(QPalette::Button)},       // button face
        {-16777211, Role(QPalette::Base)},         // window background
        {-16777208, Role(QPalette::Text)},         // window text
        {-16777186, Role(QPalette::Window)},       // 30, menu bar
        {-16777185, QColor(0, 0, 0)},              // 31 names no colour
        {-1, QColor(0, 0, 0)},                     // 255 names none either
        {-65536 + 15, Role(QPalette::Button)},     // only the low byte counts
        {0x01FF0000, QColor(0, 0, 255)},           // palette flags above 16777215 are not drawn
        {0x7FFFFFFF, QColor(255, 255, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::ColorFromValue(c.value), c.color) << c.value;
}

TEST(SystemColor, EveryNumberGivesAnOpaqueColourOtherThanTheWindowKey)
{
    for (int n = 0; n <= 30; ++n) {
        const QColor c = kit::SystemColor(n);
        EXPECT_TRUE(c.isValid()) << n;
        EXPECT_EQ(c.alpha(), 255) << n;
        EXPECT_NE(c, QColor(0, 128, 128)) << n << " would make the window see-through";
    }
}

TEST(ValueFromColor, RoundTripsExplicitColours)
{
    // Only explicit colours can come back: 31 and 255 both turn into black above, so the number of
    // a system value is lost on the way.
    for (std::int32_t v : {0, 255, 32768, 8421376, 16711680, 16777215, 0x123456})
        EXPECT_EQ(kit::ValueFromColor(kit::ColorFromValue(v)), v);
}

}  // namespace
