#pragma once
// What the window tests stand on: a desktop of a known colour behind the
// windows under test, and a picture of the whole screen.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace x11_testing {

inline const QColor kDesktop(255, 0, 255);

// A magenta window over the whole screen, mapped first so that the windows
// under test lie on top of it.
struct Backdrop : QWidget {
    Backdrop() : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kDesktop);
        setPalette(pal);
        show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
};

// The whole screen once it holds still: the windows' repaints (paced to the
// screen's rate) and the last shape have reached the X server when three
// grabs in a row, with the events handled between them, show the same.
inline QImage Screen()
{
    QImage last;
    int same = 0;
    const bool settled = QTest::qWaitFor(
        [&] {
            QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            same = shot == last ? same + 1 : 0;
            last = std::move(shot);
            return same >= 2;
        },
        10000);
    EXPECT_TRUE(settled) << "the screen never held still";
    return last;
}

// A 20 x 20 control at (300, 300) of the window; each call repaints it in
// the given colour, as a control of the program would.
inline auto ColourPatch(QWidget* window)
{
    auto* patch = new QWidget(window);
    patch->setGeometry(300, 300, 20, 20);
    patch->setAutoFillBackground(true);
    return [patch](const QColor& color) {
        QPalette pal = patch->palette();
        pal.setColor(QPalette::Window, color);
        patch->setPalette(pal);
        patch->show();
        patch->update();
    };
}

}  // namespace x11_testing
