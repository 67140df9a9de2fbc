#pragma once
#include "ui/page.h"

class QCheckBox;
class QPushButton;

namespace kit {
class Dialogs;
class Label;
class Memo;
}  // namespace kit

namespace ui {

// Dotlin: translates the lines of the input box into Morse code and appends them,
// closed by a separator line, to the output box, which only ever grows.
class DotlinPage : public Page {
    Q_OBJECT
public:
    DotlinPage(QWidget* parent, kit::Dialogs& dialogs);

    // Handlers.
    void Button1Click();

    // Controls.
    kit::Label* T;
    kit::Memo* Memo1;
    kit::Label* Label4;
    kit::Memo* Memo2;
    QPushButton* Button1;
    QCheckBox* CheckBox1;

private:
    kit::Dialogs& dialogs_;
};

}  // namespace ui
