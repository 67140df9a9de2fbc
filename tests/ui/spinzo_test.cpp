/*
 * Plays a three-reel digit game through its real buttons, speed box and timer handler, and checks
 * labels, history lines, boxes and state. Scripted digits enter through a digit source, a tick
 * puts three of them on the reels, and a click on Stop scores what the reels show and writes to
 * the history list. A dialog double records the boxes, so a test can also look at the game at the
 * moment one opens. The tick must come before the stop it is meant for, and an event loop run
 * while the timer is active draws digits too.
 */
#include <QEventLoop>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "core/cp1250.h"
#include "kit/controls/combobox.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/label.h"
#include "kit/controls/listbox.h"
#include "kit/text/text.h"
#include "kit/window/timer.h"
#include "scripted_dialogs.h"
#include "ui/spinzosheet.h"

namespace {

// Dialog texts are compared as CP1250 bytes, so the expected strings are converted from UTF-32
// literals; Qt8 takes the same bytes on to a QString for labels and list lines.
std::string Cp(std::u32string_view text) { return core::Utf32ToCp1250(text); }
QString Qt8(std::u32string_view text) { return kit::ToQt(Cp(text)); }

// Digits in the order the reels draw them; once the script runs out, 1, 2, 3
// over and over (a stop on those scores nothing).
class ScriptedDigits : public core::DigitSource {
public:
    // The count goes up for scripted and fallback digits alike. After 1, 2, 3 the fallback starts
    // over, as 1 + 3 % 3 = 1, so three fallback digits in a row differ wherever a tick begins.
    int Draw() override
    {
        ++draws;
        if (script.empty())
            return 1 + (fallback++ % 3);
        const int digit = script.front();
        script.pop_front();
        return digit;
    }
    // Stores the number of draws so far, which lets a test check the order of draws and re-seeds;
    // the digits to come stay the same.
    void Reseed() override { reseeds.push_back(draws); }

    std::deque<int> script;
    int draws = 0;
    int fallback = 0;
    std::vector<int> reseeds;  // draws made before each re-seed
};

// Records, with every box, how many lines the history list held.
class RecordingDialogs : public testing_support::ScriptedDialogs {
public:
    explicit RecordingDialogs(const kit::ListBox& history) : history_(history) {}
    // The base class records the box first, so the callback already finds it in the list. The
    // count is taken while the game is still inside its call, which fixes the order of history
    // lines and boxes for a later check.
    void Message(const std::string& text) override
    {
        ScriptedDialogs::Message(text);
        historyAtMessage.push_back(history_.count());
        if (onMessage)
            onMessage();
    }
    std::vector<int> historyAtMessage;
    std::function<void()> onMessage;

private:
    const kit::ListBox& history_;
};

struct Spinzo : ::testing::Test {
    Spinzo()
    {
        sheet.resize(582, 275);
        auto source = std::make_unique<ScriptedDigits>();
        // Taken before the move gives ownership away; the pointer is valid only as long as the
        // game keeps its digit source.
        digits = source.get();
        game = new ui::SpinzoSheet(&sheet, dialogs, history, std::move(source));
        sheet.show();
        history.show();
    }

    QString text(const kit::Label* label) const { return label->text(); }
    QStringList reels() const { return {game->Label11->text(), game->Label12->text(), game->Label13->text()}; }
    void click(kit::FlatButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void start() { click(game->SpeedButton11); }
    void stop() { click(game->SpeedButton12); }
    void reset() { click(game->SpeedButton13); }
    // One tick of the reel timer showing these digits.
    void tick(int a, int b, int c)
    {
        // Appended at the end, so digits still in the script would be drawn first. Calling the
        // handler directly needs neither a running timer nor an event loop.
        digits->script.insert(digits->script.end(), {a, b, c});
        game->Timer1Timer();
    }
    void stopOn(int a, int b, int c)
    {
        tick(a, b, c);
        stop();
    }
    void chooseSpeed(std::u32string_view speed) { game->ComboBox2->setText(Qt8(speed)); }
    // Keeps the order in which the boxes came, so back() on the result is the latest of that kind;
    // it needs at least one match.
    std::vector<std::string> shown(const char* kind) const
    {
        std::vector<std::string> out;
        for (const auto& box : dialogs.shown)
            if (box.kind == kind)
                out.push_back(box.text);
        return out;
    }
    // The enabled states of Start, Stop, Reset and the speed box, and the timer.
    std::vector<bool> states() const
    {
        return {game->SpeedButton11->isEnabled(), game->SpeedButton12->isEnabled(),
                game->SpeedButton13->isEnabled(), game->ComboBox2->isEnabled(), game->Timer1->isActive()};
    }
    // Both vectors follow the order in states(). Idle allows Start and a change of speed; running
    // allows Stop and Reset and locks the speed.
    const std::vector<bool> idle{true, false, false, true, false};
    const std::vector<bool> running{false, true, true, false, true};

    QWidget sheet;
    kit::ListBox history;
    // Takes a reference to the list, so history has to be declared before it.
    RecordingDialogs dialogs{history};
    ScriptedDigits* digits;
    ui::SpinzoSheet* game;
};

TEST_F(Spinzo, SheetStartsIdleWithItsControlsInPlace)
{
    struct Control {
        const char* name;
        QString caption;
        QPoint at;
    };
    const Control labels[] = {
        {"Label11", "X", {130, 24}},  {"Label12", "X", {226, 24}},     {"Label13", "X", {322, 24}},
        {"Label14", "Body:", {82, 128}}, {"Label16", "0", {154, 128}},
        {"Label15", Qt8(U"Počet pokusů"), {258, 128}}, {"Label17", "0/10", {378, 128}},
        {"Label18", "Rychlost", {82, 168}},
    };
    for (const Control& c : labels) {
        SCOPED_TRACE(c.name);
        // Found by object name. A missing control gives null, and ASSERT_NE leaves the test before
        // the pointer is used.
        auto* label = sheet.findChild<kit::Label*>(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_EQ(label->pos(), c.at);
    }
    // The sizes really drawn, not just asked for: a bitmap face would fall
    // back to its one small strike.
    EXPECT_EQ(QFontInfo(game->Label11->font()).pixelSize(), 64);
    EXPECT_TRUE(QFontInfo(game->Label11->font()).bold());
    EXPECT_EQ(QFontInfo(game->Label14->font()).pixelSize(), 19);
    EXPECT_EQ(QFontInfo(game->Label15->font()).pixelSize(), 16);

    const Control buttons[] = {
        {"SpeedButton11", "Start game F5", {74, 216}},
        {"SpeedButton12", "Stop F6", {154, 216}},
        {"SpeedButton13", "Reset F8", {346, 216}},
    };
    for (const Control& c : buttons) {
        SCOPED_TRACE(c.name);
        auto* button = sheet.findChild<kit::FlatButton*>(c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->caption(), c.caption);
        EXPECT_EQ(button->geometry(), QRect(c.at, QSize(81, 25)));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }

    auto* box = sheet.findChild<kit::ComboBox*>("ComboBox2");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), QRect(176, 168, 235, 21));
    EXPECT_EQ(box->text(), Qt8(U"Normální"));
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, (QStringList{Qt8(U"Dětský"), Qt8(U"Pomalý"), Qt8(U"Normální"), Qt8(U"Rychlý"),
                                  Qt8(U"Extrémní")}));

    EXPECT_EQ(game->Timer1->interval(), 100);
    EXPECT_EQ(states(), idle);
}

TEST_F(Spinzo, EveryRowOfTheScoringTable)
{
    // A triple is worth 10000 in all, not 2500 + 10000 = 12500, although it writes the pair line
    // as well as the bonus line. The pair rows below cover the three positions two equal digits
    // can take.
    struct Case {
        std::array<int, 3> digits;
        int points;
        std::vector<std::u32string> lines;
        bool gratulace;
    };
    const Case cases[] = {
        {{1, 2, 3}, 0, {U"1-2-3  / 0"}, false},
        {{3, 3, 7}, 2500, {U"3-3-7  / +2500"}, false},
        {{4, 9, 4}, 2500, {U"4-9-4  / +2500"}, false},
        {{9, 4, 4}, 2500, {U"9-4-4  / +2500"}, false},
        {{6, 6, 6}, 10000, {U"6-6-6  / +2500", U"6-6-6  / +10000 bonus!!!"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Cp(c.lines.front()));
        // Each row needs a fresh game. On the first pass the sheet is idle and Reset is disabled;
        // later passes end the game that the row before left running after three stops.
        reset();
        start();
        stopOn(5, 5, 5);  // earlier stops worth 12500
        stopOn(2, 2, 1);
        // The setup stops wrote lines of their own and 5-5-5 raised a box, so these are emptied
        // before the stop under test.
        history.clear();
        dialogs.shown.clear();
        dialogs.historyAtMessage.clear();

        stopOn(c.digits[0], c.digits[1], c.digits[2]);

        QStringList expected;
        for (const auto& line : c.lines)
            expected << Qt8(line);
        EXPECT_EQ(history.lines(), expected);
        EXPECT_EQ(text(game->Label16), QString::number(12500 + c.points));
        // The state keeps the two parts of the shown score apart: for 6-6-6 the label reads 22500,
        // made of 12500 carried from earlier stops and 10000 from this one.
        EXPECT_EQ(game->state().stopPoints, static_cast<float>(c.points));
        EXPECT_EQ(game->state().carriedScore, 12500.0f);
        if (c.gratulace) {
            // Shown between the pair line and the bonus line.
            EXPECT_EQ(shown("message"), std::vector<std::string>{"Gratulace"});
            EXPECT_EQ(dialogs.historyAtMessage, std::vector<int>{1});
        } else {
            EXPECT_TRUE(dialogs.shown.empty());
        }
    }
}

TEST_F(Spinzo, EachReelDrawsShowsAndReseedsInTurn)
{
    tick(7, 8, 9);
    EXPECT_EQ(reels(), (QStringList{"7", "8", "9"}));
    // One re-seed follows each draw; a single one at the end of the tick would give just 3.
    EXPECT_EQ(digits->reseeds, (std::vector<int>{1, 2, 3}));
}

// The first ten stops score 10000 for 6-6-6, 2500 for 1-1-2, 10000 for 3-3-3 and 2500 for 7-8-7,
// together 25000. The eleventh, 8-2-8, lifts the label to 27500 but stays out of the rated sum.
TEST_F(Spinzo, ElevenStopsEndTheGameWithTheRatingOfTheFirstTen)
{
    // Normální; ten stops worth 25000, an eleventh with a pair.
    const std::array<int, 3> stops[] = {
        {6, 6, 6}, {1, 1, 2}, {3, 3, 3}, {0, 1, 2}, {4, 5, 6}, {7, 8, 7},
        {1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {5, 6, 7},
    };
    history.addLine("Action > Char [A] have code #65");  // the character page's own line
    start();
    EXPECT_EQ(states(), running);
    EXPECT_EQ(game->Timer1->interval(), 100);
    // The label runs one behind the stops made: the first shows 0/10, the tenth 9/10, and the
    // eleventh 10/10.
    const QString attempts[] = {"0/10", "1/10", "2/10", "3/10", "4/10", "5/10", "6/10", "7/10", "8/10", "9/10"};
    for (int i = 0; i < 10; ++i) {
        stopOn(stops[i][0], stops[i][1], stops[i][2]);
        EXPECT_EQ(text(game->Label17), attempts[i]);
        EXPECT_EQ(states(), running);
    }
    EXPECT_EQ(text(game->Label16), "25000");
    EXPECT_EQ(history.count(), 1 + 10 + 2);  // two bonus lines

    QStringList labelsAtRating;
    std::vector<bool> statesAtRating;
    // Set only after the ten stops, because 6-6-6 and 3-3-3 raise boxes that would call it too.
    // The values have to be read inside the callback, since the reset wipes them once the box is
    // closed.
    dialogs.onMessage = [&] {
        labelsAtRating = {text(game->Label16), text(game->Label17)};
        statesAtRating = states();
    };
    stopOn(8, 2, 8);

    EXPECT_EQ(shown("message").back(), Cp(U"Ale.... Jen podprůměr? Máte totiž: 25000 bodů. Zkuste to raději znovu!"));
    EXPECT_EQ(dialogs.historyAtMessage.back(), 0);  // emptied before the rating
    EXPECT_EQ(labelsAtRating, (QStringList{"27500", "10/10"}));
    EXPECT_EQ(statesAtRating, (std::vector<bool>{false, false, true, false, false}));

    // Reset ran after OK.
    EXPECT_EQ(text(game->Label16), "0");
    EXPECT_EQ(text(game->Label17), "0/10");
    EXPECT_EQ(reels(), (QStringList{"x", "x", "x"}));
    EXPECT_EQ(states(), idle);
    EXPECT_EQ(history.count(), 0);
    EXPECT_EQ(game->state().attempts, 0);
    EXPECT_EQ(game->state().carriedScore, 0.0f);
}

// One fixture plays all the rows, as each rating ends with a reset to idle. The totals show the
// factors: 60000 becomes 90000 at Extrémní (1.5) and 75000 at Rychlý (1.25), 40000 becomes 30000
// at Pomalý (0.75), 2500 becomes 1250 at Dětský (0.5), and Normální leaves 5000 as it is.
TEST_F(Spinzo, RatingWeighsTheFirstTenStopsBySpeed)
{
    struct Case {
        std::u32string speed;
        int triples;  // 10000 each
        int pairs;    // 2500 each
        std::u32string rating;
        int period;
    };
    const Case cases[] = {
        {U"Extrémní", 6, 0,
         U"Gratulujeme! Tohle nemá obdoby! Máte totiž neuvěřitelných: 90000 bodů. A to není vůbec špatné!", 1},
        {U"Rychlý", 6, 0, U"Ani teď se vám nedařilo špatně. Máte totiž: 75000 bodů. A to není nejhorší!", 50},
        {U"Pomalý", 4, 0, U"Takový normální průměr. Máte totiž: 30000 bodů. Zkuste to raději znovu!", 400},
        {U"Normální", 0, 2, U"No teda nic moc. Máte totiž: 5000 bodů. Zkuste to raději znovu!", 100},
        {U"Dětský", 0, 1,
         U"Tak a tohle se vám asi vážně nepovedlo!  Máte totiž: 1250 bodů. Zkuste to raději znovu!!!!", 600},
        {U"Extrémní", 0, 0, U"Jděte se bodnout! Máte totiž: 0 bodů.", 1},
        {U"Dětský", 0, 0, U"Jděte se bodnout! Máte totiž: 0 bodů.", 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Cp(c.rating));
        dialogs.shown.clear();
        chooseSpeed(c.speed);
        start();
        EXPECT_EQ(game->Timer1->interval(), c.period);
        // At a period of 1 ms, a real tick between a scripted one and its click would replace the
        // digits about to be scored.
        game->Timer1->stop();  // ticks come from the test alone
        for (int i = 0; i < 10; ++i) {
            if (i < c.triples)
                stopOn(5, 5, 5);
            else if (i < c.triples + c.pairs)
                stopOn(2, 0, 2);
            else
                stopOn(0, 1, 2);
        }
        stopOn(9, 9, 9);  // the eleventh stop counts for the label only
        // The eleventh stop is a triple with a box of its own, so the rating is the last message
        // and not the only one.
        EXPECT_EQ(shown("message").back(), Cp(c.rating));
        EXPECT_EQ(states(), idle);
    }
}

// A reel showing X cannot be converted, so the stop ends in an error box with no score and no
// history line, yet the state has counted it. The label alone would not tell, as it reads 0/10
// both before a game and after its first stop.
TEST_F(Spinzo, StopBeforeTheFirstTickFailsButCountsTheAttempt)
{
    start();
    stop();
    EXPECT_EQ(shown("error box"), std::vector<std::string>{"'X' is not a valid integer value."});
    EXPECT_EQ(text(game->Label17), "0/10");
    EXPECT_EQ(game->state().attempts, 1);
    EXPECT_EQ(text(game->Label16), "0");
    EXPECT_EQ(history.count(), 0);
    EXPECT_EQ(states(), running);

    // The next stop after a tick works and counts on from there.
    stopOn(3, 3, 7);
    EXPECT_EQ(text(game->Label17), "1/10");
    EXPECT_EQ(text(game->Label16), "2500");
    EXPECT_EQ(history.lines(), QStringList{"3-3-7  / +2500"});

    // After a reset the reels show a lower-case "x".
    reset();
    dialogs.shown.clear();
    start();
    stop();
    EXPECT_EQ(shown("error box"), std::vector<std::string>{"'x' is not a valid integer value."});
}

// The ten rated attempts hold one failure and nine pairs, 9 * 2500 = 22500. The tenth pair comes
// with the eleventh attempt and is not rated.
TEST_F(Spinzo, AFailedStopLeavesOneScoredStopFewer)
{
    start();
    stop();  // fails: attempt 1
    for (int i = 0; i < 9; ++i)
        stopOn(4, 4, 1);
    EXPECT_TRUE(shown("message").empty());
    stopOn(4, 4, 1);  // the eleventh attempt ends the game with nine pairs rated
    EXPECT_EQ(shown("message"),
              std::vector<std::string>{Cp(U"Ale.... Jen podprůměr? Máte totiž: 22500 bodů. Zkuste to raději znovu!")});
}

TEST_F(Spinzo, ResetMidGameClearsWithoutRatingOrTouchingHistory)
{
    start();
    stopOn(2, 2, 5);
    stopOn(1, 2, 3);
    // A tick without a stop leaves 4-5-6 on the reels, so the check for x below shows that Reset
    // clears turning reels too.
    tick(4, 5, 6);
    reset();
    EXPECT_EQ(text(game->Label16), "0");
    EXPECT_EQ(text(game->Label17), "0/10");
    EXPECT_EQ(reels(), (QStringList{"x", "x", "x"}));
    EXPECT_EQ(states(), idle);
    EXPECT_EQ(history.lines(), (QStringList{"2-2-5  / +2500", "1-2-3  / 0"}));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(game->ComboBox2->text(), Qt8(U"Normální"));

    // A new game counts from the first stop again.
    start();
    stopOn(7, 7, 7);
    EXPECT_EQ(text(game->Label17), "0/10");
    EXPECT_EQ(text(game->Label16), "10000");
}

TEST_F(Spinzo, TypedSpeedKeepsItsCaseAndMatchesNoRow)
{
    // A Rychlý game first, so the timer's last period is 50 ms.
    chooseSpeed(U"Rychlý");
    start();
    reset();

    // Typing "r" over the whole text completes to the item in the typed case.
    game->ComboBox2->lineEdit()->selectAll();
    game->ComboBox2->setFocus();
    QTest::keyClick(game->ComboBox2, Qt::Key_R, Qt::NoModifier);
    EXPECT_EQ(game->ComboBox2->text(), Qt8(U"rychlý"));

    start();
    EXPECT_EQ(game->Timer1->interval(), 50);  // unchanged
    game->Timer1->stop();
    // Four triples make 40000. With the factor 1.25 of Rychlý the rating would name 50000, so the
    // lower-case text was not taken for that speed.
    for (int i = 0; i < 4; ++i)
        stopOn(3, 3, 3);
    for (int i = 0; i < 7; ++i)
        stopOn(1, 2, 3);
    EXPECT_EQ(shown("message").back(),
              Cp(U"Takový normální průměr. Máte totiž: 40000 bodů. Zkuste to raději znovu!"));  // factor 1
}

TEST_F(Spinzo, UnknownSpeedBeforeAnyGameKeepsTheStartingPeriod)
{
    game->ComboBox2->setText("Turbo");
    start();
    EXPECT_EQ(game->Timer1->interval(), 100);
    EXPECT_TRUE(game->Timer1->isActive());
}

// The button captions name these keys, but neither the sheet nor the speed box reacts to them.
// Both states are tried, because Start is enabled only when idle, and Stop and Reset only in a
// game.
TEST_F(Spinzo, FunctionKeysDoNothing)
{
    for (auto key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F8}) {
        QTest::keyClick(&sheet, key);
        QTest::keyClick(game->ComboBox2, key);
    }
    EXPECT_EQ(states(), idle);
    start();
    // With a triple on the reels, a stop set off by a key would show up in the history and as a
    // box.
    tick(5, 5, 5);
    for (auto key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F8}) {
        QTest::keyClick(&sheet, key);
        QTest::keyClick(game->ComboBox2, key);
    }
    EXPECT_EQ(states(), running);
    EXPECT_EQ(history.count(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Spinzo, ReelsTurnWhileTheSheetIsHiddenAndUnderTheGratulaceBox)
{
    chooseSpeed(U"Extrémní");
    start();
    EXPECT_EQ(game->Timer1->interval(), 1);
    sheet.hide();
    // Runs the event loop until 30 digits are drawn, ten turns of the three reels, while the sheet
    // is hidden.
    QTRY_VERIFY_WITH_TIMEOUT(digits->draws >= 30, 3000);
    sheet.show();

    // Hold the reels on 6-6-6 for the stop; under the box the script has run
    // out and the reels turn on.
    game->Timer1->stop();
    tick(6, 6, 6);
    // The timer must be active when the box opens. The test runs no event loop between here and
    // the click, so the sixes stay on the reels until then.
    game->Timer1->start();
    QStringList reelsUnderBox;
    dialogs.onMessage = [&] {
        const int before = digits->draws;
        // A loop as a modal box runs one, left once the reels have turned five
        // times under it (or after a generous limit).
        QEventLoop modal;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (digits->draws - before >= 3 * 5)
                modal.quit();
        });
        check.start(1);
        // With modal as the receiver, Qt drops this call if the loop object is gone first. Should
        // the limit end the loop early, the check for 15 draws fails.
        QTimer::singleShot(10000, &modal, &QEventLoop::quit);
        modal.exec();
        EXPECT_GE(digits->draws - before, 3 * 5);
        reelsUnderBox = reels();
    };
    stop();
    // Fallback digits lie between 1 and 3, so one turn is enough to take the reels off 6-6-6.
    // Lines and score still belong to the sixes, so the stop must not read the reels again after
    // the box.
    EXPECT_NE(reelsUnderBox, (QStringList{"6", "6", "6"}));
    EXPECT_EQ(history.lines(), (QStringList{"6-6-6  / +2500", "6-6-6  / +10000 bonus!!!"}));
    EXPECT_EQ(text(game->Label16), "10000");
}

}  // namespace
