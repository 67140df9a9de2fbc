#pragma once
// A screen reader's side of the desktop, for a benchmark: a private session
// bus, the accessibility bus started by its own launcher and switched on
// through org.a11y.Status.IsEnabled (as Orca leaves it), and a listener
// process subscribed to every object event, as a screen reader is. Each is
// stopped by its process id when this goes.
//
// A benchmark builds this before its QApplication, which then finds the bus
// through DBUS_SESSION_BUS_ADDRESS, set here for this process, and switches its
// bridge on because of the flag. Qt does not switch the bridge off again when
// the flag goes (Qt 6.4), so a benchmark takes turns with and without a
// screen reader by switching the bridge itself (setBridgeActive): switched off,
// Qt makes no accessibility events at all, as for a user with no screen reader.
#include <sys/types.h>

#include <string>
#include <vector>

class ScreenReader {
public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Empty when everything came up, else what did not.
    const std::string& error() const { return error_; }

    // Waits, running the event loop, until this process's accessibility
    // bridge is active; false when it did not come up within the limit.
    static bool waitForBridge();
    // Switches this process's bridge on or off.
    static void setBridgeActive(bool active);

    // CPU seconds used so far by the bus daemons (the session bus, the
    // launcher, the accessibility bus and its registry), and by the listener.
    double daemonsCpu() const;
    double listenerCpu() const;

private:
    // Sets org.a11y.Status.IsEnabled; true when the bus took it.
    bool setEnabled(bool enabled);
    std::vector<pid_t> daemons() const;

    std::string error_;
    pid_t sessionBus_ = -1;
    pid_t launcher_ = -1;
    pid_t listener_ = -1;
    int listenerOut_ = -1;
    std::string folder_;
};

// A benchmark's run with a screen reader goes in a process of its own, since
// Qt's bridge looks for the bus once, when the application starts: the
// benchmark runs itself again with this argument and gets its exit code.
inline constexpr const char* kScreenReaderRun = "--with-screen-reader";
int RunWithScreenReader(const char* self);
bool IsScreenReaderRun(int argc, char** argv);
