#include <QApplication>
#include <QScreen>
#include <QThreadPool>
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
    // The image choice is taken back as soon as Qt has read it and the font
    // thread has ended, so that no process the program starts inherits it.
    kit::WaitForFontConfiguration();
    if (imagesThroughConnection)
        kit::KeepImageChoiceToThisProcess();
    // The environment is final from here on. The bus connects first:
    // connecting may start a process (the session's bus, when none is named),
    // and while that process is being made the program's other threads stall
    // on their memory, which costs them least this early. The window's shape
    // at the screen's pixel ratio is worked out on one of Qt's pooled
    // threads, where its fills stay on that thread rather than being shared
    // out to more. Meanwhile the fonts of the window's first lines are loaded,
    // and its pictures are ready in pixels.
    const kit::SessionBusAhead bus;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    auto made = std::make_shared<std::promise<kit::OpacityMap>>();
    std::future<kit::OpacityMap> outline = made->get_future();
    QThreadPool::globalInstance()->start([made, ratio] {
        try {
            made->set_value(TForm8::OutlineOpacity(ratio));
        } catch (...) {
            made->set_exception(std::current_exception());
        }
    });
    // One look on every desktop: the controls draw their classic shapes over it.
    QApplication::setStyle("Fusion");
    app.setApplicationName("Orvex Tessaro");
    kit::InstallAccessibility();
    // The about window closes by hiding; only the main window ends the program.
    app.setQuitOnLastWindowClosed(false);
    kit::RegisterFonts();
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
