/*
 * Builds a page with a grid, two number inputs and result labels, and runs the word table on the
 * user-interface thread. A click on the generate button has the length in Edit6 checked first;
 * Action then sizes the grid, lets the core functions fill its store and mark rows, and puts the
 * results in the labels. The save button passes the same store, the input texts and a time stamp
 * to the report writer, so a report holds whatever the grid contains at that moment.
 */
#include "ui/bitrunepage.h"

#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <langinfo.h>

#include "core/intconv.h"
#include "kit/window/artwork.h"
#include "kit/window/dialogs.h"
#include "kit/controls/edit.h"
#include "kit/controls/flatbutton.h"
#include "kit/text/fonts.h"
#include "kit/controls/label.h"
#include "kit/controls/stringgrid.h"
#include "kit/text/text.h"

namespace ui {

namespace {

const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
QString Number(std::int64_t value) { return kit::ToQt(core::IntToStr(value)); }

// Sets a value label and draws it at once: a run handles no events until its end.
void Show(kit::Label* label, const QString& text)
{
    label->setText(text);
    label->repaint();
}

// The busy cursor for as long as a save lasts.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the pair
    // to a scope restores the cursor even when the save throws.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

// The page reads the time through the callable clock_, set here to the current local time; it is
// used for the report stamp only, while a run's duration comes from a steady clock.
BitrunePage::BitrunePage(QWidget* parent, kit::Dialogs& dialogs)
    : Page(parent), dialogs_(dialogs), clock_([] { return QDateTime::currentDateTime(); })
{
    resize(606, 303);

    StringGrid2 = new kit::StringGrid(this);
    StringGrid2->setObjectName("StringGrid2");
    StringGrid2->setGeometry(9, 0, 337, 305);
    StringGrid2->setFixedRows(0);
    StringGrid2->setFixedCols(0);
    // Nine columns match the starting length of 8 in Edit6 plus the one extra column that Action
    // appends after a run.
    StringGrid2->setColCount(9);
    StringGrid2->setRowCount(1);
    StringGrid2->setDefaultColWidth(20);
    StringGrid2->setDefaultRowHeight(20);
    StringGrid2->setOptions(kit::StringGrid::HorzLine | kit::StringGrid::VertLine |
                            kit::StringGrid::RangeSelect | kit::StringGrid::Editing);
    StringGrid2->setColor(kGreen);
    StringGrid2->setTextColor(Qt::white);
    StringGrid2->setFont(kit::DefaultFont());

    // Captions are CP1250 bytes. The literal is split after the escape because a hex escape takes
    // in every hex digit that follows, and the "d" would otherwise become part of it.
    Label19 = addLabel("Label19", 352, 12, "k\xf3" "d", false, Qt::white);

    Edit5 = new kit::Edit(this);
    Edit5->setObjectName("Edit5");
    Edit5->setGeometry(392, 9, 81, 19);
    Edit5->setBorder(kit::Edit::Border::Flat);
    Edit5->setColors(kGreen, Qt::white);
    Edit5->setText("4");

    Label20 = addLabel("Label20", 488, 12, "z", false, Qt::white);

    Edit6 = new kit::Edit(this);
    Edit6->setObjectName("Edit6");
    Edit6->setGeometry(504, 9, 89, 19);
    Edit6->setBorder(kit::Edit::Border::Flat);
    Edit6->setColors(kGreen, Qt::white);
    Edit6->setText("8");

    SpeedButton14 = new kit::FlatButton(this);
    SpeedButton14->setObjectName("SpeedButton14");
    SpeedButton14->setGeometry(376, 47, 193, 22);
    SpeedButton14->setCaption("Vygenerovat");
    SpeedButton14->setGlyph(kit::Artwork(":/art/generate.png"));

    Label19->setLabelFor(Edit5);
    Label20->setLabelFor(Edit6);
    // The grid has no caption on screen; a screen reader names it by what it holds.
    StringGrid2->setAccessibleName("Words");

    Label21 = addLabel("Label21", 362, 168, "K\xf3" "dov\xe1n\xed:", true, Qt::white);
    Label22 = addLabel("Label22", 474, 168, "0 z 0", false, Qt::white);
    Label23 = addLabel("Label23", 362, 184, "Doba trv\xe1n\xed:", true, kYellow);
    Label24 = addLabel("Label24", 474, 184, "0 ms", false, kYellow);
    Label25 = addLabel("Label25", 362, 200, "Po\xe8" "et iterac\xed", true, Qt::white);
    Label26 = addLabel("Label26", 474, 200, "0", false, Qt::white);
    Label27 = addLabel("Label27", 362, 216, "Po\xe8" "et \xf8\xe1kd\xf9:", true, kYellow);
    Label28 = addLabel("Label28", 474, 216, "1", false, kYellow);
    Label29 = addLabel("Label29", 362, 240, "Hledan\xfd po\xe8" "et:", true, Qt::white);
    Label30 = addLabel("Label30", 474, 232, "0", false, Qt::white);
    // This replaces the size 11 font that addLabel gives every label, so the count found stands
    // out.
    Label30->setFont(kit::MsSansSerif(23, false));

    SpeedButton15 = new kit::FlatButton(this);
    SpeedButton15->setObjectName("SpeedButton15");
    SpeedButton15->setGeometry(352, 267, 129, 22);
    SpeedButton15->setCaption(kit::ToQt("Ulo\x9eit do souboru"));
    SpeedButton15->setGlyph(kit::Artwork(":/art/disk.png"));

    // The duration shown after a run is measured directly; this timer is kept
    // for its tick counter, which no operation starts.
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(100);

    setTabOrder(StringGrid2, Edit5);
    setTabOrder(Edit5, Edit6);

    // Action rethrows its failures, and an exception must not pass through Qt's signal delivery,
    // so the handlers are connected through Guarded, which is given the dialogs to report with.
    connect(SpeedButton14, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton14Click(); }));
    connect(SpeedButton15, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton15Click(); }));
    connect(Timer2, &QTimer::timeout, this, kit::Guarded(dialogs_, [this] { Timer2Timer(); }));
}

kit::Label* BitrunePage::addLabel(const char* name, int left, int top, const char* cp1250, bool bold,
                                  const QColor& color)
{
    auto* label = new kit::Label(this, kit::ToQt(cp1250));
    label->setObjectName(name);
    label->setFont(kit::MsSansSerif(11, bold));
    label->setTextColor(color);
    label->move(left, top);
    return label;
}

void BitrunePage::SpeedButton14Click()
{
    // The length is judged before the grid is touched: a refused length or a declined question
    // leaves the previous table and its labels as they were.
    const std::int32_t n = core::StrToInt(kit::FromQt(Edit6->text()));
    const core::WordLengthVerdict verdict = core::CheckWordLength(n);
    switch (verdict.kind) {
    case core::WordLengthVerdict::Kind::Run:
        Action();
        break;
    case core::WordLengthVerdict::Kind::Ask:
        if (dialogs_.Confirm(verdict.text))
            Action();
        break;
    case core::WordLengthVerdict::Kind::Refuse:
        dialogs_.ErrorDialog(verdict.text);
        break;
    }
}

void BitrunePage::Action()
{
    const auto started = std::chrono::steady_clock::now();
    // The length serves as a shift count and later as a divisor, so it has to lie between 1 and 30
    // here. This read and the sizing below stand outside the try block: a failure in them skips
    // the closing steps.
    const int n = core::StrToInt(kit::FromQt(Edit6->text()));
    // One row for each combination of n two-valued places: n = 8 gives 256 rows of 8 columns.
    // Setting the column count to n also drops the extra column left by the previous run.
    StringGrid2->setRowCount(1 << n);
    StringGrid2->setColCount(n);

    // From here on the closing steps run whatever fails; the failure goes on
    // to the error box after them.
    std::exception_ptr failure;
    int found = 0;
    try {
        // The callback turns the running count into whole rows by integer division: with n = 8, a
        // count of 24 shows 3 rows. Show repaints at once, since no paint event is handled while
        // the loop runs.
        core::FillWordTable(StringGrid2->store(), n, [&](std::int64_t written) {
            Show(Label28, Number(written / n));
            Show(Label26, Number(written));
        });
        // Edit5 is read only after the table is filled, so a failure here leaves a filled grid
        // without marked rows and a found count of 0.
        const std::int32_t k = core::StrToInt(kit::FromQt(Edit5->text()));
        found = core::MarkWordRows(StringGrid2->store(), n, k,
                                   core::MarkerText(kit::FromQt(Edit5->text()), kit::FromQt(Edit6->text())));
    } catch (...) {
        failure = std::current_exception();
    }

    Label22->setText(kit::ToQt(core::MarkerText(kit::FromQt(Edit5->text()), kit::FromQt(Edit6->text()))));
    Label28->setText(Number(StringGrid2->rowCount()));
    Label30->setText(Number(found));
    Timer2->stop();
    // The time is taken before the extra column is added and the grid refreshed, so the figure
    // shown leaves out that final redraw.
    const auto elapsed = std::chrono::steady_clock::now() - started;
    Label24->setText(Number(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + " ms");
    // The column is appended on failure too, so the grid has n + 1 columns after either outcome;
    // for n = 8 the new one has index 8 and is 50 wide.
    StringGrid2->setColCount(StringGrid2->colCount() + 1);
    StringGrid2->setColWidth(StringGrid2->colCount() - 1, 50);
    StringGrid2->refresh();
    // The rethrow comes last, so the labels and the grid are already consistent when the error is
    // reported.
    if (failure)
        std::rethrow_exception(failure);
}

void BitrunePage::SpeedButton15Click()
{
    // The stamp is taken before writing starts, so it gives the moment of the click however long
    // the save lasts. Label22 supplies the marker text of the last run, or "0 z 0" before the
    // first.
    const core::ReportStamp stamp = ReportStampOf(clock_());
    BusyCursor busy;
    core::WriteWordReport(StringGrid2->store(), kit::FromQt(Edit5->text()), kit::FromQt(Edit6->text()),
                          kit::FromQt(Label22->text()), stamp);
}

void BitrunePage::Timer2Timer() { ++ticks_; }

core::ReportStamp ReportStampOf(const QDateTime& moment)
{
    // The system's own date and time representations (the locale's LC_TIME),
    // which name no time zone; they come out in the locale's character set.
    const QDate date = moment.date();
    const QTime time = moment.time();
    std::tm parts{};
    // The tm fields count from other origins than Qt's: 2024 is stored as 124, January as 0 and
    // the first day of the year as 0.
    parts.tm_year = date.year() - 1900;
    parts.tm_mon = date.month() - 1;
    parts.tm_mday = date.day();
    // Qt numbers Monday 1 to Sunday 7, while tm wants Sunday as 0; the remainder maps 7 to 0 and
    // leaves the other days unchanged.
    parts.tm_wday = date.dayOfWeek() % 7;
    parts.tm_yday = date.dayOfYear() - 1;
    parts.tm_hour = time.hour();
    parts.tm_min = time.minute();
    parts.tm_sec = time.second();
    // A negative value says that it is not known whether daylight saving time applies.
    parts.tm_isdst = -1;
    // nl_langinfo supplies the locale's pattern and strftime fills it in. The returned length
    // bounds the conversion, so a result of 0 gives empty text and the buffer is not read.
    auto format = [&](nl_item item) {
        char text[256];
        const std::size_t length = std::strftime(text, sizeof text, nl_langinfo(item), &parts);
        return kit::FromQt(QString::fromLocal8Bit(text, qsizetype(length)));
    };
    // The last value is true only at midnight to the second: 00:00:00 gives true and 00:00:01
    // false. Milliseconds are not looked at.
    return {format(D_FMT), format(T_FMT), time.hour() == 0 && time.minute() == 0 && time.second() == 0};
}

}  // namespace ui
