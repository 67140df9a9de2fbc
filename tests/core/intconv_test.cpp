/*
 * Pins down the conversions between integers and text, and the rule that closes a message with a
 * full stop. Tables of inputs drive most of the tests, and the current input is traced so that a
 * failing row names itself. Rejected text arrives as a ConvertError that quotes the input
 * unchanged and can also be caught as core::Error.
 */
#include "core/intconv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/errors.h"

namespace {

TEST(StrToInt, AcceptsDecimalAndHexadecimal) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Leading spaces, one sign and then a prefix are taken in that order. Worked rows: $FFFFFFFF
    // is -1, so with '-' it gives 1; $80000000 negated is 2^31, which wraps in 32 bits back to the
    // smallest value.
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"   7", 7},
        {"  -7", -7},
        {"0007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"000000000002147483647", 2147483647},
        // Every hexadecimal prefix, digits of either case.
        {"$1f", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1F", 31},
        {"0Xab", 171},
        {"+0x1f", 31},
        {"$aBcDeF", 0xABCDEF},
        {"-$10", -16},
        {"  $0", 0},
        // Hexadecimal is a 32-bit pattern; '-' negates the pattern.
        {"$7FFFFFFF", 2147483647},
        {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"-$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$000000001", 1},
        {"0x0000000000FFFFFFFF", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Caught inside the loop, so one rejected row is reported and the later rows still run.
        try {
            EXPECT_EQ(core::StrToInt(c.text), c.value);
        } catch (const core::ConvertError& e) {
            ADD_FAILURE() << "threw: " << e.what();
        }
    }
}

TEST(StrToInt, RejectsWithTheWholeTextInTheMessage) {
    // Blanks may only lead, and a digit must follow the sign or prefix. The range rows sit just
    // past the limits: 2147483648 is one above the largest value, and $100000000 needs 33 bits.
    const std::string texts[] = {
        "",
        "   ",
        "\t5",
        "5\t",
        "12 ",
        " 1 2",
        "-",
        "+",
        "- 5",
        "+-5",
        "--5",
        "-+5",
        "$",
        "x",
        "0x",
        "-$",
        "$-5",
        "$ 5",
        "00x1",
        "0x0x1",
        "$$1",
        "1x",
        "12a",
        "$1g",
        "0b101",
        "1.0",
        "1e3",
        "2147483648",
        "-2147483649",
        "4294967296",
        "99999999999999999999999999999999999999",
        "-99999999999999999999999999999999999999",
        "$100000000",
        "-$100000000",
        "$FFFFFFFFFFFFFFFFFFFFFFFF",
        " \xB2 ",  // non-ASCII bytes and spaces go into the message as they are
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        try {
            // Getting past this call means nothing was thrown, so the value goes into the failure.
            const std::int32_t value = core::StrToInt(text);
            ADD_FAILURE() << "accepted as " << value;
        } catch (const core::ConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

TEST(StrToInt, ConvertErrorIsAProgramError) {
    EXPECT_THROW(core::StrToInt("oops"), core::Error);
}

TEST(IntToStr, WritesPlainDecimal) {
    struct Case {
        std::int64_t value;
        const char* text;
    };
    // The argument is 64 bits wide: 4294967296 cut to 32 bits would print 0. The smallest value
    // has no positive counterpart, so negating it before taking its digits would overflow.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {10, "10"},
        {-2147483648LL, "-2147483648"},
        {4294967296LL, "4294967296"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::IntToStr(c.value), c.text);
    }
}

TEST(FinishMessage, AddsAFullStopAfterBytesSortingAfterIt) {
    struct Case {
        std::string message;
        std::string finished;
    };
    // The last byte decides: '/' is 0x2F, above '.' at 0x2E, and gets a full stop, while '-' at
    // 0x2D does not. Empty text has no last byte and stays empty.
    const Case cases[] = {
        {"", ""},
        {"abc", "abc."},
        {"abc.", "abc."},
        {"abc!", "abc!"},
        {"a)", "a)"},
        {"x,", "x,"},
        {"x-", "x-"},
        {"x/", "x/."},   // '/' is the first byte after '.'
        {"x 1", "x 1."},
        {"x ", "x "},
        {"\xE8", "\xE8."},  // bytes above 0x7F compare unsigned
        {"text \xE1", "text \xE1."},
        {"...", "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(core::FinishMessage(c.message), c.finished);
    }
}

}  // namespace
