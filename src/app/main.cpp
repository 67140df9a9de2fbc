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
    app.setWindowIcon(ProgramIcon());
    // The about window closes by hiding; only the main window ends the program.
    app.setQuitOnLastWindowClosed(false);
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());

    kit::QtDialogs dialogs("Orvex Tessaro");
    app.setDialogs(&dialogs);

    TForm8 form8(dialogs);
    Tfabout fabout;
    form8.setAboutWindow(&fabout);
    fabout.setMainWindow(&form8);
    form8.show();
    return app.exec();
}
