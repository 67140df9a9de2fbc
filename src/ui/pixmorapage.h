#pragma once
#include <QString>

#include "kit/pictures/picturereaders.h"
#include "ui/page.h"

namespace kit {
class Dialogs;
class Edit;
class FlatButton;
class Label;
class PictureView;
}  // namespace kit

namespace ui {

// Pixmora: shows one picture file at a time, chosen in the file-open dialog.
class PixmoraPage : public Page {
    Q_OBJECT
public:
    PixmoraPage(QWidget* parent, kit::Dialogs& dialogs);

    // Handlers.
    void SpeedButton7Click();
    void OpenPicture();

    // Controls.
    kit::Label* Label7;
    kit::Edit* Edit1;
    kit::FlatButton* SpeedButton7;
    kit::PictureView* Image4;
    // What the file-open dialog keeps between uses: the name chosen last,
    // which fills its name box the next time.
    struct OpenDialog {
        QString FileName;
    } OpenDialog1;

private:
    kit::Dialogs& dialogs_;
    kit::PictureReaders readers_;
};

}  // namespace ui
