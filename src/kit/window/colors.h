#pragma once
#include <QColor>
#include <cstdint>

namespace kit {

// The desktop's current colour for a Windows system colour number (0 scroll bar,
// 5 window background, 8 window text, 15 button face, ... 30 menu bar), taken
// from the application palette where a role means the same and from the classic
// desktop defaults where none does. Number 25 (unused) and numbers above 30 name
// no colour and are drawn black, which is what the desktop answers for them.
QColor SystemColor(int number);

// A colour value as the program stores it:
// - 0 .. 16777215: an explicit colour, 0x00BBGGRR;
// - negative: a system colour. Only the low byte counts, as the desktop reads
//   it, so -16777201 (0xFF00000F) is the button face, and a negative value
//   whose low byte names no system colour (-1 = $FFFFFFFF names 255) is black;
// - above 16777215: the top byte holds palette flags on the desktop, which no
//   drawing here honours; the colour in the low 24 bits is drawn, so
//   $01FF0000 is blue.
QColor ColorFromValue(std::int32_t value);

// The value of an explicit colour (alpha ignored).
std::int32_t ValueFromColor(const QColor& color);

}  // namespace kit
