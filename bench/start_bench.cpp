// Start-up of the program on an X server: the time from exec to its main
// window's first frame being on the screen, and its resident memory 3 s after
// exec; besides, on the side, the processor time each start has used by then,
// all its threads together, which a machine busy with other work inflates less.
//
// The first frame is on the screen when the window, read back from the X
// server, shows the pixels it shows once start-up is long over: a first start
// of each program (not counted) waits 2.5 s and keeps that picture of its
// window. Later starts read the window back from its map notification on, the
// bottom rows (the last a frame sends) first and then the whole window, until
// every pixel is that picture's.
//
// The reference is the companion program bare_window: a QApplication and one
// frameless 632 x 497 QWidget, shown, built by the same build with the same
// flags. Both start in turns on one private Xvfb (no window manager) in the
// same run; the median of several starts of each counts.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/resource.h>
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
    double ms = 0;  // exec to the first frame on the screen
    long rssKb = 0; // 3 s after exec
    double cpuMs = 0; // processor time until it was stopped at 3 s
};

// The picture of a program's window once start-up is over.
struct Picture {
    int width = 0, height = 0;
    std::vector<char> pixels;  // the server's rows of the window
};

// The window's area [top, bottom) read back from the server, or an empty
// result when the window has gone.
std::vector<char> ReadBack(Display* x, Window window, int width, int top, int bottom)
{
    XImage* image = XGetImage(x, window, 0, top, unsigned(width), unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<char> rows(image->data, image->data + std::ptrdiff_t(image->bytes_per_line) * (bottom - top));
    XDestroyImage(image);
    return rows;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // a window gone while it is read

// Starts `program` and waits for a top-level window of 632 x 497 to be mapped.
// With no `picture` yet, keeps the window's picture at 2.5 s; otherwise reads
// the window back until it shows that picture. Reads the memory at 3 s and
// stops the program by its id.
bool Measure(Display* x, const std::string& display, const char* program, Picture& picture, Start& start)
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
    constexpr int kWidth = 632, kHeight = 497, kBand = 24;
    Window window = 0;
    const int fd = ConnectionNumber(x);
    while (!window && Clock::now() - begin < std::chrono::seconds(20)) {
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
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x, event.xmap.window, &attributes) && attributes.width == kWidth &&
            attributes.height == kHeight)
            window = event.xmap.window;
    }
    bool shown = false;
    if (window && picture.pixels.empty()) {
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(2500));
        picture = {kWidth, kHeight, ReadBack(x, window, kWidth, 0, kHeight)};
        shown = !picture.pixels.empty();
    } else if (window) {
        while (!shown && Clock::now() - begin < std::chrono::seconds(20)) {
            const std::vector<char> band = ReadBack(x, window, kWidth, kHeight - kBand, kHeight);
            if (band.empty())
                break;
            if (std::equal(band.begin(), band.end(), picture.pixels.end() - std::ptrdiff_t(band.size()))) {
                const auto at = Clock::now();
                if (ReadBack(x, window, kWidth, 0, kHeight) == picture.pixels) {
                    start.ms = std::chrono::duration<double, std::milli>(at - begin).count();
                    shown = true;
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    std::this_thread::sleep_until(begin + std::chrono::seconds(3));
    start.rssKb = ResidentKb(pid);
    kill(pid, SIGTERM);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    start.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return shown;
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
    XSetErrorHandler(IgnoreErrors);

    // The first start of each fills the caches (files, fonts) for the rest and
    // keeps the picture its window settles on.
    constexpr int kRounds = 7;
    Picture ourPicture, barePicture;
    std::vector<double> ours, bare, ourRss, bareRss, ourCpu, bareCpu;
    bool fine = true;
    for (int round = 0; round <= kRounds; ++round) {
        Start a, b;
        if (round % 2) {
            fine &= Measure(x, server.display(), TESSARO_PROGRAM, ourPicture, a);
            fine &= Measure(x, server.display(), BARE_WINDOW_PROGRAM, barePicture, b);
        } else {
            fine &= Measure(x, server.display(), BARE_WINDOW_PROGRAM, barePicture, b);
            fine &= Measure(x, server.display(), TESSARO_PROGRAM, ourPicture, a);
        }
        if (round == 0)
            continue;
        ours.push_back(a.ms);
        bare.push_back(b.ms);
        ourRss.push_back(double(a.rssKb));
        bareRss.push_back(double(b.rssKb));
        ourCpu.push_back(a.cpuMs);
        bareCpu.push_back(b.cpuMs);
    }
    XCloseDisplay(x);
    if (!fine)
        std::fprintf(stderr, "a window's first frame was not seen\n");
    std::fprintf(stderr,
                 "(start %.1f ms, bare window %.1f ms; RSS %.1f MB, bare window %.1f MB; processor time %.1f ms, "
                 "bare window %.1f ms)\n",
                 Median(ours), Median(bare), Median(ourRss) / 1024, Median(bareRss) / 1024, Median(ourCpu),
                 Median(bareCpu));
    std::printf("ratio_start_vs_bare_window: %.3f\n", Median(ours) / Median(bare));
    std::printf("ratio_rss_vs_bare_window: %.3f\n", Median(ourRss) / Median(bareRss));
    return fine ? 0 : 1;
}
