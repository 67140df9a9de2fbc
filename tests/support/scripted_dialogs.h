#pragma once
#include <deque>
#include <string>
#include <vector>

#include "kit/dialogs.h"

namespace testing_support {

// Dialogs that answer from a script and record what they showed.
class ScriptedDialogs : public kit::Dialogs {
public:
    struct Shown {
        std::string kind;  // "message", "confirm", "error dialog", "error box"
        std::string text;
    };

    void Message(const std::string& text) override { shown.push_back({"message", text}); }
    bool Confirm(const std::string& text) override
    {
        shown.push_back({"confirm", text});
        if (answers.empty())
            return false;  // as Esc would
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void ErrorDialog(const std::string& text) override { shown.push_back({"error dialog", text}); }

    std::deque<bool> answers;
    std::vector<Shown> shown;

protected:
    void ShowErrorBox(const std::string& finishedText) override { shown.push_back({"error box", finishedText}); }
};

}  // namespace testing_support
