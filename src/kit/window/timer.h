#pragma once
#include <QObject>

class QSocketNotifier;
class QTimer;

namespace kit {

// A periodic timer on the user-interface thread, period in milliseconds.
// Ticks keep a steady cadence even at 1 ms: on Linux a kernel interval timer
// wakes the event loop through its descriptor, because Qt's own timers round
// each wait up to the next millisecond and so drift to about 1.1 ms a tick.
// Ticks that could not be delivered in time are dropped, not queued: one wake-up
// gives one tick. Ticks are delivered in nested event loops (modal boxes) too.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    // Setting the period of a running timer restarts the wait: the next tick
    // comes one new period later.
    void setInterval(int ms);
    int interval() const { return interval_; }

    void start();
    void stop();
    bool isActive() const { return active_; }

signals:
    void timeout();

private:
    void arm();
    void onReady();

    int interval_ = 1000;
    bool active_ = false;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;  // where no kernel interval timer is available
};

}  // namespace kit
