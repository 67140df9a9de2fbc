/*
 * Converts between integers and decimal or hexadecimal text. StrToInt moves one position past
 * spaces, sign and prefix, then reads the digits in a hexadecimal or a decimal loop; rejected
 * input goes to Fail, which throws with the whole text quoted. IntToStr writes decimal only.
 */
#include "core/intconv.h"

#include <charconv>

#include "core/errors.h"

namespace core {
namespace {

[[noreturn]] void Fail(std::string_view text) {
    std::string message = "'";
    message.append(text);
    message.append("' is not a valid integer value");
    throw ConvertError(message);
}

// Gives -1 for a non-digit, which the caller must test before casting to unsigned.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    std::size_t pos = 0;
    const std::size_t end = text.size();
    while (pos < end && text[pos] == ' ') ++pos;

    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    bool hex = false;
    if (pos < end && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hex = true;
        ++pos;
    } else if (pos + 1 < end && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }

    if (pos == end) Fail(text);  // no digits

    // The value is accumulated in 64 bits and checked after every digit, so
    // any number of digits is safe: it fails as soon as it passes the limit.
    std::uint64_t value = 0;
    if (hex) {
        for (; pos < end; ++pos) {
            const int digit = HexDigit(text[pos]);
            if (digit < 0) Fail(text);
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu) Fail(text);
        }
        // A two's-complement pattern; '-' negates it modulo 2^32.
        std::uint32_t pattern = static_cast<std::uint32_t>(value);
        // "-$1" gives 0xFFFFFFFF, which reads as -1.
        if (negative) pattern = 0u - pattern;
        return static_cast<std::int32_t>(pattern);
    }

    // The negative side reaches one further: "-2147483648" passes, "2147483648" fails.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; pos < end; ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') Fail(text);
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit) Fail(text);
    }
    // Negating in unsigned arithmetic avoids signed overflow for 2147483648, whose positive value
    // does not fit in 32 signed bits.
    return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value))
                    : static_cast<std::int32_t>(value);
}

std::string IntToStr(std::int64_t value) {
    // The longest result, "-9223372036854775808", has 20 characters, so it fits. to_chars writes
    // no terminator, so result.ptr marks the end.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace core
