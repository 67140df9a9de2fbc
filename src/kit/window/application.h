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
    // Waits for work handed to other threads (a text being made for a box,
    // one being freed) before the fonts and the rest of the application it
    // may use are gone.
    ~Application() override;
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Dialogs* dialogs_ = nullptr;
};

}  // namespace kit
