#pragma once
#include <QApplication>

namespace kit {

class Dialogs;

// The application object. Handlers are wrapped in Guard where they are
// connected; this is the last line behind them, so that no exception ever
// crosses Qt's event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Dialogs* dialogs_ = nullptr;
};

}  // namespace kit
