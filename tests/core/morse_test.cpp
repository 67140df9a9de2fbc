/*
 * Checks the Morse encoder on Windows-1250 bytes, from single characters up to whole texts. One
 * table of expected codes drives both the test of the coded bytes and the test that the rest pass
 * through, so together they cover all 256 values. A character is tried as a letter, then as a
 * digit, then as a sign, and finally stands for itself. The line tests check how these results are
 * joined with bars and closed by a separator line.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/morse.h"

namespace {

// The result includes the bar that ends each character, so a blank, which has no code, is just
// "|". The byte is unsigned so that range checks and set lookups see 0 to 255.
struct CharCase {
    unsigned char byte;
    const char* result;
};

// Every letter in both cases, every digit, every sign, every Czech letter of the
// fold in both cases, and a few bytes that pass through.
const CharCase kCoded[] = {
    {'A', ". -|"},       {'B', "- . . .|"},   {'C', "- . - .|"},   {'D', "- . .|"},     {'E', ".|"},
    {'F', ". . - .|"},   {'G', "- - .|"},     {'H', ". . . .|"},   {'I', ". .|"},       {'J', ". - - -|"},
    {'K', "- . -|"},     {'L', ". - . .|"},   {'M', "- -|"},       {'N', "- .|"},       {'O', "- - -|"},
    {'P', ". - - .|"},   {'Q', "- - . -|"},   {'R', ". - .|"},     {'S', ". . .|"},     {'T', "-|"},
    {'U', ". . -|"},     {'V', ". . . -|"},   {'W', ". - -|"},     {'X', "- . . -|"},   {'Y', "- . - -|"},
    {'Z', "- - . .|"},
    {'0', "- - - - -|"}, {'1', ". - - - -|"}, {'2', ". . - - -|"}, {'3', ". . . - -|"}, {'4', ". . . . -|"},
    {'5', ". . . . .|"}, {'6', "- . . . .|"}, {'7', "- - . . .|"}, {'8', "- - - . .|"}, {'9', "- - - - .|"},
    {' ', "|"},          {'_', "|"},          {'(', "- . - - . -|"}, {')', "- . - - . -|"},
    {',', "- - . . - -|"}, {'-', "- . . . . -|"}, {'.', ". - . - . -|"}, {'/', "- . . - .|"},
    {':', "- - - . . .|"}, {'?', ". . - - . .|"},
    // Fold table: capital and small letter, Windows-1250.
    {0xC1, ". -|"},   {0xE1, ". -|"},   {0xC8, "- . - .|"}, {0xE8, "- . - .|"}, {0xCF, "- . .|"},
    {0xEF, "- . .|"}, {0xC9, ".|"},     {0xE9, ".|"},       {0xCC, ".|"},       {0xEC, ".|"},
    {0xCD, ". .|"},   {0xED, ". .|"},   {0xD2, "- .|"},     {0xF2, "- .|"},     {0xD3, "- - -|"},
    {0xF3, "- - -|"}, {0xD8, ". - .|"}, {0xF8, ". - .|"},   {0x8A, ". . .|"},   {0x9A, ". . .|"},
    {0x8D, "-|"},     {0x9D, "-|"},     {0xDA, ". . -|"},   {0xFA, ". . -|"},   {0xD9, ". . -|"},
    {0xF9, ". . -|"}, {0xDD, "- . - -|"}, {0xFD, "- . - -|"}, {0x8E, "- - . .|"}, {0x9E, "- - . .|"},
};

// Takes unsigned char because a brace list of char would refuse values from 0x80 up as narrowing
// where char is signed.
std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(EncodeMorseChar, CodesLettersOfBothCasesDigitsSignsAndFoldedCzechLetters)
{
    for (const CharCase& c : kCoded) {
        EXPECT_EQ(core::EncodeMorseChar(static_cast<char>(c.byte)), c.result) << "byte " << int(c.byte);
        // The table holds only the ASCII capitals. Adding 0x20 gives the small letter, 'A' 0x41 to
        // 'a' 0x61, which must have the same code.
        if (c.byte >= 'A' && c.byte <= 'Z') {
            EXPECT_EQ(core::EncodeMorseChar(static_cast<char>(c.byte + 0x20)), c.result) << "small " << c.byte;
        }
    }
}

TEST(EncodeMorseChar, EveryOtherBytePassesThroughFollowedByTheTerminator)
{
    // Small ASCII letters have to be added by hand, or the loop below would expect them to pass
    // through.
    std::set<unsigned char> coded;
    for (const CharCase& c : kCoded) {
        coded.insert(c.byte);
        if (c.byte >= 'A' && c.byte <= 'Z')
            coded.insert(static_cast<unsigned char>(c.byte + 0x20));
    }
    int passed = 0;
    for (int b = 0; b < 256; ++b) {
        if (coded.count(static_cast<unsigned char>(b)))
            continue;
        const char byte = static_cast<char>(b);
        EXPECT_EQ(core::EncodeMorseChar(byte), std::string(1, byte) + '|') << "byte " << b;
        ++passed;
    }
    // Tab, NUL, "!", ";", and accented letters outside the fold (ä ô ľ ĺ ŕ) are among them.
    for (unsigned char b : std::initializer_list<unsigned char>{0x09, 0x00, '!', ';', 0xE4, 0xF4, 0xBE, 0xE5, 0xE0, 0x7C})
        EXPECT_FALSE(coded.count(b)) << "byte " << int(b);
    // 52 letters, 10 digits, 10 signs and 30 folded letters make 102 coded bytes, which leaves
    // 154. A row dropped from the table would raise the count.
    EXPECT_EQ(passed, 256 - 26 * 2 - 10 - 10 - 30);
}

TEST(FoldCzechLetter, FoldsOnlyTheThirtyLettersToPlainSmallLetters)
{
    // Gathers the bytes that folding changes in rising order, so the expected list must be sorted
    // too, and one extra or absent byte fails the comparison.
    std::string folded;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        if (core::FoldCzechLetter(byte) != byte)
            folded += byte;
    }
    EXPECT_EQ(folded, Bytes({0x8A, 0x8D, 0x8E, 0x9A, 0x9D, 0x9E, 0xC1, 0xC8, 0xC9, 0xCC, 0xCD, 0xCF, 0xD2, 0xD3, 0xD8,
                             0xD9, 0xDA, 0xDD, 0xE1, 0xE8, 0xE9, 0xEC, 0xED, 0xEF, 0xF2, 0xF3, 0xF8, 0xF9, 0xFA, 0xFD}));
    EXPECT_EQ(core::FoldCzechLetter(static_cast<char>(0xC8)), 'c');  // Č
    EXPECT_EQ(core::FoldCzechLetter(static_cast<char>(0xF9)), 'u');  // ů
    EXPECT_EQ(core::FoldCzechLetter('C'), 'C');
}

TEST(DigitAndSignToMorse, FallBackToTheNextTableAndThenToTheByteItself)
{
    // These lookups return the bare code, without the closing bar. '(' is not a digit and is found
    // among the signs, 'a' is in neither table, and '7' given to the sign lookup is not sought
    // among the digits. An empty result, as for '_', is a real code and not a failed search.
    EXPECT_EQ(core::DigitToMorse('7'), "- - . . .");
    EXPECT_EQ(core::DigitToMorse('('), "- . - - . -");
    EXPECT_EQ(core::DigitToMorse('a'), "a");
    EXPECT_EQ(core::SignToMorse('7'), "7");
    EXPECT_EQ(core::SignToMorse('_'), "");
    EXPECT_EQ(core::SignToMorse('\t'), "\t");
    // No case change or folding below the letter lookup.
    EXPECT_EQ(core::SignToMorse(static_cast<char>(0xE8)), Bytes({0xE8}));
}

using Lines = std::vector<std::string>;
// Parentheses matter here: braces would make a two-character string out of 37 and '-'.
const std::string kSeparator(37, '-');

TEST(TranslateToMorse, GivesOneLinePerInputLineThenTheSeparator)
{
    struct Case {
        Lines input;
        Lines output;
    };
    // A line opens with a bar and each character adds its code and a bar. An empty line is
    // therefore "|", and the space in the third case shows as "||". No input at all still gives
    // the separator.
    const Case cases[] = {
        {{}, {kSeparator}},
        {{"SOS"}, {"|. . .|- - -|. . .|", kSeparator}},
        {{"Ahoj sv\xECte"}, {"|. -|. . . .|- - -|. - - -||. . .|. . . -|.|-|.|", kSeparator}},
        {{"a", "", "b"}, {"|. -|", "|", "|- . . .|", kSeparator}},
        {{"", ""}, {"|", "|", kSeparator}},
        {{"\t!\xE4"}, {"|\t|!|\xE4|", kSeparator}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::TranslateToMorse(c.input), c.output) << ::testing::PrintToString(c.input);
    EXPECT_EQ(core::kMorseSeparator, kSeparator);
}

TEST(TranslateToMorse, AgreesWithEncodeMorseCharOnEveryByte)
{
    // Rebuilds a line from the single-character encoder, so the two ways of encoding cannot drift
    // apart unnoticed.
    auto encodeLine = [](const std::string& line) {
        std::string out = "|";
        for (char c : line)
            out += core::EncodeMorseChar(c);
        return out;
    };
    // Runs from 255 down to 0, so substr(200) starts at byte 55, the digit '7', and NUL falls
    // inside the third line, where it must not end the text.
    std::string all;
    for (int b = 255; b >= 0; --b)
        all += static_cast<char>(b);
    const Lines input = {all, all.substr(200), "\xA0" + all + "x"};
    const Lines out = core::TranslateToMorse(input);
    // Three lines and the separator; the indexing below needs all four.
    ASSERT_EQ(out.size(), 4u);
    for (std::size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(out[i], encodeLine(input[i])) << "line " << i;
    EXPECT_EQ(out[3], kSeparator);
}

}  // namespace
