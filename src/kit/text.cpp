#include "kit/text.h"

#include <array>

#include "core/cp1250.h"

namespace kit {

namespace {

// Both directions by table: whole boxes of text cross here, a character at a time.
const std::array<char16_t, 256>& ToUnicode()
{
    static const auto table = [] {
        std::array<char16_t, 256> t{};
        for (int byte = 0; byte < 256; ++byte)
            t[byte] = static_cast<char16_t>(core::Cp1250ToUnicode(static_cast<unsigned char>(byte)));
        return t;
    }();
    return table;
}

// The code page's characters all lie below U+2200; the table covers them.
constexpr char16_t kTableEnd = 0x2200;

const std::array<unsigned char, kTableEnd>& FromUnicode()
{
    static const auto table = [] {
        std::array<unsigned char, kTableEnd> t{};
        for (char16_t ch = 0; ch < kTableEnd; ++ch)
            t[ch] = core::UnicodeToCp1250(ch);
        return t;
    }();
    return table;
}

}  // namespace

QString ToQt(std::string_view cp1250)
{
    const auto& table = ToUnicode();
    QString out(static_cast<qsizetype>(cp1250.size()), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (unsigned char byte : cp1250)
        *to++ = table[byte];
    return out;
}

void FromQt(QStringView text, std::string& out)
{
    const auto& table = FromUnicode();
    out.resize(static_cast<size_t>(text.size()));
    char* to = out.data();
    const char16_t* from = text.utf16();
    const char16_t* end = from + text.size();
    for (; from < end; ++from) {
        const char16_t ch = *from;
        if (ch < kTableEnd) {
            *to++ = static_cast<char>(table[ch]);
        } else {
            // Outside the code page; a surrogate pair is one character.
            if (QChar::isHighSurrogate(ch) && from + 1 < end && QChar::isLowSurrogate(from[1]))
                ++from;
            *to++ = '?';
        }
    }
    out.resize(static_cast<size_t>(to - out.data()));
}

std::string FromQt(QStringView text)
{
    std::string out;
    FromQt(text, out);
    return out;
}

}  // namespace kit
