#include <QApplication>
#include <QScreen>
#include <future>
#include <memory>

#include "app/platformchoice.h"
#include "app/programicon.h"
#include "app/tfabout.h"
#include "app/tform8.h"
#include "kit/controls/accessible.h"
#include "kit/window/application.h"
#include "kit/text/fonts.h"
#include "kit/window/artwork.h"
#include "kit/window/keyedwindow.h"
#include "kit/window/qtdialogs.h"
#include "assets/packed_artwork.h"

int main(int argc, char** argv)
{
    // The environment changes only while this is the one thread of the
    // program's own: a thread reading it (the font configuration's does) may
    // meet memory that a change has just freed. Both choices are made first;
    // the font configuration is then read on its own thread while the
    // application object connects to the display, which reads the choices.
    ApplyPlatformChoice(argc, argv);
    const bool imagesThroughConnection = kit::PreferImagesThroughConnection();
    kit::PrepareFonts();
    kit::Application app(argc, argv);
    // One look on every desktop: the controls draw their classic shapes over it.
    QApplication::setStyle("Fusion");
    app.setApplicationName("Orvex Tessaro");
    kit::InstallAccessibility();
    // The about window closes by hiding; only the main window ends the program.
    app.setQuitOnLastWindowClosed(false);
    // This waits for the font thread to end. The image choice is taken back
    // right after, so that no process the program starts inherits it: nothing
    // can have started one yet, as the first window's accessible names are
    // what bring up Qt's D-Bus thread, which may start the bus.
    kit::RegisterFonts();
    if (imagesThroughConnection)
        kit::KeepImageChoiceToThisProcess();
    // The environment is final from here on. While the bus connects and the
    // window's shape at the screen's pixel ratio is worked out, the fonts of
    // the window's first lines are loaded, and its pictures are ready in pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    auto outline = std::async(std::launch::async, [ratio] { return TForm8::OutlineOpacity(ratio); });
    const kit::SessionBusAhead bus;
    kit::LoadFontsAhead({kit::DefaultFont(), kit::Tahoma(11, true)});
    kit::UsePackedArtwork(PackedArtwork());
    app.setFont(kit::DefaultFont());

    kit::QtDialogs dialogs("Orvex Tessaro");
    app.setDialogs(&dialogs);

    // The tool pages are built when the user first opens one.
    TForm8 form8(dialogs, MakeToolPages, PageBuild::OnFirstUse);
    form8.setOutlineAhead(ratio, [&outline] { return outline.get(); });
    // The about window is made when the logo is first clicked.
    std::unique_ptr<Tfabout> fabout;
    form8.setAboutWindow([&fabout, &form8] {
        fabout = std::make_unique<Tfabout>();
        fabout->setMainWindow(&form8);
        return fabout.get();
    });
    // The icon's pictures are decoded and handed to the window system once the
    // window is on screen, not before.
    QObject::connect(
        &form8, &kit::KeyedWindow::firstFrameShown, &app, [] { QApplication::setWindowIcon(ProgramIcon()); },
        Qt::SingleShotConnection);
    form8.show();
    return app.exec();
}
