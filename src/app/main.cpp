#include <QApplication>

#include "app/platformchoice.h"
#include "app/programicon.h"
#include "app/tfabout.h"
#include "app/tform8.h"
#include "kit/application.h"
#include "kit/fonts.h"
#include "kit/qtdialogs.h"

int main(int argc, char** argv)
{
    ApplyPlatformChoice(argc, argv);
    kit::Application app(argc, argv);
    // One look on every desktop: the controls draw their classic shapes over it.
    QApplication::setStyle("Fusion");
    app.setApplicationName("Orvex Tessaro");
    // The about window closes by hiding; only the main window ends the program.
    app.setQuitOnLastWindowClosed(false);
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());

    kit::QtDialogs dialogs("Orvex Tessaro");
    app.setDialogs(&dialogs);

    // The tool pages are built when the user first opens one.
    TForm8 form8(dialogs, MakeToolPages, PageBuild::OnFirstUse);
    Tfabout fabout;
    form8.setAboutWindow(&fabout);
    fabout.setMainWindow(&form8);
    // The icon's pictures are decoded and handed to the window system once the
    // window is on screen, not before.
    QObject::connect(
        &form8, &kit::KeyedWindow::firstFrameShown, &app, [] { QApplication::setWindowIcon(ProgramIcon()); },
        Qt::SingleShotConnection);
    form8.show();
    return app.exec();
}
