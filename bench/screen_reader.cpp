#include "screen_reader.h"

#include "private_xserver.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

constexpr int kLimitMs = 60000;

// A listener as a screen reader is one: subscribed to every object event, and
// doing no more with each than a reader that has nothing to say.
constexpr const char* kListener = R"(
import pyatspi
heard = 0
def hear(event):
    global heard
    heard += 1
pyatspi.Registry.registerEventListener(hear, "object:")
print("listening", flush=True)
pyatspi.Registry.start()
)";

// Starts `args` with its standard output on a pipe (returned through `out`)
// or on /dev/null; `hideDisplay` keeps the X server from it.
pid_t Spawn(const std::vector<std::string>& args, int* out, bool hideDisplay)
{
    int fds[2] = {-1, -1};
    if (out && pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(out ? fds[1] : null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (hideDisplay)
            unsetenv("DISPLAY");
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (out) {
        close(fds[1]);
        *out = fds[0];
    }
    return pid;
}

// One line from `fd`, waited for at most the limit; empty when none came.
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, kLimitMs) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

int Run(const std::string& command) { return std::system(command.c_str()); }

bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kLimitMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Whether `pid` has ended (a zombie has: only its parent's reaping is left).
bool Gone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t at = line.rfind(')');
    return at != std::string::npos && at + 2 < line.size() && line[at + 2] == 'Z';
}

// Asks each to end, gives them a moment together, then takes down the rest.
// Ours are reaped.
void Stop(const std::vector<pid_t>& pids)
{
    for (pid_t pid : pids)
        if (pid > 0)
            kill(pid, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    for (pid_t pid : pids) {
        while (pid > 0 && !Gone(pid) && waited.elapsed() < 5000)
            QThread::msleep(20);
        if (pid > 0 && !Gone(pid))
            kill(pid, SIGKILL);
    }
    // Each has ended or was killed: the wait is short, and reaps those that
    // are ours (the subreaper makes the orphaned daemons ours too).
    for (pid_t pid : pids)
        if (pid > 0)
            waitpid(pid, nullptr, 0);
}

// The processes below `pid`, children first.
void Descendants(pid_t pid, std::vector<pid_t>& out)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return;
    while (dirent* task = readdir(dir)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream children(tasks + "/" + task->d_name + "/children");
        pid_t child = 0;
        while (children >> child) {
            Descendants(child, out);
            out.push_back(child);
        }
    }
    closedir(dir);
}

}  // namespace

ScreenReader::ScreenReader()
{
    char folder[] = "/tmp/tessaro-screen-reader-XXXXXX";
    if (!mkdtemp(folder)) {
        error_ = "no temporary folder";
        return;
    }
    folder_ = folder;
    // The daemons that fork away from us (the session bus, the accessibility
    // bus once its launcher is gone) come back to us to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The accessibility bus's socket goes in the private folder too.
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);

    // The session bus forks into the background and tells its address and id.
    int out = -1;
    const pid_t starter = Spawn({"dbus-daemon", "--session", "--fork", "--address=unix:dir=" + folder_,
                                 "--print-address=1", "--print-pid=1"},
                                &out, false);
    const std::string address = ReadLine(out);
    const std::string pid = ReadLine(out);
    close(out);
    waitpid(starter, nullptr, 0);
    if (address.empty() || pid.empty()) {
        error_ = "dbus-daemon did not start";
        return;
    }
    sessionBus_ = static_cast<pid_t>(std::stol(pid));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");

    // Away from the X server, where it would publish the bus on the root
    // window and switch Qt's bridge on whatever the flag says.
    launcher_ = Spawn({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, nullptr, true);
    const std::string owned = "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                              "--method org.freedesktop.DBus.NameHasOwner org.a11y.Bus 2>/dev/null | grep -q true";
    if (!WaitFor([&] { return Run(owned) == 0; })) {
        error_ = "the accessibility bus did not come up";
        return;
    }
    if (!setEnabled(true)) {
        error_ = "could not switch the accessibility bus on";
        return;
    }
    listener_ = Spawn({"/usr/bin/python3", "-c", kListener}, &listenerOut_, false);
    if (ReadLine(listenerOut_) != "listening")
        error_ = "the listener did not start (python3-pyatspi?)";
}

ScreenReader::~ScreenReader()
{
    std::vector<pid_t> all{listener_};
    for (pid_t pid : {launcher_, sessionBus_}) {
        if (pid > 0)
            Descendants(pid, all);
        all.push_back(pid);
    }
    Stop(all);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    if (listenerOut_ >= 0)
        close(listenerOut_);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool ScreenReader::setEnabled(bool enabled)
{
    return Run(std::string("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus "
                           "--method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<") +
               (enabled ? "true" : "false") + ">' >/dev/null") == 0;
}

bool ScreenReader::waitForBridge()
{
    QElapsedTimer waited;
    waited.start();
    while (!QAccessible::isActive()) {
        if (waited.elapsed() > kLimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void ScreenReader::setBridgeActive(bool active)
{
    QAccessible::setActive(active);
    QCoreApplication::processEvents();
}

std::vector<pid_t> ScreenReader::daemons() const
{
    std::vector<pid_t> all;
    for (pid_t pid : {launcher_, sessionBus_}) {
        if (pid <= 0)
            continue;
        Descendants(pid, all);
        all.push_back(pid);
    }
    return all;
}

double ScreenReader::daemonsCpu() const
{
    double seconds = 0;
    for (pid_t pid : daemons())
        seconds += ProcessCpuSeconds(pid);
    return seconds;
}

double ScreenReader::listenerCpu() const { return listener_ > 0 ? ProcessCpuSeconds(listener_) : 0; }

int RunWithScreenReader(const char* self)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        execl(self, self, kScreenReaderRun, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

bool IsScreenReaderRun(int argc, char** argv) { return argc > 1 && std::string(argv[1]) == kScreenReaderRun; }
