/*
 * Tests the rules of a game with three digits: speeds, scoring, the texts shown and the source of
 * digits. A speed is found by its Windows-1250 text, its factor turns the carried points into the
 * final score, and that score alone picks the rating. Scoring returns the points together with an
 * ordered list of steps, so log lines and message boxes can be compared without a window.
 */
#include "core/spinzo.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cp1250.h"

namespace {

// The program's texts are Windows-1250; the tests spell them readably.
std::string Cp(std::u32string_view text) { return core::Utf32ToCp1250(text); }

using Step = core::SpinzoStep;
// Line and Box build the expected steps. Steps are compared as a vector, so their order counts as
// well as their text.
Step Line(std::u32string_view text) { return {Step::Kind::LogLine, Cp(text)}; }
Step Box(std::u32string_view text) { return {Step::Kind::Message, Cp(text)}; }

TEST(SpinzoSpeeds, MatchTheWholeTextExactly) {
    struct Case {
        std::u32string text;
        std::optional<int> period;
        float factor;
    };
    // An empty period marks a text that no row holds; its factor must still be 1, so an unknown
    // speed leaves the points as they are. The factors are exact in binary, which makes plain
    // equality right for these floats.
    const Case cases[] = {
        {U"Dětský", 600, 0.5f},
        {U"Pomalý", 400, 0.75f},
        {U"Normální", 100, 1.0f},
        {U"Rychlý", 50, 1.25f},
        {U"Extrémní", 1, 1.5f},
        // Case, accents and blanks all count; completion keeps typed letters' case.
        {U"rychlý", std::nullopt, 1.0f},
        {U"dětský", std::nullopt, 1.0f},
        {U"Rychly", std::nullopt, 1.0f},
        {U"Normální ", std::nullopt, 1.0f},
        {U"", std::nullopt, 1.0f},
    };
    for (const Case& c : cases) {
        const std::string text = Cp(c.text);
        SCOPED_TRACE(text);
        const auto speed = core::FindSpinzoSpeed(text);
        // Past this check both optionals are filled or both are empty, so *c.period is read only
        // when it holds a value.
        ASSERT_EQ(speed.has_value(), c.period.has_value());
        if (speed) {
            EXPECT_EQ(speed->periodMs, *c.period);
        }
        EXPECT_EQ(core::SpinzoFactor(text), c.factor);
    }
}

TEST(SpinzoSpeeds, ListTheBoxItemsInOrder) {
    std::vector<std::string> texts;
    for (const auto& speed : core::SpinzoSpeeds())
        texts.emplace_back(speed.text);
    // The order is compared too, because the list fills the box from slowest to fastest.
    EXPECT_EQ(texts, (std::vector<std::string>{Cp(U"Dětský"), Cp(U"Pomalý"), Cp(U"Normální"), Cp(U"Rychlý"),
                                               Cp(U"Extrémní")}));
}

TEST(SpinzoScoring, EveryRowOfTheTable) {
    struct Case {
        std::array<float, 3> digits;
        float points;
        std::vector<Step> steps;
    };
    // Three different digits score 0, and two alike score 2500 wherever they stand, as 4-9-4
    // shows. Three alike first log the +2500 line, then show the box, then log the bonus; the
    // points are 10000 in total, not 12500.
    const Case cases[] = {
        {{1, 2, 3}, 0, {Line(U"1-2-3  / 0")}},
        {{0, 9, 5}, 0, {Line(U"0-9-5  / 0")}},
        {{3, 3, 7}, 2500, {Line(U"3-3-7  / +2500")}},
        {{4, 9, 4}, 2500, {Line(U"4-9-4  / +2500")}},
        {{9, 4, 4}, 2500, {Line(U"9-4-4  / +2500")}},
        {{6, 6, 6},
         10000,
         {Line(U"6-6-6  / +2500"), Box(U"Gratulace"), Line(U"6-6-6  / +10000 bonus!!!")}},
        {{0, 0, 0},
         10000,
         {Line(U"0-0-0  / +2500"), Box(U"Gratulace"), Line(U"0-0-0  / +10000 bonus!!!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::SpinzoNumberText(c.digits[0]) + core::SpinzoNumberText(c.digits[1]) +
                     core::SpinzoNumberText(c.digits[2]));
        const core::SpinzoStopScore score = core::ScoreSpinzoStop(c.digits);
        EXPECT_EQ(score.points, c.points);
        EXPECT_EQ(score.steps, c.steps);
    }
}

TEST(SpinzoNumbers, PlainDecimalWithoutPoint) {
    EXPECT_EQ(core::SpinzoNumberText(0), "0");
    EXPECT_EQ(core::SpinzoNumberText(7), "7");
    EXPECT_EQ(core::SpinzoNumberText(1875), "1875");
    EXPECT_EQ(core::SpinzoNumberText(150000), "150000");
    // The text counts finished attempts, one less than the number passed in: 1 gives "0/10" and 11
    // gives "10/10".
    EXPECT_EQ(core::SpinzoAttemptText(1), "0/10");
    EXPECT_EQ(core::SpinzoAttemptText(10), "9/10");
    EXPECT_EQ(core::SpinzoAttemptText(11), "10/10");
}

TEST(SpinzoRating, BandEdgesAtEachSpeed) {
    struct Case {
        std::u32string speed;
        float carried;
        std::u32string message;
    };
    const std::u32string tail = U" bodů. Zkuste to raději znovu!";
    // The final score is carried points times factor: 95000 at 0.75 is 71250, 60000 at 1.25 is
    // 75000. Rows lie on both sides of the band limits: 71250 and 75000, 47500 and 50000, 25000
    // and 30000, 9375 and 10000, 1875 and 5000 get different messages. Zero has a message of its
    // own at whatever speed.
    const Case cases[] = {
        {U"Extrémní", 60000,
         U"Gratulujeme! Tohle nemá obdoby! Máte totiž neuvěřitelných: 90000 bodů. A to není vůbec špatné!"},
        {U"Extrémní", 100000,
         U"Gratulujeme! Tohle nemá obdoby! Máte totiž neuvěřitelných: 150000 bodů. A to není vůbec špatné!"},
        {U"Rychlý", 70000,
         U"Ani teď se vám nedařilo špatně. Máte totiž: 87500 bodů. A to není nejhorší!"},
        {U"Rychlý", 60000, U"Ani teď se vám nedařilo špatně. Máte totiž: 75000 bodů. A to není nejhorší!"},
        {U"Normální", 50000, U"Není to nejhorší ale.... Máte totiž: 50000 bodů."},
        {U"Pomalý", 95000, U"Není to nejhorší ale.... Máte totiž: 71250 bodů."},
        {U"Pomalý", 40000, U"Takový normální průměr. Máte totiž: 30000" + tail},
        {U"Normální", 47500, U"Takový normální průměr. Máte totiž: 47500" + tail},
        {U"Normální", 25000, U"Ale.... Jen podprůměr? Máte totiž: 25000" + tail},
        {U"Dětský", 20000, U"Ale.... Jen podprůměr? Máte totiž: 10000" + tail},
        {U"Pomalý", 12500, U"No teda nic moc. Máte totiž: 9375" + tail},
        {U"Normální", 5000, U"No teda nic moc. Máte totiž: 5000" + tail},
        {U"Dětský", 2500, U"Tak a tohle se vám asi vážně nepovedlo!  Máte totiž: 1250 bodů. Zkuste to raději znovu!!!!"},
        {U"Pomalý", 2500, U"Tak a tohle se vám asi vážně nepovedlo!  Máte totiž: 1875 bodů. Zkuste to raději znovu!!!!"},
        // A speed text in no row weighs 1.
        {U"rychlý", 60000, U"Není to nejhorší ale.... Máte totiž: 60000 bodů."},
        {U"Dětský", 0, U"Jděte se bodnout! Máte totiž: 0 bodů."},
        {U"Extrémní", 0, U"Jděte se bodnout! Máte totiž: 0 bodů."},
        {U"xyz", 0, U"Jděte se bodnout! Máte totiž: 0 bodů."},
    };
    for (const Case& c : cases) {
        const std::string expected = Cp(c.message);
        SCOPED_TRACE(expected);
        EXPECT_EQ(core::SpinzoRating(core::SpinzoFinalScore(c.carried, Cp(c.speed))), expected);
    }
}

TEST(SpinzoDigits, ClockSourceDrawsEveryDigitAndOnlyDigits) {
    // Reseeding after each draw puts the reseeds close together in time, so a source that repeated
    // itself between them would show up in the counts.
    core::ClockDigitSource source;
    std::array<int, 10> seen{};
    for (int i = 0; i < 3000; ++i) {
        const int digit = source.Draw();
        // The range checks must stop the test, since the digit indexes the array of ten counters
        // just below.
        ASSERT_GE(digit, 0);
        ASSERT_LE(digit, 9);
        ++seen[digit];
        source.Reseed();
    }
    for (int count : seen)
        EXPECT_GT(count, 150);  // 300 expected each; a stuck or skewed source fails
}

}  // namespace
