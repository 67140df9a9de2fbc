#include "ui/pixmorapage.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "kit/pictures/colourprofile.h"
#include "kit/window/dialogs.h"
#include "kit/window/screenprofile.h"
#include "kit/controls/edit.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/label.h"
#include "kit/controls/pictureview.h"

namespace ui {
namespace {

// The picture area's size, which the readers decode for.
constexpr QSize kPictureArea(577, 266);

int ScreenDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}

}  // namespace

PixmoraPage::PixmoraPage(QWidget* parent, kit::Dialogs& dialogs)
    // The screen's colour profile is read once, here: the pictures shown later
    // are converted to it.
    : Page(parent), dialogs_(dialogs),
      readers_(kPictureArea, ScreenDepth(), kit::ScreenColourProfile(kit::kMaxColourProfileBytes))
{
    Label7 = new kit::Label(this, "Image file:");
    Label7->setObjectName("Label7");
    Label7->move(8, 8);

    Edit1 = new kit::Edit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(65, 6, 448, 19);
    Edit1->setBorder(kit::Edit::Border::Flat);
    Edit1->setColors(QColor(0, 128, 0), Qt::white);

    SpeedButton7 = new kit::FlatButton(this);
    SpeedButton7->setObjectName("SpeedButton7");
    SpeedButton7->setGeometry(519, 4, 66, 22);
    SpeedButton7->setCaption("Open");
    connect(SpeedButton7, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton7Click(); }));

    Image4 = new kit::PictureView(this);
    Image4->setObjectName("Image4");
    Image4->setGeometry(QRect(QPoint(8, 31), kPictureArea));
    Label7->setLabelFor(Edit1);
    connect(Image4, &kit::PictureView::decodeFailed, this, [this](const std::string& message) {
        kit::Guard(dialogs_, [&] { dialogs_.ErrorBox(message); });
    });
}

void PixmoraPage::SpeedButton7Click() { OpenPicture(); }

void PixmoraPage::OpenPicture()
{
    const std::optional<QString> chosen = dialogs_.OpenFile(OpenDialog1.FileName);
    if (!chosen)
        return;
    const QString name = *chosen;
    OpenDialog1.FileName = name;
    // The dialog is not told to restore the current directory: it stays at the
    // chosen file's folder, where the Bitrune report then goes.
    QDir::setCurrent(QFileInfo(name).absolutePath());

    if (const kit::PictureReader* reader = readers_.For(name)) {
        Image4->setGraphic(reader->Load(name));  // a failed load throws: picture and name box stay
        Image4->setAccessibleName(QFileInfo(name).fileName());
    } else {
        dialogs_.Message("File type not supported");
    }
    Edit1->setText(name);
}

}  // namespace ui
