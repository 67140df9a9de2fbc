#include "app/tfabout.h"

#include "kit/flatbutton.h"
#include "kit/fonts.h"
#include "kit/picture.h"
#include "kit/shape.h"

namespace {
const QColor kSkyBlue(166, 202, 240);
constexpr int kSide = 522;
}  // namespace

Tfabout::Tfabout(QWidget* parent) : KeyedWindow(QSize(kSide, kSide), kSkyBlue, parent)
{
    setObjectName("fabout");
    setWindowTitle("Orvex Tessaro");
    setFont(kit::DefaultFont());

    Shape1 = new kit::RoundedShape(this);
    Shape1->setGeometry(0, 0, kSide, kSide);
    Shape1->setCornerEllipse(kSide / 4);

    Image2 = new kit::Picture(this);
    Image2->setGeometry(61, 500, 396, 22);
    Image2->setImage(QImage(":/art/green-strip.png"));
    Image2->setStretch(true);

    SpeedButton1 = new kit::FlatButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setGeometry(378, 500, 77, 22);
    SpeedButton1->setCaption("Close");
    SpeedButton1->setGlyph(QImage(":/art/close.png"));
    connect(SpeedButton1, &kit::FlatButton::clicked, this, &Tfabout::SpeedButton1Click);

    Image1 = new kit::Picture(this);
    Image1->setGeometry(-1, 56, 433, 86);
    Image1->setImage(QImage(":/art/green-strip.png"));
    Image1->setStretch(true);
}

void Tfabout::ShowAbout()
{
    show();
    raise();
    activateWindow();
}

void Tfabout::SpeedButton1Click()
{
    close();
}
