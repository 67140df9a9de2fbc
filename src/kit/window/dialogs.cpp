#include "kit/window/dialogs.h"

#include <new>

#include "core/errors.h"

namespace kit {

void Dialogs::ErrorBox(const std::string& message)
{
    ShowErrorBox(core::FinishMessage(message));
}

void Dialogs::ShowException(std::exception_ptr error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            ErrorBox("Out of memory");
        } catch (const std::exception& e) {
            ErrorBox(e.what());
        } catch (...) {
            ErrorBox("Unknown error");
        }
    } catch (...) {
        // Showing the box failed too (no memory left for it); there is nobody
        // left to tell, and the event loop must not see the exception.
    }
}

}  // namespace kit
