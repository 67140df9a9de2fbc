#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "kit/window/timer.h"

namespace {

// Lets a plain Qt timer of the given period, started now, tick `times` times:
// long enough for a timer of that period or a shorter one to have ticked too.
void LetTick(int periodMs, int times)
{
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    reference.setInterval(periodMs);
    QSignalSpy ticked(&reference, &QTimer::timeout);
    reference.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked.count() >= times; }, 5000));
}

TEST(Timer, TicksOnlyWhileRunning)
{
    kit::Timer timer;
    timer.setInterval(1);
    QSignalSpy ticks(&timer, &kit::Timer::timeout);
    LetTick(1, 10);
    EXPECT_EQ(ticks.count(), 0);  // created stopped

    timer.start();
    EXPECT_TRUE(timer.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, 2000);

    timer.stop();
    EXPECT_FALSE(timer.isActive());
    const auto atStop = ticks.count();
    LetTick(1, 10);
    EXPECT_EQ(ticks.count(), atStop);
}

TEST(Timer, NewPeriodRestartsTheWait)
{
    kit::Timer timer;
    timer.setInterval(5000);
    QSignalSpy ticks(&timer, &kit::Timer::timeout);
    timer.start();
    timer.setInterval(1);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 2000);

    // And a longer one pushes the next tick a whole new period away.
    timer.setInterval(5000);
    const auto before = ticks.count();
    LetTick(1, 20);
    EXPECT_EQ(ticks.count(), before);
    EXPECT_EQ(timer.interval(), 5000);
}

TEST(Timer, TicksReachANestedEventLoop)
{
    // A modal box runs its own loop; the reels must keep turning under it.
    kit::Timer timer;
    timer.setInterval(1);
    QSignalSpy ticks(&timer, &kit::Timer::timeout);
    timer.start();
    QEventLoop nested;
    int underInner = 0;
    QTimer::singleShot(0, [&] {
        // Left after three ticks have reached it, or after a generous limit.
        QEventLoop inner;
        const auto before = ticks.count();
        QObject::connect(&timer, &kit::Timer::timeout, &inner, [&] {
            underInner = int(ticks.count() - before);
            if (underInner >= 3)
                inner.quit();
        });
        QTimer::singleShot(10000, &inner, &QEventLoop::quit);
        inner.exec();
        nested.quit();
    });
    nested.exec();
    EXPECT_GE(underInner, 3);
}

}  // namespace
