#pragma once
#include <string>

namespace core {

// The character code table: 256 rows after the header, row r showing the
// decimal text of r and the one character whose byte is r modulo 256, so the
// last row, 256, shows the character of code 0.
constexpr int kCodeTableRows = 257;  // with the header row 0
std::string CodeTableNumber(int row);
std::string CodeTableCharacter(int row);

// The items the lookup box's list gains at each filling: "0" to "256".
constexpr int kLookupItemCount = 257;
std::string LookupItem(int n);

// The history line of a looked-up key of this code:
// "Action > Char [K] have code #k", K being the character itself.
std::string KeyHistoryLine(unsigned char code);

}  // namespace core
