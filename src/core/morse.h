#pragma once
#include <string>
#include <string_view>
#include <vector>

// Morse code of the program's 8-bit Windows-1250 text. Czech letters with a
// diacritic fold to their plain letters and case does not matter; letters,
// digits and ten punctuation signs have codes, every other byte passes through.
namespace core {

// The code of one byte followed by the character terminator "|". Codes are dots
// and dashes with one blank between two symbols ("- . . ." is B); a byte with no
// code gives itself ("!|"), and space and underscore give the empty code ("|").
std::string EncodeMorseChar(char c);

// The plain small letter of a Czech letter with a diacritic (both cases of the
// fifteen letters of the alphabet); any other byte unchanged.
char FoldCzechLetter(char c);

// The code of a digit 0-9; any other byte gives SignToMorse's result.
std::string DigitToMorse(char c);

// The code of a sign (empty for space and underscore); any other byte gives the
// one-character text holding the byte itself.
std::string SignToMorse(char c);

// The line that closes every translation run: 37 hyphens.
inline constexpr std::string_view kMorseSeparator = "-------------------------------------";

// Appends the translation of one line to `out`: "|" followed by EncodeMorseChar
// of every byte of the line.
void AppendMorseLine(std::string_view line, std::string& out);

// One output line per input line, in order: "|" followed by EncodeMorseChar of
// every byte of the line. The separator line follows, so the result always holds
// one line more than the input.
std::vector<std::string> TranslateToMorse(const std::vector<std::string>& lines);

}  // namespace core
