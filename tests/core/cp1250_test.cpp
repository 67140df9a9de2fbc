#include "core/cp1250.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

namespace {

// The code page's upper half as Python's "cp1250" codec decodes it, with the
// five unassigned bytes filled in as the C1 control of the same number.
constexpr std::array<char32_t, 128> kUpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};

char32_t Expected(int byte) {
    return byte < 0x80 ? static_cast<char32_t>(byte) : kUpperHalf[byte - 0x80];
}

TEST(Cp1250, DecodesEveryByte) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(core::Cp1250ToUnicode(static_cast<unsigned char>(b)), Expected(b));
    }
}

// Sweeps all of Unicode (and values past it): exactly the 256 characters of the
// page encode to their byte, everything else becomes '?'.
TEST(Cp1250, EncodesOnlyThePagesCharacters) {
    std::map<char32_t, unsigned char> page;
    for (int b = 0; b < 256; ++b) page[Expected(b)] = static_cast<unsigned char>(b);
    ASSERT_EQ(page.size(), 256u);

    int wrong = 0;
    for (char32_t ch = 0; ch <= 0x110000; ++ch) {
        const auto it = page.find(ch);
        const unsigned char want = it == page.end() ? '?' : it->second;
        if (core::UnicodeToCp1250(ch) != want && ++wrong <= 10) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(ch);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(core::UnicodeToCp1250(0xFFFFFFFFu), '?');
}

TEST(Cp1250, SelectedBytesBothWays) {
    struct Case {
        unsigned char byte;
        char32_t ch;
    };
    const Case cases[] = {
        {0x00, U'\0'},   {'A', U'A'},     {'?', U'?'},     {0x7F, 0x7F},
        {0xE8, U'č'},    {0xC8, U'Č'},    {0xF8, U'ř'},    {0xD8, U'Ř'},
        {0x9A, U'š'},    {0x8A, U'Š'},    {0x9E, U'ž'},    {0x8E, U'Ž'},
        {0xF9, U'ů'},    {0xD9, U'Ů'},    {0xEC, U'ě'},    {0xCC, U'Ě'},
        {0xE1, U'á'},    {0xFD, U'ý'},    {0x9D, U'ť'},    {0xEF, U'ď'},
        {0x80, U'€'},    {0xA0, 0x00A0},  {0xAD, 0x00AD},  {0xFF, U'˙'},
        {0x81, 0x0081},  {0x83, 0x0083},  {0x88, 0x0088},  {0x90, 0x0090},
        {0x98, 0x0098},  {0x96, U'–'},    {0x99, U'™'},    {0xC0, U'Ŕ'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(core::Cp1250ToUnicode(c.byte), c.ch);
        EXPECT_EQ(core::UnicodeToCp1250(c.ch), c.byte);
    }
}

TEST(Cp1250, CharactersOutsideThePageBecomeQuestionMarks) {
    // Latin-1 characters whose byte the page gives to another letter, a C1
    // control the page does not keep, and characters far outside it.
    const char32_t outside[] = {0x00E6, 0x00C0, 0x00FF, 0x00E0, 0x0080, 0x009F,
                                0x4E2D, 0xFFFD, 0xD800, 0x1F600};
    for (char32_t ch : outside) {
        SCOPED_TRACE(static_cast<unsigned>(ch));
        EXPECT_EQ(core::UnicodeToCp1250(ch), '?');
    }
}

TEST(Cp1250, StringsRoundTripAllBytes) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::u32string wide = core::Cp1250ToUtf32(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(wide[0xE8], U'č');
    EXPECT_EQ(core::Utf32ToCp1250(wide), all);

    EXPECT_EQ(core::Cp1250ToUtf32("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD"), U"Příliš žluťoučký");
    EXPECT_EQ(core::Utf32ToCp1250(U"kůň æ 中 😀"), "k\xF9\xF2 ? ? ?");
}

TEST(Cp1250, UpperAsciiChangesOnlyAsciiLetters) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"abc xyz", "ABC XYZ"},
        {"AbC123", "ABC123"},
        // Neighbours of the letter ranges stay as they are.
        {"@[`{", "@[`{"},
        // Accented letters (č š ž á Č) are left alone in either case.
        {"\xE8\x9A\x9E\xE1\xC8", "\xE8\x9A\x9E\xE1\xC8"},
        {"p\xF8\xEDli\x9A", "P\xF8\xEDLI\x9A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(core::UpperAscii(std::string_view(c.input)), c.expected);
        if (c.input[0] != '\0') {
            EXPECT_EQ(core::UpperAscii(c.input[0]), c.expected[0]);
        }
    }
}

}  // namespace

TEST(Cp1250, ControlCharactersHaveTheirStandardNames) {
    struct Case {
        char32_t ch;
        const char* name;  // empty: no control character
    };
    const Case cases[] = {
        {0x00, "NUL"}, {0x01, "SOH"}, {0x07, "BEL"}, {0x08, "BS"},  {0x09, "HT"},  {0x0A, "LF"},
        {0x0D, "CR"},  {0x1B, "ESC"}, {0x1F, "US"},  {0x7F, "DEL"},
        // The C1 controls the code page's five unassigned bytes stand for, and the range's ends.
        {0x80, "PAD"}, {0x81, "HOP"}, {0x83, "NBH"}, {0x88, "HTS"}, {0x90, "DCS"}, {0x98, "SOS"}, {0x9F, "APC"},
        // Characters that show something, or at least are no control.
        {U' ', ""}, {U'A', ""}, {U'~', ""}, {0xA0, ""}, {0xAD, ""}, {0x20AC, ""}, {U'č', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.ch));
        EXPECT_EQ(core::ControlCharacterName(c.ch), c.name);
    }
    // Every byte of the code page below the space has a name of its own.
    for (unsigned byte = 0; byte < 0x20; ++byte)
        for (unsigned other = byte + 1; other < 0x20; ++other)
            EXPECT_NE(core::ControlCharacterName(byte), core::ControlCharacterName(other));
}
