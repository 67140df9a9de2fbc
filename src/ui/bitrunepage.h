#pragma once
#include <QDateTime>
#include <cstdint>
#include <functional>

#include "core/bitrune.h"
#include "ui/page.h"

class QTimer;

namespace kit {
class Dialogs;
class Edit;
class FlatButton;
class Label;
class StringGrid;
}  // namespace kit

namespace ui {

// Bitrune: fills the grid with every n-bit word, marks the words with k ones,
// shows the statistics, and saves the marked words to "output.log".
class BitrunePage : public Page {
    Q_OBJECT
public:
    BitrunePage(QWidget* parent, kit::Dialogs& dialogs);

    // Handlers.
    void SpeedButton14Click();
    void SpeedButton15Click();
    void Timer2Timer();
    // The run, called by SpeedButton14Click once n is accepted.
    void Action();

    // The clock of the report's date line; tests fix it.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Controls.
    kit::StringGrid* StringGrid2;
    kit::Label* Label19;
    kit::Edit* Edit5;
    kit::Label* Label20;
    kit::Edit* Edit6;
    kit::FlatButton* SpeedButton14;
    kit::Label* Label21;
    kit::Label* Label22;
    kit::Label* Label23;
    kit::Label* Label24;
    kit::Label* Label25;
    kit::Label* Label26;
    kit::Label* Label27;
    kit::Label* Label28;
    kit::Label* Label29;
    kit::Label* Label30;
    kit::FlatButton* SpeedButton15;
    QTimer* Timer2;

private:
    kit::Label* addLabel(const char* name, int left, int top, const char* cp1250, bool bold, const QColor& color);

    kit::Dialogs& dialogs_;
    std::function<QDateTime()> clock_;
    std::int64_t ticks_ = 0;  // Timer2's ticks; nothing starts the timer
};

// The report's date line parts for a moment, in the system's date and time
// formats (those of the current LC_TIME locale).
core::ReportStamp ReportStampOf(const QDateTime& moment);

}  // namespace ui
