#pragma once
#include <deque>
#include <string>
#include <vector>

#include "kit/window/dialogs.h"

namespace testing_support {

// Dialogs that answer from a script and record what they showed.
class ScriptedDialogs : public kit::Dialogs {
public:
    struct Shown {
        std::string kind;  // "message", "confirm", "error dialog", "error box", "color", "open"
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
    std::optional<std::int32_t> ChooseColor(std::int32_t initial) override
    {
        shown.push_back({"color", std::to_string(initial)});
        if (colors.empty())
            return std::nullopt;  // cancelled
        const auto answer = colors.front();
        colors.pop_front();
        return answer;
    }
    std::optional<QString> OpenFile(const QString& initialPath) override
    {
        shown.push_back({"open", initialPath.toStdString()});
        if (files.empty())
            return std::nullopt;  // cancelled
        const auto answer = files.front();
        files.pop_front();
        return answer;
    }

    std::deque<bool> answers;                        // Confirm: true for Yes
    std::deque<std::optional<std::int32_t>> colors;  // ChooseColor: nothing for Cancel
    std::deque<std::optional<QString>> files;        // OpenFile: nothing for Cancel
    std::vector<Shown> shown;

protected:
    void ShowErrorBox(const std::string& finishedText) override { shown.push_back({"error box", finishedText}); }
};

}  // namespace testing_support
