#include <gtest/gtest.h>

#include "kit/text.h"

namespace {

TEST(TextBoundary, AllBytesCrossAndComeBack)
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    const QString text = kit::ToQt(bytes);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(kit::FromQt(text), bytes);
}

TEST(TextBoundary, CzechLettersAndCharactersOutsideThePage)
{
    EXPECT_EQ(kit::ToQt("\x8a\xe8\xf8\x9e"), QString::fromUtf8("Ščřž"));
    EXPECT_EQ(kit::FromQt(QString::fromUtf8("Příliš žluťoučký kůň")),
              "P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2");
    // One '?' per character, also for one outside the basic plane (two UTF-16 units).
    EXPECT_EQ(kit::FromQt(QString::fromUtf8("æ中😀")), "???");
    // A surrogate without its partner is a character of its own; so is a
    // character just past the last one the page holds (U+2122).
    const char16_t broken[] = {u'a', 0xD83D, u'b', 0xDE00, 0xD83D, 0x2123, u'\x2122'};
    EXPECT_EQ(kit::FromQt(QString(reinterpret_cast<const QChar*>(broken), 7)), "a?b???\x99");
}

}  // namespace
