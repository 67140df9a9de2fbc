#pragma once
#include <QPointer>

#include "kit/window/keyedwindow.h"

namespace kit {
class FlatButton;
class Label;
class Picture;
class RoundedShape;
}  // namespace kit

// The about window: the product's facts on a black rounded square. Created
// hidden; Close hides it again and it keeps its place between showings. It is
// an independent top-level window (not kept above the main window) that has no
// entry of its own in the desktop's task list.
class Tfabout : public kit::KeyedWindow {
    Q_OBJECT
public:
    explicit Tfabout(QWidget* parent = nullptr);

    // The window that gets the activation back when this one is closed.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    // Makes the window visible if it is hidden, brings it to the front and activates it.
    void ShowAbout();
    void SpeedButton1Click();

    // Hiding the active about window activates the main window again.
    void setVisible(bool visible) override;

    // Controls, back to front.
    kit::RoundedShape* Shape1;
    kit::Picture* Image2;
    kit::FlatButton* SpeedButton1;
    kit::Picture* Image1;
    kit::Label* Label1;
    kit::Label* Label2;
    // The facts: caption, value.
    kit::Label* Label6;
    kit::Label* Label7;
    kit::Label* Label8;
    kit::Label* Label9;
    kit::Label* Label10;
    kit::Label* Label11;
    kit::Label* Label12;
    kit::Label* Label13;
    kit::Label* Label14;
    kit::Label* __build__;
    kit::Label* Label16;
    kit::Label* __iver__;
    kit::Label* Label18;
    kit::Label* __cver__;
    kit::Label* Label20;
    kit::Label* __dbuild__;
    kit::Label* Label22;
    kit::Label* Label23;
    kit::Label* Label24;
    kit::Label* Label25;
    kit::Label* Label26;
    kit::Label* Label27;
    kit::Label* Label28;
    kit::Label* Label29;
    kit::Label* Label30;
    kit::Label* Label31;
    // The header words.
    kit::Label* Label3;
    kit::Label* Label4;
    kit::Label* Label5;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createFacts();
    void createHeader();
    kit::Label* addLabel(const char* name, const char* text, int left, int top);

    QPointer<QWidget> mainWindow_;
};
