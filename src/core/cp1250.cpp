/*
 * Converts text between Windows-1250 bytes and Unicode, one byte to one character in both
 * directions, and also names control characters and upper-cases ASCII letters. Decoding indexes a
 * table of the upper 128 bytes; encoding searches a second table derived from it, so an edit to
 * the first carries over to both directions. The tables are compile-time constants, so the
 * functions share no changing state and need no order of calls.
 */
#include "core/cp1250.h"

#include <algorithm>
#include <array>
#include <utility>

namespace core {
namespace {

// Bytes 0x80..0xFF. Bytes below 0x80 are ASCII and map to themselves.
constexpr std::array<char32_t, 128> kHighHalf = {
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

struct Reverse {
    char32_t ch;
    unsigned char byte;
};

// The high half sorted by character, built at compile time, so that encoding a
// character is a binary search over 128 entries.
constexpr std::array<Reverse, 128> MakeReverse() {
    std::array<Reverse, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
    }
    // Sorting moves each byte along with its character: the first entry becomes 0x0081 with byte
    // 0x81, as 0x80 holds the larger 0x20AC. The binary search in UnicodeToCp1250 relies on this
    // order.
    std::sort(table.begin(), table.end(),
              [](const Reverse& a, const Reverse& b) { return a.ch < b.ch; });
    return table;
}

constexpr std::array<Reverse, 128> kReverse = MakeReverse();

// Comparing neighbours is enough because equal characters end up side by side after the sort. With
// a duplicate, encoding could return only one of the two bytes and a round trip would change the
// other.
constexpr bool AllDistinct() {
    for (std::size_t i = 1; i < kReverse.size(); ++i) {
        if (kReverse[i - 1].ch == kReverse[i].ch) return false;
    }
    return true;
}
static_assert(AllDistinct(), "the code page must map each byte to its own character");

}  // namespace

std::string_view ControlCharacterName(char32_t ch) {
    static constexpr std::array<std::string_view, 32> kC0 = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",
    };
    static constexpr std::array<std::string_view, 32> kC1 = {
        "PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS",
        "PLD", "PLU", "RI",  "SS2", "SS3", "DCS", "PU1", "PU2", "STS", "CCH", "MW",
        "SPA", "EPA", "SOS", "SGC", "SCI", "CSI", "ST",  "OSC", "PM",  "APC",
    };
    if (ch < 0x20) return kC0[ch];
    if (ch == 0x7F) return "DEL";
    // The test is on the Unicode character, not the byte: byte 0x80 decodes to 0x20AC and gets no
    // name, while byte 0x81 decodes to 0x0081 and gives "HOP".
    if (ch >= 0x80 && ch < 0xA0) return kC1[ch - 0x80];
    return {};
}

char32_t Cp1250ToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    return kHighHalf[byte - 0x80];
}

unsigned char UnicodeToCp1250(char32_t ch) {
    if (ch < 0x80) return static_cast<unsigned char>(ch);
    const auto it = std::lower_bound(
        kReverse.begin(), kReverse.end(), ch,
        [](const Reverse& entry, char32_t key) { return entry.ch < key; });
    // The search yields the first entry not below ch, which may be a different character or the
    // end. For 0x0080 it stops at 0x0081, so the equality test fails and '?' results.
    if (it != kReverse.end() && it->ch == ch) return it->byte;
    return '?';
}

std::u32string Cp1250ToUtf32(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(Cp1250ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

// Each character is encoded alone, so the length is kept but a letter followed by a combining mark
// isn't composed: 'e' and 0x030C give "e?".
std::string Utf32ToCp1250(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t ch : text) out.push_back(static_cast<char>(UnicodeToCp1250(ch)));
    return out;
}

// Bytes from 0x80 up fail the range test whether char is signed or not, so accented letters keep
// their case.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

}  // namespace core
