// Entry of the window tests: a real application on the X server that
// run-under-xvfb started.
#include <QApplication>
#include <gtest/gtest.h>

#include "kit/text/fonts.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kit::RegisterFonts();
    return RUN_ALL_TESTS();
}
