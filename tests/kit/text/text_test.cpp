#include <gtest/gtest.h>

#include <random>

#include "kit/text/text.h"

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

// Long runs of plain ASCII are converted many characters at a time: texts that
// mix them with other characters, pairs and lone surrogates at every offset come
// out as they do a character at a time.
TEST(TextBoundary, LongTextsConvertAsCharacterByCharacter)
{
    std::mt19937 random(2024);
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    for (int round = 0; round < 3000; ++round) {
        // Runs of one kind of character, so that some fill whole steps.
        std::string bytes;
        std::u16string units;
        for (int runs = pick(6); runs > 0; --runs) {
            const int kind = pick(5);
            for (int i = pick(40); i > 0; --i) {
                bytes.push_back(static_cast<char>(kind < 3 ? pick(128) : 128 + pick(128)));
                if (kind < 2)
                    units.push_back(static_cast<char16_t>(pick(128)));
                else if (kind < 3)
                    units.push_back(static_cast<char16_t>(pick(256)));  // Latin-1, most outside the page
                else if (kind < 4)
                    units.push_back(static_cast<char16_t>(128 + pick(0x2200)));
                else if (pick(2))
                    units.append({char16_t(0xD800 + pick(0x400)), char16_t(0xDC00 + pick(0x400))});
                else
                    units.push_back(static_cast<char16_t>(0xD800 + pick(0x800)));
            }
        }

        QString expectedText;
        for (char byte : bytes)
            expectedText += kit::ToQt(std::string(1, byte));
        ASSERT_EQ(kit::ToQt(bytes), expectedText) << "round " << round;

        const QString text = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
        std::string expected;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            expected += kit::FromQt(QStringView(text).mid(i, pair ? 2 : 1));
            i += pair ? 1 : 0;
        }
        ASSERT_EQ(kit::FromQt(text), expected) << "round " << round;
    }
}

}  // namespace
