#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// The rules of Spinzo, the three-reel game: speeds, scoring of a stop, the
// rating at the end of a game. Texts are Windows-1250 bytes.
namespace core {

// ---- Speeds ----------------------------------------------------------------

struct SpinzoSpeed {
    std::string_view text;
    int periodMs;
    float factor;  // weighs the final score
};

// The speed box's items, slowest first.
const std::array<SpinzoSpeed, 5>& SpinzoSpeeds();

// The row whose text equals `text` exactly (case and accents included);
// nothing for any other text.
std::optional<SpinzoSpeed> FindSpinzoSpeed(std::string_view text);

// The final factor of a speed text: 1 for a text that names no speed.
float SpinzoFactor(std::string_view text);

// The reel timer's period before any listed speed has been started.
constexpr int kSpinzoDefaultPeriodMs = 100;

// ---- State -----------------------------------------------------------------

// The game's program-wide values. Between stops the running score lives in the
// score label; these are the working values of the latest stop. Single
// precision as the game has always used: every value it meets is a whole
// number up to 150000, which a float holds exactly.
struct SpinzoState {
    std::int32_t attempts = 0;
    float carriedScore = 0;
    float stopPoints = 0;
    std::array<float, 3> stopDigits{};
};

// A game ends on the stop that takes the attempt counter above this.
constexpr std::int32_t kSpinzoScoredStops = 10;

// The attempt label after the attempt-th stop: one behind, so the first stop
// of a game reads "0/10" and the eleventh "10/10".
std::string SpinzoAttemptText(std::int32_t attempts);

// ---- Scoring ---------------------------------------------------------------

constexpr float kSpinzoPairPoints = 2500;
constexpr float kSpinzoBonusPoints = 7500;  // on top of the pair's points

// What a stop does, in order: lines for the history list and, for three equal
// digits, the "Gratulace" box between the pair line and the bonus line.
struct SpinzoStep {
    enum class Kind { LogLine, Message };
    Kind kind;
    std::string text;
    bool operator==(const SpinzoStep&) const = default;
};

struct SpinzoStopScore {
    float points = 0;  // 0, 2500 or 10000
    std::vector<SpinzoStep> steps;
};

SpinzoStopScore ScoreSpinzoStop(const std::array<float, 3>& digits);

// A whole, non-negative number as the game writes it: plain decimal digits,
// no decimal point ("2500", "1875"). Fractions are dropped.
std::string SpinzoNumberText(float value);

// ---- End of a game -----------------------------------------------------------

// The score the rating weighs: the carried score times the speed's factor.
float SpinzoFinalScore(float carriedScore, std::string_view speedText);

// The rating message for the final score.
std::string SpinzoRating(float finalScore);

// ---- Digits ----------------------------------------------------------------

// Where the reels' digits come from. Each reel draws a digit, shows it, and
// then re-seeds the source.
class DigitSource {
public:
    virtual ~DigitSource() = default;
    virtual int Draw() = 0;  // 0..9
    virtual void Reseed() = 0;
};

// A small, fast 64-bit generator (SplitMix64). Re-seeding takes one store,
// which matters at three re-seeds a tick and a thousand ticks a second; a
// seed that differs in one bit still gives an unrelated sequence.
class SplitMix64 {
public:
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }

    void seed(result_type value) { state_ = value; }
    result_type operator()();

private:
    result_type state_ = 0;  // the fixed initial state before any re-seed
};

// Uniform digits that start from the generator's fixed initial state and are
// re-seeded from a high-resolution clock.
class ClockDigitSource : public DigitSource {
public:
    int Draw() override;
    void Reseed() override;

private:
    SplitMix64 engine_;
    std::uniform_int_distribution<int> digit_{0, 9};
};

}  // namespace core
