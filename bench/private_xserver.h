#pragma once
// A private Xvfb for a benchmark, stopped by its id when this goes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

// CPU seconds a process has used so far, user and system time together, from
// /proc (0 once it is gone).
inline double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // After the command's closing parenthesis come the state, then numbers;
    // user and system time are the 12th and 13th fields there.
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

// CPU seconds this process has used so far, all its threads together.
inline double OwnCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class PrivateXServer {
public:
    // Xvfb picks a free display itself and tells its number through a pipe;
    // display() is empty when no server came up within 20 s.
    PrivateXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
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
        pollfd ready{pipe_, POLLIN, 0};
        while (poll(&ready, 1, 20000) > 0 && read(pipe_, &c, 1) == 1 && c != '\n')
            number += c;
        if (!number.empty())
            display_ = ":" + number;
    }
    ~PrivateXServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (pipe_ >= 0)
            close(pipe_);
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return display_; }

    // CPU seconds the server has used so far.
    double cpu() const { return ProcessCpuSeconds(pid_); }

private:
    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string display_;
};
