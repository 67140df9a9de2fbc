// Spinzo's reels at "Extrémní" (a 1 ms period) in the real main window on an
// X server: what share of one core the program and the X server together take
// while the game turns on the shown sheet, and how often the reel timer ticks.
// The X server is a private Xvfb started here and stopped by its id.
//
// The reference, run in the same process against the same X server just
// before, is a bare window: a plain frameless 632 x 497 window, shown, with a
// 1 kHz timer whose handler only counts. That timer is a plain kernel
// interval timer (timerfd) watched by the event loop, written here and sharing
// no code with the program's own timer, so a fault in that one moves only the
// game's figures. Its tick rate is the most the game can reach; its core share
// is what any window ticking at 1 kHz costs.
//
// A second reference, in the same slices: the same bare window and timer, and
// besides, a plain paint event that fills the places of the three reels anew at
// the screen's rate. That is the least a window showing the turning reels can
// draw, so its share is the floor of the game's on this X server and machine.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/tform8.h"
#include "kit/controls/combobox.h"
#include "kit/controls/flatbutton.h"
#include "kit/text/fonts.h"
#include "kit/window/keyedwindow.h"
#include "kit/controls/label.h"
#include "kit/controls/sheetcontrol.h"
#include "kit/text/text.h"
#include "kit/window/timer.h"
#include "private_xserver.h"
#include "scripted_dialogs.h"
#include "orca_listener.h"
#include "screen_reader.h"
#include "spinzo_screen_reader.h"
#include "ui/spinzosheet.h"
#include "ui/utilspage.h"

namespace {

// A bare window that fills the areas it is asked to repaint with one of two
// plain colours, the other one at each frame.
class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
    void frame(const std::vector<QRect>& areas)
    {
        ++frames_;
        for (const QRect& area : areas)
            update(area);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        for (const QRect& r : event->region())
            p.fillRect(r, frames_ % 2 ? Qt::white : Qt::gray);
    }

private:
    long frames_ = 0;
};

// A 1 ms kernel interval timer read by the event loop; each wake-up of the
// loop that finds it expired is one tick, however many periods passed.
class BareTicker {
public:
    BareTicker() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (fd_ < 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            std::uint64_t expiries = 0;
            if (::read(fd_, &expiries, sizeof expiries) == static_cast<ssize_t>(sizeof expiries) && running_)
                ++ticks;
        });
    }
    ~BareTicker()
    {
        notifier_.reset();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool valid() const { return fd_ >= 0; }
    void start() { set(true); }
    void stop() { set(false); }
    long ticks = 0;

private:
    void set(bool on)
    {
        running_ = on;
        const timespec period{0, on ? 1000000L : 0L};
        const itimerspec spec{period, period};
        timerfd_settime(fd_, 0, &spec, nullptr);
        std::uint64_t stale;
        while (::read(fd_, &stale, sizeof stale) > 0) {
        }
    }

    int fd_;
    bool running_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

constexpr int kSlices = 8;
constexpr int kSliceMs = 500;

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
void Measure(Run& run, const PrivateXServer& server, const long& ticks, Start start, Stop stop)
{
    const long ticksBefore = ticks;
    const double xBefore = server.cpu();
    const double cpuBefore = OwnCpuSeconds() + xBefore;
    QElapsedTimer wall;
    wall.start();
    start();
    RunEventLoop(kSliceMs);
    stop();
    run.wall += static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    const double xAfter = server.cpu();
    run.cpu += OwnCpuSeconds() + xAfter - cpuBefore;
    run.xCpu += xAfter - xBefore;
    run.ticks += ticks - ticksBefore;
}

}  // namespace

int main(int argc, char** argv)
{
    if (IsScreenReaderRun(argc, argv))
        return ReelsWithScreenReader(argc, argv);
    if (IsOrcaRun(argc, argv))
        return ReelsWithOrca(argc, argv);
    PrivateXServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "spinzo_bench: could not start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    kit::PreferImagesThroughConnection();  // as the program does
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());

    // The bare window: a frameless window of the main window's size, shown,
    // with a 1 kHz timer that only counts.
    BareWindow bareWindow;
    bareWindow.setFixedSize(632, 497);
    bareWindow.show();
    BareTicker bareTimer;
    if (!bareTimer.valid()) {
        std::fprintf(stderr, "spinzo_bench: no kernel interval timer\n");
        return 1;
    }
    const long& bareTicks = bareTimer.ticks;

    // The game in the real main window, on the utilities page's Spinzo sheet,
    // opened as a user opens them.
    testing_support::ScriptedDialogs dialogs;  // answers nothing: no box is expected
    TForm8 form(dialogs);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitForWindowExposed(&bareWindow)) {
        std::fprintf(stderr, "spinzo_bench: the windows did not show\n");
        return 1;
    }
    ui::SpinzoSheet* game = OpenGameAtFastestSpeed(form);
    if (!game)
        return 1;
    long gameTicks = 0;
    QObject::connect(game->Timer1, &kit::Timer::timeout, [&gameTicks] { ++gameTicks; });
    RunEventLoop(300);  // first paint out of the way

    // The reels' places in the window, repainted at the screen's rate (a
    // whole millisecond longer than its period, never faster than the game).
    std::vector<QRect> reelAreas;
    for (const kit::Label* reel : {game->Label11, game->Label12, game->Label13})
        reelAreas.emplace_back(reel->mapTo(&form, QPoint()), reel->size());
    const qreal hz = form.screen() ? form.screen()->refreshRate() : 60.0;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(static_cast<int>(1000.0 / hz) + 1);
    QObject::connect(&frames, &QTimer::timeout, [&] { bareWindow.frame(reelAreas); });

    // Slices of the three taken in turn, so that all see the same load of the
    // machine.
    Run bare, painting, reels;
    for (int slice = 0; slice < kSlices; ++slice) {
        Measure(bare, server, bareTicks, [&] { bareTimer.start(); }, [&] { bareTimer.stop(); });
        Measure(
            painting, server, bareTicks,
            [&] {
                bareTimer.start();
                frames.start();
            },
            [&] {
                frames.stop();
                bareTimer.stop();
            });
        Measure(
            reels, server, gameTicks, [&] { game->SpeedButton11->click(); },
            [&] { game->SpeedButton13->click(); });
    }
    std::printf("bare_window_core_share_with_x: %.4f\n", bare.share());
    std::printf("bare_window_painting_reel_areas_core_share_with_x: %.4f\n", painting.share());
    std::printf("extreme_core_share_with_x: %.4f\n", reels.share());
    std::printf("ratio_extreme_vs_bare_window_painting_reel_areas: %.3f\n",
                painting.share() > 0 ? reels.share() / painting.share() : 0.0);
    std::printf("extreme_x_server_core_share: %.4f\n", reels.wall > 0 ? reels.xCpu / reels.wall : 0.0);
    std::printf("extreme_ticks_per_second: %.0f\n", reels.rate());
    std::printf("ticks_vs_bare_timer: %.3f\n", bare.rate() > 0 ? reels.rate() / bare.rate() : 0.0);
    // Its own checks: both timers ticked, and the game turned its reels.
    if (bare.ticks == 0 || painting.ticks == 0 || reels.ticks == 0) {
        std::fprintf(stderr, "spinzo_bench: a timer never ticked\n");
        return 1;
    }
    if (const int failed = RunWithScreenReader(argv[0]))
        return failed;
    return RunWithOrca(argv[0]);
}
