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
}

}  // namespace
