#pragma once
#include <QFont>

namespace kit {

// Makes Tahoma and MS Sans Serif available to Qt. Their files ship outside
// fontconfig's search path, so they are registered by file; where they are
// missing, the nearest installed sans serif stands in.
void RegisterFonts();

// The program's default text: Tahoma, 11 pixels high (8 points at 96 dpi).
QFont DefaultFont();
QFont Tahoma(int pixelSize, bool bold = false);

}  // namespace kit
