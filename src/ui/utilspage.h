#pragma once
#include <cstdint>
#include <optional>

#include "ui/page.h"

class QRadioButton;

namespace kit {
class Dialogs;
class Edit;
class FlatButton;
class GroupBox;
class Label;
class Panel;
class SheetControl;
}  // namespace kit

namespace ui {

// The utilities page: a sheet control with the colour tool ("Color Integer")
// and the game's sheet ("Spinzo"). The colour tool sets the sample panel's
// background and text colours from the colour dialog or from a typed colour
// value, and shows the panel's colours as integers each time the page is
// entered.
class UtilsPage : public Page {
    Q_OBJECT
public:
    UtilsPage(QWidget* parent, kit::Dialogs& dialogs);

    // The client area of the "Spinzo" sheet, where the game puts its controls.
    QWidget* spinzoSheet() const { return TabSheet2; }

    // Entry action: show the panel's colours.
    void EnterAfterIndex() override { ShowPanelColors(); }

    // Handlers.
    void ShowPanelColors();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton6Click();

    kit::SheetControl* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;

    kit::GroupBox* GroupBox1;
    kit::Panel* Panel1;
    kit::Label* Label5;
    kit::Edit* Edit3;
    kit::FlatButton* SpeedButton9;
    kit::Label* Label10;
    kit::Edit* Edit4;
    kit::FlatButton* SpeedButton10;

    kit::GroupBox* GroupBox3;
    QRadioButton* BG;
    QRadioButton* FT;
    kit::Edit* Edit2;
    kit::FlatButton* SpeedButton8;

    // The colour dialog's state: the colour it opens with, shared by both of
    // its buttons.
    struct ColorDialog {
        std::int32_t Color = 0;
    } ColorDialog1;

private:
    void createColorSheet();
    // Opens the colour dialog at its colour; the chosen colour, which becomes
    // the dialog's colour, or nothing when cancelled.
    std::optional<std::int32_t> pickColor();

    kit::Dialogs& dialogs_;
};

}  // namespace ui
