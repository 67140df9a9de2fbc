/*
 * Checks the centring of a window on its desktop, a window shape that leaves out pixels of a key
 * colour, the use of an outline computed in advance, and the merging of rapid updates into few
 * paints. The windows are really shown, with small child widgets whose colour or paint count the
 * tests control. Shape changes and repaints arrive through the event loop and are waited for,
 * whereas an outline made ahead must already be in force when show() returns.
 */
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "kit/window/keyedwindow.h"
#include "kit/window/shape.h"

namespace {

TEST(CenterOnDesktop, DropsFractionsAndNeverGoesNegative)
{
    struct Case {
        QSize window, desktop;
        QPoint expected;
    };
    // Half the spare space, rounded down: (768 - 497) / 2 = 135.5 gives 135. Where the window is
    // larger than the desktop, as 632 against 600, that axis becomes 0 while the other is still
    // centred.
    const Case cases[] = {
        {{632, 497}, {1024, 768}, {196, 135}},
        {{522, 522}, {1024, 768}, {251, 123}},
        {{632, 497}, {1025, 769}, {196, 136}},
        {{632, 497}, {3840, 1080}, {1604, 291}},  // two monitors side by side
        {{632, 497}, {600, 800}, {0, 151}},
        {{632, 497}, {640, 480}, {4, 0}},
        {{632, 497}, {631, 496}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::CenterOnDesktop(c.window, c.desktop), c.expected) << c.desktop.width() << "x"
                                                                         << c.desktop.height();
}

class Patch : public QWidget {
public:
    using QWidget::QWidget;
    void setColor(const QColor& c)
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, c);
        setPalette(pal);
        // A child widget does not fill its background from the palette by default, so without this
        // the colour would never reach the window's pixels.
        setAutoFillBackground(true);
        update();
    }
};

TEST(KeyedWindow, KeyColouredPixelsAreOutsideTheShapeAlsoWhenPaintedLater)
{
    const QColor teal(0, 128, 128);
    kit::KeyedWindow window(QSize(100, 80), teal);
    auto* body = new Patch(&window);
    body->setGeometry(10, 10, 80, 60);
    body->setColor(Qt::black);
    auto* patch = new Patch(body);
    // Relative to body, so in window coordinates the patch covers 30 to 39 both ways. Point (35,
    // 35) lies inside it and (29, 29) is the body pixel just off its corner.
    patch->setGeometry(20, 20, 10, 10);
    patch->setColor(Qt::red);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QRegion shape = window.visibleRegion();
    EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "background in the key colour";
    EXPECT_FALSE(shape.contains(QPoint(95, 75)));
    EXPECT_TRUE(shape.contains(QPoint(10, 10)));
    EXPECT_TRUE(shape.contains(QPoint(35, 35)));
    // The native window's mask has to agree with the region the widget reports.
    EXPECT_EQ(window.windowHandle()->mask(), shape);

    // A control that starts painting in the key colour becomes see-through...
    patch->setColor(teal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.visibleRegion().contains(QPoint(35, 35)); }));
    EXPECT_TRUE(window.visibleRegion().contains(QPoint(29, 29)));
    // ...and shows again when it stops.
    patch->setColor(Qt::blue);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.visibleRegion().contains(QPoint(35, 35)); }));
}

TEST(KeyedWindow, AnOutlineMadeAheadIsWhatTheOutlineRendersAndIsTakenOnlyAtItsRatio)
{
    struct Case {
        QSize size;
        int diameter;
    };
    // Besides ordinary corners, these take in square ones (0), a diameter equal to the height (61)
    // and one far beyond the width (255 against 40).
    const Case cases[] = {{{632, 497}, 124}, {{522, 522}, 130}, {{100, 80}, 0}, {{101, 61}, 61}, {{40, 300}, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " corner " << c.diameter);
        kit::KeyedWindow window(c.size, QColor(0, 128, 128));
        auto* outline = new kit::RoundedShape(&window);
        outline->setGeometry(window.rect());
        outline->setCornerEllipse(c.diameter);
        window.setOutline(outline);
        const qreal ratio = window.devicePixelRatioF();

        const kit::OpacityMap rendered = window.outlineOpacity();
        // Computed from size, corner and ratio without the window, yet it must match the rendered
        // outline mark for mark, or the shape would depend on which of the two was used.
        const kit::OpacityMap ahead = kit::RoundedShapeOpacity(c.size, c.diameter, ratio);
        EXPECT_EQ(ahead.ratio, ratio);
        EXPECT_EQ(ahead.marks, rendered.marks);
        EXPECT_EQ(ahead.region, rendered.region);
        EXPECT_EQ(ahead.region, kit::RegionOfMarks(rendered.marks));

        // Made for another ratio, it is left untaken.
        int taken = 0;
        window.setOutlineAhead(ratio + 1, [&] {
            ++taken;
            return kit::OpacityMap{};
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(taken, 0);
        window.hide();
        // Made for this ratio, it is the shape of the first showing only.
        const QRegion corner(0, 0, 1, 1);
        // One pixel is a shape the real outline would not give, so finding it as the visible
        // region proves that this map was used.
        window.setOutlineAhead(ratio, [&] {
            ++taken;
            kit::OpacityMap one{ratio, QImage(rendered.marks.size(), QImage::Format_Grayscale8), corner};
            // A new QImage has undefined contents, so it is cleared before a pixel is set.
            one.marks.fill(0);
            one.marks.setPixel(0, 0, 1);
            return one;
        });
        window.show();
        // Checked without running the event loop: the map is fetched during show() itself.
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(window.visibleRegion(), corner) << "mapped with it";
        window.hide();
        window.show();
        EXPECT_EQ(taken, 1);
    }
}

// Draws nothing; it counts paints and notes which value was current at the latest one, so a test
// can tell merged updates from lost ones.
class CountingPatch : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    // Starts at -1 to differ from the initial value 0 until a paint has happened.
    int shown = -1;  // the value painted last
    int value = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        shown = value;
    }
};

TEST(KeyedWindow, ChangesFasterThanTheScreenArePaintedOnceAFrameAndTheLastOneAlways)
{
    kit::KeyedWindow window(QSize(100, 80), QColor(0, 128, 128));
    auto* patch = new CountingPatch(&window);
    patch->setGeometry(10, 10, 20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return patch->paints > 0; }, 5000)) << "the first paint";

    // A change about every millisecond for a tenth of a second, as the reels
    // at their fastest: at 60 frames a second that is six or seven frames.
    patch->paints = 0;
    QElapsedTimer clock;
    QTimer changes;
    changes.setTimerType(Qt::PreciseTimer);
    changes.setInterval(1);
    // update() merely schedules a paint, so several changes can share one. The stop comes after
    // the update, which leaves the final change scheduled as well.
    QObject::connect(&changes, &QTimer::timeout, [&] {
        ++patch->value;
        patch->update();
        if (clock.elapsed() >= 100)
            changes.stop();
    });
    // Started before the timer, since the callback reads the elapsed time from its first run.
    clock.start();
    changes.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.isActive(); }, 5000));
    // Waiting for the final value before counting makes sure that its paint is included in the
    // limits below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return patch->shown == patch->value; }, 1000)) << "the last change shows";
    EXPECT_GE(patch->paints, 1);
    // The limit is about twice the expected six or seven frames, leaving room for timing jitter,
    // yet far below the hundred or so paints that one per change would give.
    EXPECT_LE(patch->paints, 12) << "of " << patch->value << " changes";
}

}  // namespace
