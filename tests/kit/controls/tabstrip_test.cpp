/*
 * Checks when a tab strip changes its index and how often it tells its listeners. A shared helper
 * holds a strip of six tabs and records the index seen at each notification; the tests press tabs
 * or set the index and compare that record. The last test uses a bare strip, because its handler
 * calls back into the setter.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "kit/controls/tabstrip.h"

namespace {

struct Strip {
    Strip()
    {
        strip.resize(616, 19);
        strip.setTabs({"Start", "Glyphon", "DotlinProccessing", "Pixmora", "Utils", "Bitrune"});
        // Set before the handler is connected, so the record starts empty and tab 0 is the
        // starting point for the tests.
        strip.setTabIndex(0);
        QObject::connect(&strip, &kit::TabStrip::clicked, [this] {
            // The notification comes after the index is stored and before the setter returns.
            seen.push_back(strip.tabIndex());
            seenInsideSetter.push_back(insideSetter);
        });
    }
    void press(int tab, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(&strip, button, {}, strip.tabRect(tab).center());
        QTest::mouseRelease(&strip, button, {}, strip.tabRect(tab).center());
    }
    // The flag is up only while the setter runs, so a notification delivered later would be
    // recorded as false or be absent.
    void setIndex(int index)
    {
        insideSetter = true;
        strip.setTabIndex(index);
        insideSetter = false;
    }

    kit::TabStrip strip;
    std::vector<int> seen;
    std::vector<bool> seenInsideSetter;
    bool insideSetter = false;
};

TEST(TabStrip, LeftPressSelectsAndNotifiesOnlyOnChange)
{
    Strip s;
    s.press(2);
    s.press(2);
    s.press(5);
    s.press(0);
    EXPECT_EQ(s.seen, (std::vector<int>{2, 5, 0}));
    EXPECT_EQ(s.strip.tabIndex(), 0);
}

TEST(TabStrip, SelectsOnPressNotOnRelease)
{
    Strip s;
    QTest::mousePress(&s.strip, Qt::LeftButton, {}, s.strip.tabRect(3).center());
    EXPECT_EQ(s.seen, std::vector<int>{3});
    // Letting go over tab 1 must not select it: the press on tab 3 has already decided.
    QTest::mouseRelease(&s.strip, Qt::LeftButton, {}, s.strip.tabRect(1).center());
    EXPECT_EQ(s.seen, std::vector<int>{3});
}

TEST(TabStrip, OtherButtonsAndPressesBesideTheTabsDoNothing)
{
    Strip s;
    s.press(3, Qt::RightButton);
    s.press(3, Qt::MiddleButton);
    const QRect last = s.strip.tabRect(5);
    QTest::mouseClick(&s.strip, Qt::LeftButton, {}, QPoint(last.right() + 20, 9));
    QTest::mouseClick(&s.strip, Qt::LeftButton, {}, QPoint(0, 9));  // the 2-pixel lead before the first tab
    EXPECT_TRUE(s.seen.empty());
    EXPECT_EQ(s.strip.tabIndex(), 0);
}

TEST(TabStrip, DoubleClickActsAsOnePress)
{
    Strip s;
    QTest::mouseDClick(&s.strip, Qt::LeftButton, {}, s.strip.tabRect(4).center());
    EXPECT_EQ(s.seen, std::vector<int>{4});
}

TEST(TabStrip, ProgrammaticChangeNotifiesSynchronously)
{
    Strip s;
    s.setIndex(1);
    s.setIndex(1);
    s.setIndex(9);   // out of range: ignored
    s.setIndex(-1);  // no tab selected
    // Of the four calls two notify: the repeated 1 changes nothing and 9 is beyond the last index,
    // 5.
    EXPECT_EQ(s.seen, (std::vector<int>{1, -1}));
    EXPECT_EQ(s.seenInsideSetter, (std::vector<bool>{true, true}));
}

TEST(TabStrip, TabsStartTwoPixelsInAndFollowEachOther)
{
    Strip s;
    EXPECT_EQ(s.strip.tabRect(0).left(), 2);
    // QRect::right() is the last pixel inside, so a tab with left 2 and width 50 ends at 51 and
    // the next starts at 52, with no gap or overlap.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(s.strip.tabRect(i).left(), s.strip.tabRect(i - 1).right() + 1);
    EXPECT_GT(s.strip.tabRect(0).width(), s.strip.fontMetrics().horizontalAdvance("Start"));
    EXPECT_LE(s.strip.tabRect(5).right(), 616) << "all six tabs fit";
}

TEST(TabStrip, HandlerMayChangeTheIndexAgainInsideTheNotification)
{
    // A handler that sets the index it was notified of (the launcher pattern)
    // gets no second notification.
    kit::TabStrip strip;
    strip.setTabs({"a", "b", "c"});
    int runs = 0;
    QObject::connect(&strip, &kit::TabStrip::clicked, [&] {
        ++runs;
        // This ends only because the new index is stored before the signal; otherwise the inner
        // call would count as another change and notify again.
        strip.setTabIndex(strip.tabIndex());
    });
    strip.setTabIndex(2);
    EXPECT_EQ(runs, 1);
}

}  // namespace
