/*
 * Compares the code table and the key history line with literal expected strings, byte for byte,
 * so a code above 0x7F must come back as one raw byte.
 */
#include <gtest/gtest.h>

#include "core/codetable.h"

namespace {

TEST(CodeTable, RowsShowTheirNumberAndTheCharacterOfTheirCodeModulo256)
{
    // Row 256 wraps to code 0, whose character is a one-byte string holding NUL. It is built with
    // a count, since a "\0" literal would convert to an empty string.
    const struct {
        int row;
        std::string number;
        std::string character;
    } rows[] = {
        {1, "1", std::string(1, '\x01')},
        {65, "65", "A"},
        {232, "232", "\xE8"},
        {255, "255", "\xFF"},
        {256, "256", std::string(1, '\0')},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(core::CodeTableNumber(r.row), r.number);
        EXPECT_EQ(core::CodeTableCharacter(r.row), r.character) << r.row;
    }
    EXPECT_EQ(core::LookupItem(0), "0");
    EXPECT_EQ(core::LookupItem(256), "256");
}

TEST(CodeTable, HistoryLineHoldsTheCharacterItselfAndItsDecimalCode)
{
    EXPECT_EQ(core::KeyHistoryLine('A'), "Action > Char [A] have code #65");
    EXPECT_EQ(core::KeyHistoryLine(' '), "Action > Char [ ] have code #32");
    EXPECT_EQ(core::KeyHistoryLine(0xE8), "Action > Char [\xE8] have code #232");
    EXPECT_EQ(core::KeyHistoryLine(8), "Action > Char [\b] have code #8");
    EXPECT_EQ(core::KeyHistoryLine(0), std::string("Action > Char [") + '\0' + "] have code #0");
}

}  // namespace
