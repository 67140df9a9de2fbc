#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Reads a 32-bit signed integer:
//   leading spaces (only spaces), one optional '+' or '-', then decimal digits or
//   a hexadecimal prefix ("$", "x", "X", "0x", "0X") and hexadecimal digits of
//   either case; at least one digit; nothing after the digits.
//   Decimal must lie in [-2147483648, 2147483647]; hexadecimal may use at most
//   32 bits and is a two's-complement pattern ($FFFFFFFF is -1), and a '-'
//   before it negates that pattern (wrapping).
// Anything else throws ConvertError("'<text>' is not a valid integer value").
std::int32_t StrToInt(std::string_view text);

// Decimal text: optional minus sign and digits, no grouping, no leading zeros.
std::string IntToStr(std::int64_t value);

}  // namespace core
