#pragma once
#include <QObject>
#include <memory>

#include "core/spinzo.h"

namespace kit {
class ComboBox;
class Dialogs;
class FlatButton;
class Label;
class ListBox;
class Timer;
}  // namespace kit

namespace ui {

// Spinzo, the three-reel game, on the "Spinzo" sheet of the utilities page.
// Its controls are children of the sheet; the game writes its stops into the
// character page's history list. The reel timer runs on while the sheet or
// its page is hidden.
class SpinzoSheet : public QObject {
    Q_OBJECT
public:
    SpinzoSheet(QWidget* sheet, kit::Dialogs& dialogs, kit::ListBox& history,
                std::unique_ptr<core::DigitSource> digits = std::make_unique<core::ClockDigitSource>());
    ~SpinzoSheet() override;

    // Handlers.
    void Timer1Timer();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton13Click();

    const core::SpinzoState& state() const { return state_; }

    // Controls.
    kit::Label* Label11;
    kit::Label* Label12;
    kit::Label* Label13;
    kit::Label* Label14;
    kit::Label* Label16;
    kit::Label* Label15;
    kit::Label* Label17;
    kit::Label* Label18;
    kit::ComboBox* ComboBox2;
    kit::FlatButton* SpeedButton11;
    kit::FlatButton* SpeedButton12;
    kit::FlatButton* SpeedButton13;
    kit::Timer* Timer1;

private:
    void createControls(QWidget* sheet);
    void EndGame();

    kit::Dialogs& dialogs_;
    kit::ListBox& history_;
    std::unique_ptr<core::DigitSource> digits_;
    core::SpinzoState state_;
};

}  // namespace ui
