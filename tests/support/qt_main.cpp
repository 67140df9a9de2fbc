// Test entry for widget tests: one application object for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

#include "kit/text/fonts.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Headless unless a test program asks for a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());
    return RUN_ALL_TESTS();
}
