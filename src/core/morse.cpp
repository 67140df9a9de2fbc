#include "core/morse.h"

#include <array>
#include <cstring>

namespace core {

namespace {

// Letter codes, A to Z.
constexpr std::array<std::string_view, 26> kLetters = {
    ". -",     "- . . .", "- . - .", "- . .",   ".",       ". . - .", "- - .",   ". . . .", ". .",
    ". - - -", "- . -",   ". - . .", "- -",     "- .",     "- - -",   ". - - .", "- - . -", ". - .",
    ". . .",   "-",       ". . -",   ". . . -", ". - -",   "- . . -", "- . - -", "- - . .",
};

// Digit codes, 0 to 9.
constexpr std::array<std::string_view, 10> kDigits = {
    "- - - - -", ". - - - -", ". . - - -", ". . . - -", ". . . . -",
    ". . . . .", "- . . . .", "- - . . .", "- - - . .", "- - - - .",
};

// The Czech letters with a diacritic in Windows-1250, capital and small, and the
// plain small letter both fold to.
struct Fold {
    unsigned char capital;
    unsigned char small;
    char plain;
};
constexpr Fold kFolds[] = {
    {0xC1, 0xE1, 'a'}, {0xC8, 0xE8, 'c'}, {0xCF, 0xEF, 'd'}, {0xC9, 0xE9, 'e'}, {0xCC, 0xEC, 'e'},
    {0xCD, 0xED, 'i'}, {0xD2, 0xF2, 'n'}, {0xD3, 0xF3, 'o'}, {0xD8, 0xF8, 'r'}, {0x8A, 0x9A, 's'},
    {0x8D, 0x9D, 't'}, {0xDA, 0xFA, 'u'}, {0xD9, 0xF9, 'u'}, {0xDD, 0xFD, 'y'}, {0x8E, 0x9E, 'z'},
};

constexpr std::array<char, 256> kFoldTable = [] {
    std::array<char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<char>(i);
    for (const Fold& f : kFolds) {
        table[f.capital] = f.plain;
        table[f.small] = f.plain;
    }
    return table;
}();

// Every byte's whole result, terminator included, in a fixed slot, so that a line
// is translated by copying slots: the longest result ("- . - - . -|") has 12 bytes.
struct EncodedBytes {
    static constexpr std::size_t kSlot = 16;
    std::array<std::array<char, kSlot>, 256> text{};
    std::array<unsigned char, 256> size{};
};

const EncodedBytes& Encoded()
{
    static const EncodedBytes table = [] {
        EncodedBytes t;
        for (int i = 0; i < 256; ++i) {
            const std::string code = EncodeMorseChar(static_cast<char>(i));
            std::memcpy(t.text[i].data(), code.data(), code.size());
            t.size[i] = static_cast<unsigned char>(code.size());
        }
        return t;
    }();
    return table;
}

}  // namespace

char FoldCzechLetter(char c) { return kFoldTable[static_cast<unsigned char>(c)]; }

std::string SignToMorse(char c)
{
    switch (c) {
    case ' ':
    case '_': return {};
    // The opening bracket borrows the closing bracket's code.
    case '(':
    case ')': return "- . - - . -";
    case ',': return "- - . . - -";
    case '-': return "- . . . . -";
    case '.': return ". - . - . -";
    case '/': return "- . . - .";
    case ':': return "- - - . . .";
    case '?': return ". . - - . .";
    default: return std::string(1, c);
    }
}

std::string DigitToMorse(char c)
{
    if (c >= '0' && c <= '9')
        return std::string(kDigits[c - '0']);
    return SignToMorse(c);
}

std::string EncodeMorseChar(char c)
{
    c = FoldCzechLetter(c);
    // Only ASCII letters change case: accented letters outside the fold keep theirs.
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 0x20);
    std::string code = c >= 'A' && c <= 'Z' ? std::string(kLetters[c - 'A']) : DigitToMorse(c);
    code.push_back('|');
    return code;
}

void AppendMorseLine(std::string_view line, std::string& out)
{
    const EncodedBytes& encoded = Encoded();
    std::size_t size = 1;
    for (unsigned char byte : line)
        size += encoded.size[byte];
    // Whole slots are copied and the end is advanced by the result's size; the
    // spare room at the end takes the last slot's unused bytes.
    const std::size_t start = out.size();
    out.resize(start + size + EncodedBytes::kSlot);
    char* end = out.data() + start;
    *end++ = '|';
    for (unsigned char byte : line) {
        std::memcpy(end, encoded.text[byte].data(), EncodedBytes::kSlot);
        end += encoded.size[byte];
    }
    out.resize(start + size);
}

std::vector<std::string> TranslateToMorse(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    out.reserve(lines.size() + 1);
    for (const std::string& line : lines) {
        std::string text;
        AppendMorseLine(line, text);
        out.push_back(std::move(text));
    }
    out.emplace_back(kMorseSeparator);
    return out;
}

}  // namespace core
