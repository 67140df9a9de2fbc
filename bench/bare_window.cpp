// The start-up benchmark's reference: the least a Qt program does to show a
// frameless window of the main window's size. Built with the program's flags.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(632, 497);
    window.show();
    return app.exec();
}
