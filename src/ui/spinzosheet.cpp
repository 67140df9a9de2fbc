#include "ui/spinzosheet.h"

#include <QLineEdit>
#include <array>

#include "core/intconv.h"
#include "kit/window/colors.h"
#include "kit/controls/combobox.h"
#include "kit/window/dialogs.h"
#include "kit/controls/flatbutton.h"
#include "kit/text/fonts.h"
#include "kit/controls/label.h"
#include "kit/controls/listbox.h"
#include "kit/text/text.h"
#include "kit/window/timer.h"

namespace ui {

namespace {

kit::Label* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                      const QFont& font)
{
    auto* label = new kit::Label(parent, caption);
    label->setObjectName(name);
    label->setFont(font);
    label->move(left, top);
    return label;
}

kit::FlatButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, bool enabled)
{
    auto* button = new kit::FlatButton(parent);
    button->setObjectName(name);
    button->setCaption(caption);
    button->setFont(kit::MsSansSerif(11, false));
    button->setGeometry(left, 216, 81, 25);
    button->setEnabled(enabled);
    return button;
}

// A disabled box keeps its background and greys only its text, as the
// classic controls do; the speed box is disabled for the whole of a game.
void KeepColorWhenDisabled(kit::ComboBox* box)
{
    for (QWidget* widget : {static_cast<QWidget*>(box), static_cast<QWidget*>(box->lineEdit())}) {
        QPalette pal = widget->palette();
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
        pal.setColor(QPalette::Disabled, QPalette::Text, kit::SystemColor(17));
        widget->setPalette(pal);
    }
}

// The reels' captions, made once: a tick shares them instead of formatting three
// new strings.
const QString& DigitText(int digit)
{
    static const std::array<QString, 10> texts = [] {
        std::array<QString, 10> made;
        for (int d = 0; d < 10; ++d)
            made[static_cast<std::size_t>(d)] = QString::number(d);
        return made;
    }();
    return texts.at(static_cast<std::size_t>(digit));
}

float ReadNumber(const kit::Label* label) { return static_cast<float>(core::StrToInt(kit::FromQt(label->text()))); }

}  // namespace

SpinzoSheet::SpinzoSheet(QWidget* sheet, kit::Dialogs& dialogs, kit::ListBox& history,
                         std::unique_ptr<core::DigitSource> digits)
    : QObject(sheet), dialogs_(dialogs), history_(history), digits_(std::move(digits))
{
    setObjectName("SpinzoSheet");
    createControls(sheet);

    connect(SpeedButton11, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton11Click(); }));
    connect(SpeedButton12, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton12Click(); }));
    connect(SpeedButton13, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton13Click(); }));
    connect(Timer1, &kit::Timer::timeout, this, kit::Guarded(dialogs_, [this] { Timer1Timer(); }));
}

SpinzoSheet::~SpinzoSheet() = default;

void SpinzoSheet::createControls(QWidget* sheet)
{
    const QFont reel = kit::Font("Arial", 64, true);
    Label11 = MakeLabel(sheet, "Label11", "X", 130, 24, reel);
    Label12 = MakeLabel(sheet, "Label12", "X", 226, 24, reel);
    Label13 = MakeLabel(sheet, "Label13", "X", 322, 24, reel);
    // The reels paint their own black, the page's colour beneath them, so a
    // tick redraws just the reel and not the page, sheet and window under it.
    for (kit::Label* label : {Label11, Label12, Label13}) {
        label->setBackground(Qt::black);
        label->setAttribute(Qt::WA_OpaquePaintEvent);
    }

    const QFont big = kit::MsSansSerif(19, true);
    const QFont medium = kit::MsSansSerif(16, true);
    Label14 = MakeLabel(sheet, "Label14", "Body:", 82, 128, big);
    Label16 = MakeLabel(sheet, "Label16", "0", 154, 128, big);
    Label15 = MakeLabel(sheet, "Label15", kit::ToQt("Po\xe8" "et pokus\xf9"), 258, 128, medium);  // Počet pokusů
    Label17 = MakeLabel(sheet, "Label17", "0/10", 378, 128, medium);
    Label18 = MakeLabel(sheet, "Label18", "Rychlost", 82, 168, big);

    ComboBox2 = new kit::ComboBox(sheet);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setGeometry(176, 168, 235, 21);
    ComboBox2->setColors(kit::ColorFromValue(32768), Qt::white);
    KeepColorWhenDisabled(ComboBox2);
    for (const core::SpinzoSpeed& speed : core::SpinzoSpeeds())
        ComboBox2->addItem(kit::ToQt(speed.text));
    ComboBox2->setCurrentIndex(2);
    ComboBox2->setText(kit::ToQt(core::SpinzoSpeeds()[2].text));  // Normální
    Label18->setLabelFor(ComboBox2);

    SpeedButton11 = MakeButton(sheet, "SpeedButton11", "Start game F5", 74, true);
    SpeedButton12 = MakeButton(sheet, "SpeedButton12", "Stop F6", 154, false);
    SpeedButton13 = MakeButton(sheet, "SpeedButton13", "Reset F8", 346, false);

    Timer1 = new kit::Timer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(core::kSpinzoDefaultPeriodMs);
}

// Turn the reels. At 1 ms a tick, only a label whose digit changed is redrawn
// (the label ignores an unchanged caption).
void SpinzoSheet::Timer1Timer()
{
    for (kit::Label* reel : {Label11, Label12, Label13}) {
        reel->setText(DigitText(digits_->Draw()));
        digits_->Reseed();
    }
}

// Start a game.
void SpinzoSheet::SpeedButton11Click()
{
    Timer1->start();
    SpeedButton11->setEnabled(false);
    SpeedButton12->setEnabled(true);
    SpeedButton13->setEnabled(true);
    ComboBox2->setEnabled(false);
    if (const auto speed = core::FindSpinzoSpeed(kit::FromQt(ComboBox2->text())))
        Timer1->setInterval(speed->periodMs);
}

// Stop: score the digits on show. Before the first tick the reels show "X" or
// "x", whose conversion fails after the attempt has been counted; the stop
// ends there and the game runs on.
void SpinzoSheet::SpeedButton12Click()
{
    state_.stopPoints = 0;
    ++state_.attempts;
    Label17->setText(kit::ToQt(core::SpinzoAttemptText(state_.attempts)));
    state_.carriedScore = ReadNumber(Label16);
    state_.stopDigits = {ReadNumber(Label11), ReadNumber(Label12), ReadNumber(Label13)};

    // The reels keep turning under "Gratulace"; the bonus line still shows the
    // digits read above.
    const core::SpinzoStopScore score = core::ScoreSpinzoStop(state_.stopDigits);
    for (const core::SpinzoStep& step : score.steps) {
        if (step.kind == core::SpinzoStep::Kind::Message)
            dialogs_.Message(step.text);
        else
            history_.addLine(kit::ToQt(step.text));
    }
    state_.stopPoints = score.points;
    Label16->setText(kit::ToQt(core::SpinzoNumberText(state_.carriedScore + state_.stopPoints)));

    if (state_.attempts > core::kSpinzoScoredStops)
        EndGame();
}

// The eleventh stop: the rating weighs the score carried into it, that is the
// first ten stops, and is shown over an emptied history list.
void SpinzoSheet::EndGame()
{
    Timer1->stop();
    SpeedButton11->setEnabled(false);
    SpeedButton12->setEnabled(false);
    SpeedButton13->setEnabled(true);
    history_.clear();
    state_.carriedScore = core::SpinzoFinalScore(state_.carriedScore, kit::FromQt(ComboBox2->text()));
    dialogs_.Message(core::SpinzoRating(state_.carriedScore));
    SpeedButton13Click();
}

// Reset: back to idle. The history list and the speed text stay as they are.
void SpinzoSheet::SpeedButton13Click()
{
    Label16->setText("0");
    Label17->setText("0/10");
    Timer1->stop();
    state_.carriedScore = 0;
    state_.stopPoints = 0;
    SpeedButton11->setEnabled(true);
    SpeedButton12->setEnabled(false);
    SpeedButton13->setEnabled(false);
    state_.attempts = 0;
    ComboBox2->setEnabled(true);
    for (kit::Label* reel : {Label11, Label12, Label13})
        reel->setText("x");
}

}  // namespace ui
