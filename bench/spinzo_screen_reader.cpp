// The reels at "Extrémní" in the real main window with a screen reader
// listening, against the same reels with none, in one process and one X
// server: slices taken in turn with the accessibility bus switched on (Qt's
// bridge active, a listener subscribed to every object event) and off. The
// share counted is that of the program, the X server and the bus daemons; the
// listener's own is shown apart.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "app/tform8.h"
#include "kit/controls/combobox.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/label.h"
#include "kit/controls/sheetcontrol.h"
#include "kit/text/fonts.h"
#include "kit/text/text.h"
#include "kit/window/keyedwindow.h"
#include "kit/window/timer.h"
#include "private_xserver.h"
#include "scripted_dialogs.h"
#include "screen_reader.h"
#include "spinzo_screen_reader.h"
#include "ui/spinzosheet.h"
#include "ui/utilspage.h"

namespace {

constexpr int kSlices = 6;
constexpr int kSliceMs = 500;

struct Share {
    double wall = 0;
    double cpu = 0;       // program, X server and bus daemons
    double listener = 0;  // the screen reader's listener
    long ticks = 0;
    double share() const { return wall > 0 ? cpu / wall : 0; }
    double rate() const { return wall > 0 ? static_cast<double>(ticks) / wall : 0; }
};

}  // namespace

ui::SpinzoSheet* OpenGameAtFastestSpeed(TForm8& form)
{
    form.SpeedButton1->click();  // the utilities page's launcher
    auto* utils = form.findChild<ui::UtilsPage*>();
    auto* game = form.findChild<ui::SpinzoSheet*>("SpinzoSheet");
    if (!utils || !game) {
        std::fprintf(stderr, "spinzo_bench: no game found\n");
        return nullptr;
    }
    utils->PageControl1->setCurrentIndex(1);
    if (!game->Label11->isVisible()) {
        std::fprintf(stderr, "spinzo_bench: the reels do not show\n");
        return nullptr;
    }
    game->ComboBox2->setText(kit::ToQt("Extr\xe9mn\xed"));
    return game;
}

int ReelsWithScreenReader(int argc, char** argv)
{
    PrivateXServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "spinzo_bench: could not start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ScreenReader reader;
    if (!reader.error().empty()) {
        std::fprintf(stderr, "spinzo_bench: %s\n", reader.error().c_str());
        return 1;
    }
    kit::PreferImagesThroughConnection();  // as the program does
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());

    testing_support::ScriptedDialogs dialogs;  // answers nothing: no box is expected
    TForm8 form(dialogs);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || !ScreenReader::waitForBridge()) {
        std::fprintf(stderr, "spinzo_bench: the window or the accessibility bridge did not come up\n");
        return 1;
    }
    ui::SpinzoSheet* game = OpenGameAtFastestSpeed(form);
    if (!game)
        return 1;
    long ticks = 0;
    QObject::connect(game->Timer1, &kit::Timer::timeout, [&ticks] { ++ticks; });
    QTest::qWait(300);  // first paint out of the way

    auto measure = [&](Share& run, bool listening) {
        ScreenReader::setBridgeActive(listening);
        const double before = OwnCpuSeconds() + server.cpu() + reader.daemonsCpu();
        const double listenerBefore = reader.listenerCpu();
        const long ticksBefore = ticks;
        QElapsedTimer wall;
        wall.start();
        game->SpeedButton11->click();
        QEventLoop loop;
        QTimer::singleShot(kSliceMs, &loop, &QEventLoop::quit);
        loop.exec();
        game->SpeedButton13->click();
        run.wall += static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        run.cpu += OwnCpuSeconds() + server.cpu() + reader.daemonsCpu() - before;
        run.listener += reader.listenerCpu() - listenerBefore;
        run.ticks += ticks - ticksBefore;
    };
    Share with, without;
    for (int slice = 0; slice < kSlices; ++slice) {
        const bool withFirst = slice % 2 == 0;
        measure(withFirst ? with : without, withFirst);
        measure(withFirst ? without : with, !withFirst);
    }
    if (with.ticks == 0 || without.ticks == 0) {
        std::fprintf(stderr, "spinzo_bench: the reels did not turn\n");
        return 1;
    }
    std::printf("reels_core_share_with_screen_reader: %.4f\n", with.share());
    std::printf("reels_core_share_without_screen_reader: %.4f\n", without.share());
    std::printf("reels_core_share_with_screen_reader_vs_without: %.3f\n",
                without.share() > 0 ? with.share() / without.share() : 0.0);
    std::printf("reels_ticks_per_second_with_screen_reader: %.0f\n", with.rate());
    std::printf("reels_ticks_per_second_without_screen_reader: %.0f\n", without.rate());
    std::printf("reels_screen_reader_listener_core_share: %.4f\n", with.wall > 0 ? with.listener / with.wall : 0.0);
    return 0;
}
