// Spinzo's reels at "Extrémní" (a 1 ms period): how many ticks the timer
// delivers in a second, and what share of one core the tick handler takes,
// with the game on the shown sheet of the real utilities page, so that its
// labels really repaint. The reference is a bare timer of the same kind with
// an empty handler, run in the same process just before.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

#include "kit/combobox.h"
#include "kit/dialogs.h"
#include "kit/flatbutton.h"
#include "kit/fonts.h"
#include "kit/listbox.h"
#include "kit/sheetcontrol.h"
#include "kit/text.h"
#include "kit/timer.h"
#include "ui/spinzosheet.h"
#include "ui/utilspage.h"
#include "scripted_dialogs.h"

namespace {

constexpr int kRunMs = 3000;


double Seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Run {
    long ticks = 0;
    double wall = 0;
    double handlerCpu = 0;
    double processCpu = 0;
};

// A bare timer at 1 ms: what the timer service delivers here and now.
Run BareTimer()
{
    kit::Timer timer;
    timer.setInterval(1);
    Run run;
    QObject::connect(&timer, &kit::Timer::timeout, [&run] { ++run.ticks; });
    QElapsedTimer wall;
    wall.start();
    timer.start();
    RunEventLoop(kRunMs);
    timer.stop();
    run.wall = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    return run;
}

Run Reels()
{
    // The game on its own sheet of the real utilities page, the sheet showing.
    testing_support::ScriptedDialogs dialogs;  // answers nothing: no box is expected
    ui::UtilsPage page(nullptr, dialogs);
    page.resize(590, 303);
    page.PageControl1->setCurrentIndex(1);
    kit::ListBox history;
    ui::SpinzoSheet game(page.spinzoSheet(), dialogs, history);
    page.show();

    // The handler as the sheet runs it, timed on this thread's CPU clock.
    Run run;
    QObject::disconnect(game.Timer1, &kit::Timer::timeout, nullptr, nullptr);
    QObject::connect(game.Timer1, &kit::Timer::timeout, [&] {
        const double before = Seconds(CLOCK_THREAD_CPUTIME_ID);
        kit::Guard(dialogs, [&] { game.Timer1Timer(); });
        run.handlerCpu += Seconds(CLOCK_THREAD_CPUTIME_ID) - before;
        ++run.ticks;
    });

    game.ComboBox2->setText(kit::ToQt("Extr\xe9mn\xed"));
    RunEventLoop(50);  // first paint out of the way
    const double cpuBefore = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    game.SpeedButton11->click();
    RunEventLoop(kRunMs);
    game.SpeedButton13->click();
    run.wall = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    run.processCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());

    const Run bare = BareTimer();
    const Run reels = Reels();
    const double bareRate = static_cast<double>(bare.ticks) / bare.wall;
    const double rate = static_cast<double>(reels.ticks) / reels.wall;
    std::printf("ticks_per_second: %.0f\n", rate);
    std::printf("tick_handler_core_share: %.4f\n", reels.handlerCpu / reels.wall);
    std::printf("handler_us_per_tick: %.1f\n", reels.ticks ? reels.handlerCpu / reels.ticks * 1e6 : 0.0);
    std::printf("process_core_share: %.4f\n", reels.processCpu / reels.wall);
    std::printf("ticks_vs_bare_timer: %.3f\n", bareRate > 0 ? rate / bareRate : 0.0);
    return 0;
}
