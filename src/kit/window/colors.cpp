#include "kit/window/colors.h"

#include <QApplication>
#include <QPalette>

namespace kit {

QColor SystemColor(int number)
{
    const QPalette pal = QApplication::palette();
    auto role = [&](QPalette::ColorRole r, QPalette::ColorGroup g = QPalette::Active) {
        return pal.color(g, r);
    };
    switch (number) {
    case 0: return role(QPalette::Button);                      // scroll bar
    case 1: return QColor(58, 110, 165);                        // desktop background
    case 2: return role(QPalette::Highlight);                   // active caption
    case 3: return QColor(191, 205, 219);                       // inactive caption
    case 4: return role(QPalette::Window);                      // menu
    case 5: return role(QPalette::Base);                        // window background
    case 6: return QColor(100, 100, 100);                       // window frame
    case 7: return role(QPalette::WindowText);                  // menu text
    case 8: return role(QPalette::Text);                        // window text
    case 9: return role(QPalette::HighlightedText);             // caption text
    case 10: return QColor(180, 180, 180);                      // active border
    case 11: return QColor(244, 247, 252);                      // inactive border
    case 12: return QColor(171, 171, 171);                      // application workspace
    case 13: return role(QPalette::Highlight);                  // highlight
    case 14: return role(QPalette::HighlightedText);            // highlighted text
    case 15: return role(QPalette::Button);                     // button face
    case 16: return role(QPalette::Dark);                       // button shadow
    case 17: return role(QPalette::Text, QPalette::Disabled);   // grey text
    case 18: return role(QPalette::ButtonText);                 // button text
    case 19: return role(QPalette::WindowText, QPalette::Inactive);  // inactive caption text
    case 20: return role(QPalette::Light);                      // button highlight
    case 21: return role(QPalette::Shadow);                     // 3-D dark shadow
    case 22: return role(QPalette::Midlight);                   // 3-D light
    case 23: return role(QPalette::ToolTipText);                // tooltip text
    case 24: return role(QPalette::ToolTipBase);                // tooltip background
    case 26: return role(QPalette::Link);                       // hot-tracked item
    case 27: return QColor(185, 209, 234);                      // active caption gradient
    case 28: return QColor(215, 228, 242);                      // inactive caption gradient
    case 29: return role(QPalette::Highlight);                  // menu highlight
    case 30: return role(QPalette::Window);                     // menu bar
    default: return QColor(0, 0, 0);                            // 25 is unused, like every number above 30
    }
}

QColor ColorFromValue(std::int32_t value)
{
    if (value < 0)
        return SystemColor(value & 0xFF);
    const auto bits = static_cast<std::uint32_t>(value);
    return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

std::int32_t ValueFromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

}  // namespace kit
