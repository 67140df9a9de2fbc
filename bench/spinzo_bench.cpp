// Spinzo's reels at "Extrémní" (a 1 ms period) in the real main window on an
// X server: what share of one core the program and the X server together take
// while the game turns on the shown sheet, and how often the reel timer ticks.
// The X server is a private Xvfb started here and stopped by its id.
//
// The reference, run in the same process against the same X server just
// before, is a bare window: a plain frameless 632 x 497 window, shown, with a
// 1 kHz timer (the kernel interval timer the program's own timer uses, the
// steadiest a Qt program can have) whose handler only counts. Its tick rate
// is the most the game can reach; its core share is what any window ticking at
// 1 kHz costs.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "app/tform8.h"
#include "kit/combobox.h"
#include "kit/flatbutton.h"
#include "kit/fonts.h"
#include "kit/label.h"
#include "kit/sheetcontrol.h"
#include "kit/text.h"
#include "kit/timer.h"
#include "scripted_dialogs.h"
#include "ui/spinzosheet.h"
#include "ui/utilspage.h"

namespace {

constexpr int kSlices = 8;
constexpr int kSliceMs = 500;

// A private X server; the display it picked is read from its -displayfd pipe.
struct XServer {
    pid_t pid = -1;
    std::string display;
    int pipe_ = -1;

    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes the number and a line end; the pipe stays open as
        // long as the server runs, since a closed one would fail its write.
        pipe_ = fds[0];
        std::string number;
        char c = 0;
        while (read(pipe_, &c, 1) == 1 && c != '\n')
            number += c;
        if (!number.empty())
            display = ":" + number;
    }
    ~XServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (pipe_ >= 0)
            close(pipe_);
    }
    // CPU seconds the server has used so far.
    double cpu() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // After the command's closing parenthesis come the state, then
        // numbers; user and system time are the 12th and 13th fields there.
        const std::size_t at = line.rfind(')');
        if (at == std::string::npos)
            return 0;
        std::istringstream fields(line.substr(at + 1));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 1; i <= 13 && fields >> field; ++i) {
            if (i == 12)
                utime = std::stoll(field);
            if (i == 13)
                stime = std::stoll(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
};

double ProcessCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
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
    double cpu = 0;  // program and X server
    double xCpu = 0;  // X server alone
    double rate() const { return wall > 0 ? static_cast<double>(ticks) / wall : 0; }
    double share() const { return wall > 0 ? cpu / wall : 0; }
};

// Adds one slice to a run: the event loop runs for the slice's time while
// `start` has set something ticking, and `ticks` counts what arrived.
template <typename Start, typename Stop>
void Measure(Run& run, const XServer& server, const long& ticks, Start start, Stop stop)
{
    const long ticksBefore = ticks;
    const double xBefore = server.cpu();
    const double cpuBefore = ProcessCpu() + xBefore;
    QElapsedTimer wall;
    wall.start();
    start();
    RunEventLoop(kSliceMs);
    stop();
    run.wall += static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    const double xAfter = server.cpu();
    run.cpu += ProcessCpu() + xAfter - cpuBefore;
    run.xCpu += xAfter - xBefore;
    run.ticks += ticks - ticksBefore;
}

}  // namespace

int main(int argc, char** argv)
{
    XServer server;
    if (server.display.empty()) {
        std::fprintf(stderr, "spinzo_bench: could not start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());

    // The bare window: a frameless window of the main window's size, shown,
    // with a 1 kHz timer that only counts.
    QWidget bareWindow(nullptr, Qt::Window | Qt::FramelessWindowHint);
    bareWindow.setFixedSize(632, 497);
    bareWindow.show();
    kit::Timer bareTimer;
    bareTimer.setInterval(1);
    long bareTicks = 0;
    QObject::connect(&bareTimer, &kit::Timer::timeout, [&bareTicks] { ++bareTicks; });

    // The game in the real main window, on the utilities page's Spinzo sheet,
    // opened as a user opens them.
    testing_support::ScriptedDialogs dialogs;  // answers nothing: no box is expected
    TForm8 form(dialogs);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitForWindowExposed(&bareWindow)) {
        std::fprintf(stderr, "spinzo_bench: the windows did not show\n");
        return 1;
    }
    form.SpeedButton1->click();  // the utilities page's launcher
    auto* utils = form.findChild<ui::UtilsPage*>();
    auto* game = form.findChild<ui::SpinzoSheet*>("SpinzoSheet");
    if (!utils || !game) {
        std::fprintf(stderr, "spinzo_bench: no game found\n");
        return 1;
    }
    utils->PageControl1->setCurrentIndex(1);
    if (!game->Label11->isVisible()) {
        std::fprintf(stderr, "spinzo_bench: the reels do not show\n");
        return 1;
    }
    game->ComboBox2->setText(kit::ToQt("Extr\xe9mn\xed"));
    long gameTicks = 0;
    QObject::connect(game->Timer1, &kit::Timer::timeout, [&gameTicks] { ++gameTicks; });
    RunEventLoop(300);  // first paint out of the way

    // Slices of the two taken in turn, so that both see the same load of the
    // machine.
    Run bare, reels;
    for (int slice = 0; slice < kSlices; ++slice) {
        Measure(bare, server, bareTicks, [&] { bareTimer.start(); }, [&] { bareTimer.stop(); });
        Measure(
            reels, server, gameTicks, [&] { game->SpeedButton11->click(); },
            [&] { game->SpeedButton13->click(); });
    }
    std::printf("bare_window_core_share_with_x: %.4f\n", bare.share());
    std::printf("extreme_core_share_with_x: %.4f\n", reels.share());
    std::printf("extreme_x_server_core_share: %.4f\n", reels.wall > 0 ? reels.xCpu / reels.wall : 0.0);
    std::printf("extreme_ticks_per_second: %.0f\n", reels.rate());
    std::printf("ticks_vs_bare_timer: %.3f\n", bare.rate() > 0 ? reels.rate() / bare.rate() : 0.0);
    return 0;
}
