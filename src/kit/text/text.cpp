#include "kit/text/text.h"

#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    const auto* from = reinterpret_cast<const unsigned char*>(cp1250.data());
    const unsigned char* end = from + cp1250.size();
#ifdef __SSE2__
    // Sixteen bytes a step where they are all plain ASCII, which stands for
    // itself: a Morse translation is nothing else.
    const __m128i zero = _mm_setzero_si128();
    for (; end - from >= 16; from += 16, to += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        if (_mm_movemask_epi8(bytes) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
        } else {
            for (int i = 0; i < 16; ++i)
                to[i] = table[from[i]];
        }
    }
#endif
    for (; from < end; ++from)
        *to++ = table[*from];
    return out;
}

void FromQt(QStringView text, std::string& out)
{
    const auto& table = FromUnicode();
    out.resize(static_cast<size_t>(text.size()));
    char* to = out.data();
    const char16_t* from = text.utf16();
    const char16_t* end = from + text.size();
    auto convertOne = [&] {
        const char16_t ch = *from;
        if (ch < kTableEnd) {
            *to++ = static_cast<char>(table[ch]);
        } else {
            // Outside the code page; a surrogate pair is one character.
            if (QChar::isHighSurrogate(ch) && from + 1 < end && QChar::isLowSurrogate(from[1]))
                ++from;
            *to++ = '?';
        }
        ++from;
    };
#ifdef __SSE2__
    // Sixteen characters a step where they are all plain ASCII.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (end - from >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8));
        const __m128i beyond = _mm_and_si128(_mm_or_si128(a, b), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, zero)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(a, b));
            from += 16;
            to += 16;
        } else {
            for (const char16_t* stop = from + 16; from < stop;)
                convertOne();
        }
    }
#endif
    while (from < end)
        convertOne();
    out.resize(static_cast<size_t>(to - out.data()));
}

std::string FromQt(QStringView text)
{
    std::string out;
    FromQt(text, out);
    return out;
}

}  // namespace kit
