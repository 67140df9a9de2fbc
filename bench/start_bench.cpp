// Start-up of the program on an X server: the time from exec to its main
// window being mapped, seen as the X server's map notification, and its
// resident memory 3 s after exec.
//
// The reference is the companion program bare_window: a QApplication and one
// frameless 632 x 497 QWidget, shown, built by the same build with the same
// flags. Both start in turns on one private Xvfb (no window manager) in the
// same run; the median of several starts of each counts.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "private_xserver.h"

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

struct Start {
    double ms = 0;  // exec to the window mapped
    long rssKb = 0; // 3 s after exec
};

// Starts `program`, waits for a top-level window of 632 x 497 to be mapped,
// reads the memory at 3 s and stops the program by its id.
bool Measure(Display* x, const std::string& display, const char* program, Start& start)
{
    const Window root = DefaultRootWindow(x);
    XSync(x, False);
    while (XPending(x)) {  // notifications of an earlier start
        XEvent stale;
        XNextEvent(x, &stale);
    }
    const auto begin = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    bool mapped = false;
    const int fd = ConnectionNumber(x);
    while (!mapped && Clock::now() - begin < std::chrono::seconds(20)) {
        if (!XPending(x)) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval wait{0, 100000};
            select(fd + 1, &set, nullptr, nullptr, &wait);
            continue;
        }
        XEvent event;
        XNextEvent(x, &event);
        if (event.type != MapNotify || event.xmap.event != root)
            continue;
        const auto at = Clock::now();
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x, event.xmap.window, &attributes) && attributes.width == 632 &&
            attributes.height == 497) {
            start.ms = std::chrono::duration<double, std::milli>(at - begin).count();
            mapped = true;
        }
    }
    std::this_thread::sleep_until(begin + std::chrono::seconds(3));
    start.rssKb = ResidentKb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return mapped;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main()
{
    PrivateXServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    Display* x = XOpenDisplay(server.display().c_str());
    if (!x) {
        std::fprintf(stderr, "could not open %s\n", server.display().c_str());
        return 1;
    }
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);

    // The first start of each fills the caches (files, fonts) for the rest.
    constexpr int kRounds = 7;
    std::vector<double> ours, bare, ourRss, bareRss;
    bool fine = true;
    for (int round = 0; round <= kRounds; ++round) {
        Start a, b;
        if (round % 2) {
            fine &= Measure(x, server.display(), TESSARO_PROGRAM, a);
            fine &= Measure(x, server.display(), BARE_WINDOW_PROGRAM, b);
        } else {
            fine &= Measure(x, server.display(), BARE_WINDOW_PROGRAM, b);
            fine &= Measure(x, server.display(), TESSARO_PROGRAM, a);
        }
        if (round == 0)
            continue;
        ours.push_back(a.ms);
        bare.push_back(b.ms);
        ourRss.push_back(double(a.rssKb));
        bareRss.push_back(double(b.rssKb));
    }
    XCloseDisplay(x);
    if (!fine)
        std::fprintf(stderr, "a window was not seen mapped\n");
    std::fprintf(stderr, "(start %.1f ms, bare window %.1f ms; RSS %.1f MB, bare window %.1f MB)\n", Median(ours),
                 Median(bare), Median(ourRss) / 1024, Median(bareRss) / 1024);
    std::printf("ratio_start_vs_bare_window: %.3f\n", Median(ours) / Median(bare));
    std::printf("ratio_rss_vs_bare_window: %.3f\n", Median(ourRss) / Median(bareRss));
    return fine ? 0 : 1;
}
