#pragma once
// Orca itself, the screen reader, as the listener of a benchmark: the
// benchmark runs itself again under the tests' run-with-orca (a private X
// server with a window manager, the buses, a speech server that writes a file,
// and Orca with its debug log), with kOrcaRun as its argument. In that run
// this reads what run-with-orca says of Orca through the environment.
//
// As with the other listener (screen_reader.h), the turns without a screen
// reader switch the program's bridge off (ScreenReader::setBridgeActive):
// Orca goes on running, and hears nothing.
#include <sys/types.h>

#include <string>

class OrcaListener {
public:
    OrcaListener();

    // Empty when Orca is there, else why not.
    const std::string& error() const { return error_; }
    // CPU seconds Orca has used so far.
    double cpu() const;
    // Presses `key` (an xdotool key name) on the X server, runs the event
    // loop until Orca has spoken its answer to it, and returns the seconds
    // from the press to the moment Orca's log gives for the speech; negative
    // when no answer came within the limit.
    double answerSeconds(const std::string& key, const std::string& logName);

private:
    std::string error_;
    pid_t pid_ = -1;
    std::string log_;
};

inline constexpr const char* kOrcaRun = "--with-orca";
bool IsOrcaRun(int argc, char** argv);
// Runs this benchmark again under run-with-orca; its exit code, or 0 with a
// line on stderr when Orca is not installed (nothing to measure).
int RunWithOrca(const char* self);
