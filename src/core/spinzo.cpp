#include "core/spinzo.h"

#include <chrono>
#include <cmath>

#include "core/intconv.h"

namespace core {

// The Czech texts are Windows-1250 bytes; a literal is split where the byte
// after an escape would read as one more hexadecimal digit.

const std::array<SpinzoSpeed, 5>& SpinzoSpeeds()
{
    static const std::array<SpinzoSpeed, 5> speeds{{
        {"D\xectsk\xfd", 600, 0.5f},         // Dětský
        {"Pomal\xfd", 400, 0.75f},            // Pomalý
        {"Norm\xe1ln\xed", 100, 1.0f},        // Normální
        {"Rychl\xfd", 50, 1.25f},             // Rychlý
        {"Extr\xe9mn\xed", 1, 1.5f},          // Extrémní
    }};
    return speeds;
}

std::optional<SpinzoSpeed> FindSpinzoSpeed(std::string_view text)
{
    for (const SpinzoSpeed& speed : SpinzoSpeeds())
        if (speed.text == text)
            return speed;
    return std::nullopt;
}

float SpinzoFactor(std::string_view text)
{
    const auto speed = FindSpinzoSpeed(text);
    return speed ? speed->factor : 1.0f;
}

std::string SpinzoAttemptText(std::int32_t attempts)
{
    return IntToStr(static_cast<std::int64_t>(attempts) - 1) + "/10";
}

std::string SpinzoNumberText(float value)
{
    return IntToStr(static_cast<std::int64_t>(std::trunc(value)));
}

namespace {

std::string DigitsText(const std::array<float, 3>& digits)
{
    return SpinzoNumberText(digits[0]) + "-" + SpinzoNumberText(digits[1]) + "-" + SpinzoNumberText(digits[2]);
}

}  // namespace

SpinzoStopScore ScoreSpinzoStop(const std::array<float, 3>& digits)
{
    const auto [a, b, c] = digits;
    const std::string shown = DigitsText(digits);
    SpinzoStopScore score;
    auto log = [&score](std::string line) { score.steps.push_back({SpinzoStep::Kind::LogLine, std::move(line)}); };

    const bool pair = a == b || a == c || b == c;
    const bool triple = a == b && b == c;
    if (pair) {
        score.points = kSpinzoPairPoints;
        log(shown + "  / +" + SpinzoNumberText(score.points));
    }
    if (triple) {
        score.steps.push_back({SpinzoStep::Kind::Message, "Gratulace"});
        score.points += kSpinzoBonusPoints;
        log(shown + "  / +" + SpinzoNumberText(score.points) + " bonus!!!");
    }
    if (!pair)
        log(shown + "  / 0");
    return score;
}

float SpinzoFinalScore(float carriedScore, std::string_view speedText)
{
    return carriedScore * SpinzoFactor(speedText);
}

std::string SpinzoRating(float s)
{
    struct Band {
        float from;
        const char* before;
        const char* after;
    };
    static const Band bands[] = {
        // Gratulujeme! Tohle nemá obdoby! Máte totiž neuvěřitelných: / bodů. A to není vůbec špatné!
        {90000, "Gratulujeme! Tohle nem\xe1 obdoby! M\xe1te toti\x9e neuv\xec\xf8iteln\xfd" "ch: ",
         " bod\xf9. A to nen\xed v\xf9" "bec \x9apatn\xe9!"},
        // Ani teď se vám nedařilo špatně. Máte totiž: / bodů. A to není nejhorší!
        {75000, "Ani te\xef se v\xe1m neda\xf8ilo \x9apatn\xec. M\xe1te toti\x9e: ",
         " bod\xf9. A to nen\xed nejhor\x9a\xed!"},
        // Není to nejhorší ale.... Máte totiž: / bodů.
        {50000, "Nen\xed to nejhor\x9a\xed ale.... M\xe1te toti\x9e: ", " bod\xf9."},
        // Takový normální průměr. Máte totiž: / bodů. Zkuste to raději znovu!
        {30000, "Takov\xfd norm\xe1ln\xed pr\xf9m\xecr. M\xe1te toti\x9e: ", " bod\xf9. Zkuste to rad\xecji znovu!"},
        // Ale.... Jen podprůměr? Máte totiž: / bodů. Zkuste to raději znovu!
        {10000, "Ale.... Jen podpr\xf9m\xecr? M\xe1te toti\x9e: ", " bod\xf9. Zkuste to rad\xecji znovu!"},
        // No teda nic moc. Máte totiž: / bodů. Zkuste to raději znovu!
        {5000, "No teda nic moc. M\xe1te toti\x9e: ", " bod\xf9. Zkuste to rad\xecji znovu!"},
        // Tak a tohle se vám asi vážně nepovedlo!  Máte totiž: / bodů. Zkuste to raději znovu!!!!
        {1, "Tak a tohle se v\xe1m asi v\xe1\x9en\xec nepovedlo!  M\xe1te toti\x9e: ",
         " bod\xf9. Zkuste to rad\xecji znovu!!!!"},
    };
    for (const Band& band : bands)
        if (s >= band.from)
            return band.before + SpinzoNumberText(s) + band.after;
    // Jděte se bodnout! Máte totiž: 0 bodů.
    return "Jd\xecte se bodnout! M\xe1te toti\x9e: 0 bod\xf9.";
}

SplitMix64::result_type SplitMix64::operator()()
{
    result_type z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int ClockDigitSource::Draw() { return digit_(engine_); }

void ClockDigitSource::Reseed()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    engine_.seed(static_cast<SplitMix64::result_type>(now));
}

}  // namespace core
