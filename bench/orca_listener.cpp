/*
 * Connects a benchmark to a running Orca in two stages. RunWithOrca starts the program again
 * through a wrapper and waits for it; in that second process the constructor takes Orca's process
 * id and log path from the environment. From then on the id serves for reading CPU time, and the
 * log for timing a spoken answer to a key press. Check error() first, since without both variables
 * the id stays -1 and the path empty.
 */
#include "orca_listener.h"

#include "private_xserver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

constexpr int kLimitMs = 30000;

// Seconds since local midnight now, as Orca's log stamps its lines.
double SecondsOfDay()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) * 1e-9;
}

// "HH:MM:SS.ffffff" at the start of a line, in seconds; negative when not one.
double Stamp(const std::string& line)
{
    int h = 0, m = 0;
    double s = 0;
    // "01:02:03.500000" has exactly 15 characters and gives 3600 + 120 + 3.5 = 3723.5.
    if (line.size() < 15 || std::sscanf(line.c_str(), "%2d:%2d:%lf", &h, &m, &s) != 3)
        return -1;
    return h * 3600.0 + m * 60.0 + s;
}

std::streamoff FileSize(const std::string& path)
{
    // Opened at its end, so the read position is the size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<std::streamoff>(file.tellg()) : 0;
}

}  // namespace

OrcaListener::OrcaListener()
{
    const char* pid = std::getenv("ORCA_PID");
    const char* log = std::getenv("ORCA_LOG");
    if (!pid || !log) {
        error_ = "not run under run-with-orca";
        return;
    }
    pid_ = static_cast<pid_t>(std::atol(pid));
    log_ = log;
}

double OrcaListener::cpu() const { return pid_ > 0 ? ProcessCpuSeconds(pid_) : 0; }

double OrcaListener::answerSeconds(const std::string& key, const std::string& logName)
{
    // Taken before the key is sent, so that an earlier block for the same key is not matched.
    const std::streamoff from = FileSize(log_);
    const double pressed = SecondsOfDay();
    if (std::system(("xdotool key " + key).c_str()) != 0)
        return -1;
    // Orca's block for the command, and the first speech in it.
    const std::string opening = "vvvvv CONSUME ATSPI_KEY_PRESSED_EVENT: '" + logName + "'";
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kLimitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Each pass rereads from the same offset, so a block still being written is found whole
        // later. A speech line that ends at end of file lacks its newline and waits for another
        // pass.
        std::ifstream file(log_, std::ios::binary);
        file.seekg(from);
        std::string line;
        bool inBlock = false;
        while (std::getline(file, line)) {
            if (line.rfind(opening, 0) == 0)
                inBlock = true;
            else if (inBlock && line.find(" - SPEECH OUTPUT: ") != std::string::npos && !file.eof())
                return Stamp(line) - pressed;
        }
        QThread::msleep(2);
    }
    return -1;
}

bool IsOrcaRun(int argc, char** argv) { return argc > 1 && std::string(argv[1]) == kOrcaRun; }

int RunWithOrca(const char* self)
{
    if (access("/usr/bin/orca", X_OK) != 0) {
        std::fprintf(stderr, "(Orca is not installed: no figures with Orca)\n");
        return 0;
    }
    // Buffered figures must go out before the child writes its own to the same streams.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        execl(TESSARO_RUN_WITH_ORCA, TESSARO_RUN_WITH_ORCA, "--window-manager", "openbox", self, kOrcaRun,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
