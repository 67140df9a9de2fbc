#include "kit/text.h"

#include "core/cp1250.h"

namespace kit {

QString ToQt(std::string_view cp1250)
{
    QString out;
    out.reserve(static_cast<qsizetype>(cp1250.size()));
    for (unsigned char byte : cp1250)
        out.append(QChar(static_cast<char16_t>(core::Cp1250ToUnicode(byte))));
    return out;
}

std::string FromQt(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (char32_t ch : text.toUcs4())
        out.push_back(static_cast<char>(core::UnicodeToCp1250(ch)));
    return out;
}

}  // namespace kit
