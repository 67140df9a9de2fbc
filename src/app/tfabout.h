#pragma once
#include "kit/keyedwindow.h"

namespace kit {
class FlatButton;
class Label;
class Picture;
class RoundedShape;
}  // namespace kit

// The about window: the product's facts on a black rounded square. Created
// hidden; Close hides it again and it keeps its place between showings.
class Tfabout : public kit::KeyedWindow {
    Q_OBJECT
public:
    explicit Tfabout(QWidget* parent = nullptr);

    // Makes the window visible if it is hidden, brings it to the front and activates it.
    void ShowAbout();
    void SpeedButton1Click();

    kit::RoundedShape* Shape1;
    kit::Picture* Image2;
    kit::FlatButton* SpeedButton1;
    kit::Picture* Image1;
};
