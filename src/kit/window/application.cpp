/*
 * Delivers Qt events, turning an exception that escapes a receiver into an error box.
 */
#include "kit/window/application.h"

#include <QThreadPool>

#include "kit/window/dialogs.h"

namespace kit {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application() { QThreadPool::globalInstance()->waitForDone(); }

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Until setDialogs has supplied a target, the exception is swallowed without a box.
        if (dialogs_)
            dialogs_->ShowException(std::current_exception());
        return true;
    }
}

}  // namespace kit
