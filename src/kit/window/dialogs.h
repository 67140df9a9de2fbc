#pragma once
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace kit {

// Every box the program shows goes through this interface, so that pages can be
// driven by tests with a scripted answer and a record of what was shown. Texts
// are the program's 8-bit Windows-1250 text.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Program title as caption, no icon, one OK button.
    virtual void Message(const std::string& text) = 0;
    // "Confirm", question icon, Yes (the default) and No; Esc and closing mean No.
    virtual bool Confirm(const std::string& text) = 0;
    // "Error", error icon, OK.
    virtual void ErrorDialog(const std::string& text) = 0;
    // The colour dialog, opened with `initial` selected: the chosen explicit
    // colour value (0x00BBGGRR), or nothing when cancelled.
    virtual std::optional<std::int32_t> ChooseColor(std::int32_t initial) = 0;
    // The file-open dialog, pre-filled with `initialPath`: the chosen file's
    // full path, or nothing when cancelled.
    virtual std::optional<QString> OpenFile(const QString& initialPath) = 0;

    // The error box: program title, error icon, OK, and the message finished
    // with a full stop where it needs one.
    void ErrorBox(const std::string& message);
    // The error box for an exception that left a handler; an allocation failure
    // reads "Out of memory".
    void ShowException(std::exception_ptr error) noexcept;

protected:
    virtual void ShowErrorBox(const std::string& finishedText) = 0;
};

// Runs one event handler so that no exception leaves it: whatever it throws is
// shown in the error box and the program goes on with the state it reached.
template <class Handler>
void Guard(Dialogs& dialogs, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        dialogs.ShowException(std::current_exception());
    }
}

// A slot for connect(): the handler wrapped in Guard.
template <class Handler>
auto Guarded(Dialogs& dialogs, Handler handler)
{
    return [&dialogs, handler = std::move(handler)] { Guard(dialogs, handler); };
}

}  // namespace kit
