#pragma once
#include <functional>

#include "ui/page.h"

namespace kit {
class ComboBox;
class Dialogs;
class FlatButton;
class ListBox;
class StringGrid;
}  // namespace kit

namespace ui {

// The Glyphon page: the table of the 8-bit character codes, the lookup box
// that moves the table to the code of every character typed into it, and the
// history list, which the reel game writes too.
class CharPage : public Page {
    Q_OBJECT
public:
    CharPage(QWidget* parent, kit::Dialogs& dialogs);

    // Entry action: fill the code table (it runs before the page is shown).
    void EnterBeforeSwitch() override { FillCodeTable(); }

    // What "Delete History" runs: the colour tool's Apply, which lives on
    // another page made after this one.
    void setDeleteHistoryAction(std::function<void()> action) { deleteHistory_ = std::move(action); }

    // Operations and handlers.
    void FillCodeTable();
    void LookupKey(char32_t ch);
    void SpeedButton6Click();

    kit::StringGrid* StringGrid1;
    kit::ComboBox* ComboBox1;
    kit::ListBox* ListBox1;  // the history list, shared with the game
    kit::FlatButton* SpeedButton6;

private:
    kit::Dialogs& dialogs_;
    std::function<void()> deleteHistory_;
};

}  // namespace ui
