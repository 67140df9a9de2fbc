#pragma once
#include <QString>

#include "kit/window/dialogs.h"

class QMessageBox;

namespace kit {

// The dialogs as modal Qt message boxes centred on the screen.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(const QString& programTitle);

    void Message(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    void ErrorDialog(const std::string& text) override;
    std::optional<std::int32_t> ChooseColor(std::int32_t initial) override;
    std::optional<QString> OpenFile(const QString& initialPath) override;

protected:
    void ShowErrorBox(const std::string& finishedText) override;

private:
    int run(QMessageBox& box);
    QString title_;
};

// Text of a typed dialog: a carriage return starts a new line.
QString DialogText(const std::string& cp1250);

}  // namespace kit
