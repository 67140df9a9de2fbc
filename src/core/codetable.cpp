/*
 * Formats table rows, list items and history lines as text, keeping no state.
 */
#include "core/codetable.h"

#include "core/intconv.h"

namespace core {

std::string CodeTableNumber(int row) { return IntToStr(row); }

// Row 256 gives a string of length 1 holding a zero byte.
std::string CodeTableCharacter(int row) { return std::string(1, static_cast<char>(row % 256)); }

std::string LookupItem(int n) { return IntToStr(n); }

std::string KeyHistoryLine(unsigned char code)
{
    return "Action > Char [" + std::string(1, static_cast<char>(code)) + "] have code #" + IntToStr(code);
}

}  // namespace core
