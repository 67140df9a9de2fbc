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

inline QImage Screen()
{
    QApplication::processEvents();
    QTest::qWait(150);  // let the X server catch up with the last shape and paint
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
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
