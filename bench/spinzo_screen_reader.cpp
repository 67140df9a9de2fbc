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
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/tform8.h"
#include "kit/controls/accessible.h"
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
#include "orca_listener.h"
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
    kit::InstallAccessibility();  // the program's own interfaces, as it has them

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

// The same turns with Orca itself listening (see orca_listener.h): the
// program's own share with the bridge on and off, each turn counted until
// Orca has caught up, and Orca's own, both over the turns and in a steady run
// of the reels heard from its start. Then
// Orca's answer to a command key (KP_Enter, "where am I": the time from the
// press to its speech, its echo of the key not counted) with the bridge on,
// reels turning against reels stopped, taken in turn; the median of each counts.
int ReelsWithOrca(int argc, char** argv)
{
    OrcaListener orca;
    if (!orca.error().empty()) {
        std::fprintf(stderr, "spinzo_bench: %s\n", orca.error().c_str());
        return 1;
    }
    kit::PreferImagesThroughConnection();  // as the program does
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());
    kit::InstallAccessibility();  // the program's own interfaces, as it has them

    testing_support::ScriptedDialogs dialogs;  // answers nothing: no box is expected
    TForm8 form(dialogs);
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitForWindowActive(&form) ||
        !ScreenReader::waitForBridge()) {
        std::fprintf(stderr, "spinzo_bench: the window or the accessibility bridge did not come up\n");
        return 1;
    }
    ui::SpinzoSheet* game = OpenGameAtFastestSpeed(form);
    if (!game)
        return 1;
    long ticks = 0;
    QObject::connect(game->Timer1, &kit::Timer::timeout, [&ticks] { ++ticks; });
    QTest::qWait(300);  // first paint out of the way

    // Until Orca has used no CPU for a while: it has caught up with all it heard.
    auto settle = [&orca] {
        QElapsedTimer waited;
        waited.start();
        double last = -1;
        while (waited.elapsed() < 60000) {
            const double now = orca.cpu();
            if (now == last)
                return;
            last = now;
            QTest::qWait(300);
        }
    };
    // A turn's cost runs on after it: Orca asks the program about what it
    // heard for as long as it takes to catch up. So the processor time of a
    // turn is counted until Orca is quiet again, against the turn's own time.
    auto measure = [&](Share& run, bool listening) {
        ScreenReader::setBridgeActive(listening);
        settle();
        const double before = OwnCpuSeconds();
        const double orcaBefore = orca.cpu();
        const long ticksBefore = ticks;
        QElapsedTimer wall;
        wall.start();
        game->SpeedButton11->click();
        QEventLoop loop;
        QTimer::singleShot(kSliceMs, &loop, &QEventLoop::quit);
        loop.exec();
        game->SpeedButton13->click();
        run.wall += static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        settle();
        run.cpu += OwnCpuSeconds() - before;
        run.listener += orca.cpu() - orcaBefore;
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
    std::printf("reels_program_core_share_with_orca: %.4f\n", with.share());
    std::printf("reels_program_core_share_without_orca: %.4f\n", without.share());
    std::printf("reels_program_core_share_with_orca_vs_without: %.3f\n",
                without.share() > 0 ? with.share() / without.share() : 0.0);

    // Orca's own share in a steady run of the reels, heard from the start:
    // the first second is let go by, the next three count.
    ScreenReader::setBridgeActive(true);
    settle();
    game->SpeedButton11->click();
    QTest::qWait(1000);
    const double orcaSteadyBefore = orca.cpu();
    QElapsedTimer steady;
    steady.start();
    QTest::qWait(3000);
    const double orcaSteady = (orca.cpu() - orcaSteadyBefore) / (static_cast<double>(steady.nsecsElapsed()) * 1e-9);
    game->SpeedButton13->click();
    settle();

    constexpr int kAnswers = 5;
    std::vector<double> answers[2];  // stopped, turning
    if (orca.answerSeconds("KP_Enter", "Return") < 0) {  // the first of all out of the way
        std::fprintf(stderr, "spinzo_bench: Orca did not answer KP_Enter\n");
        return 1;
    }
    for (int round = 0; round < 2 * kAnswers; ++round) {
        const bool turning = round % 2 == (round / 2) % 2;
        settle();
        if (turning) {
            game->SpeedButton11->click();
            QTest::qWait(1000);
        }
        const double answer = orca.answerSeconds("KP_Enter", "Return");
        if (turning)
            game->SpeedButton13->click();
        if (answer < 0) {
            std::fprintf(stderr, "spinzo_bench: Orca did not answer KP_Enter\n");
            return 1;
        }
        answers[turning].push_back(answer);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double stopped = median(answers[0]);
    const double turning = median(answers[1]);

    std::printf("reels_orca_core_share: %.4f\n", orcaSteady);
    std::printf("reels_ticks_per_second_with_orca: %.0f\n", with.rate());
    std::printf("reels_orca_core_share_until_quiet: %.4f\n", with.wall > 0 ? with.listener / with.wall : 0.0);
    std::printf("orca_answer_ms_reels_stopped: %.1f\n", stopped * 1000);
    std::printf("orca_answer_ms_reels_turning: %.1f\n", turning * 1000);
    std::printf("orca_answer_reels_turning_vs_stopped: %.3f\n", stopped > 0 ? turning / stopped : 0.0);
    return 0;
}
