#pragma once
#include <QColor>
#include <cstdint>

namespace kit {

// The desktop's current colour for a Windows system colour number (0 scroll bar,
// 5 window background, 8 window text, 15 button face, ... 30 menu bar), taken
// from the application palette where a role means the same and from the classic
// desktop defaults where none does. Numbers above 30 have no colour: black.
QColor SystemColor(int number);

// A colour value as the program stores it: 0x00BBGGRR for 0..16777215, a system
// colour for a negative value (its low byte is the system colour number, as the
// desktop reads it). Values above 16777215 carry flags in the top byte that no
// drawing here honours: their low 24 bits are drawn.
QColor ColorFromValue(std::int32_t value);

// The value of an explicit colour (alpha ignored).
std::int32_t ValueFromColor(const QColor& color);

}  // namespace kit
