#pragma once
#include <string>
#include <string_view>

namespace core {

// The program's 8-bit text is Windows-1250. Every byte maps to one Unicode
// character; the five bytes the code page leaves unassigned (0x81, 0x83, 0x88,
// 0x90, 0x98) map to the C1 control of the same number, as the system does, so
// the mapping is a bijection on its 256 characters.
char32_t Cp1250ToUnicode(unsigned char byte);

// The byte of a Unicode character; '?' for a character outside the code page.
unsigned char UnicodeToCp1250(char32_t ch);

std::u32string Cp1250ToUtf32(std::string_view bytes);
std::string Utf32ToCp1250(std::u32string_view text);

// The standard abbreviation of a control character (ISO 6429: "NUL" to "US",
// "DEL", "PAD" to "APC"), what a screen reader can say for a character that
// shows nothing; empty for every other character.
std::string_view ControlCharacterName(char32_t ch);

// Upper-casing in the program's rules changes only the ASCII letters a-z.
char UpperAscii(char c);
std::string UpperAscii(std::string_view text);

}  // namespace core
