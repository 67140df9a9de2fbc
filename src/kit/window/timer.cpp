/*
 * Produces a periodic tick from a Linux timerfd watched by a socket notifier or, where that cannot
 * be created, from a precise QTimer. Whether fallback_ is set tells the two apart, and both are
 * started through arm().
 */
#include "kit/window/timer.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace kit {

Timer::Timer(QObject* parent) : QObject(parent)
{
#ifdef __linux__
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &Timer::onReady);
        return;
    }
#endif
    fallback_ = new QTimer(this);
    fallback_->setTimerType(Qt::PreciseTimer);
    connect(fallback_, &QTimer::timeout, this, &Timer::timeout);
}

Timer::~Timer()
{
#ifdef __linux__
    if (fd_ >= 0) {
        // The notifier goes first, so that it never watches a descriptor that is already closed.
        delete notifier_;
        ::close(fd_);
    }
#endif
}

void Timer::setInterval(int ms)
{
    // The period is at least 1 ms, because a zero time would disarm the kernel timer instead of
    // making it fast.
    interval_ = ms < 1 ? 1 : ms;
    if (active_)
        arm();
}

void Timer::start()
{
    active_ = true;
    arm();
}

void Timer::stop()
{
    active_ = false;
    if (fallback_) {
        fallback_->stop();
        return;
    }
#ifdef __linux__
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
#endif
}

void Timer::arm()
{
    if (fallback_) {
        fallback_->start(interval_);
        return;
    }
#ifdef __linux__
    // An expiry of the previous period that is still unread must not count as
    // a tick of the new one.
    std::uint64_t expiries;
    while (::read(fd_, &expiries, sizeof expiries) > 0) {
    }
    // The first wait equals the period; 1500 ms becomes 1 s and 500000000 ns.
    const timespec period{interval_ / 1000, static_cast<long>(interval_ % 1000) * 1000000L};
    const itimerspec spec{period, period};
    timerfd_settime(fd_, 0, &spec, nullptr);
#endif
}

void Timer::onReady()
{
#ifdef __linux__
    std::uint64_t expiries = 0;
    // One read takes the whole expiry count and resets it, so five missed periods still give a
    // single tick.
    if (::read(fd_, &expiries, sizeof expiries) != static_cast<ssize_t>(sizeof expiries))
        return;
#endif
    if (active_)
        emit timeout();
}

}  // namespace kit
