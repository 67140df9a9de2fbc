/*
 * Drives the page that lists all binary words of n digits and marks those with exactly k ones.
 * Tests type k and n, click the generate button, and read the grid, the statistics labels and the
 * dialogs recorded by the script. The grid has one row per word, digits from column 0 and the
 * marker "k z n" in column n. Saving writes the marked rows to output.log in the current
 * directory, so the saving tests work in a temporary one with a fixed clock.
 */
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "kit/controls/edit.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/label.h"
#include "kit/controls/stringgrid.h"
#include "kit/text/text.h"
#include "scripted_dialogs.h"
#include "ui/bitrunepage.h"

namespace {

namespace fs = std::filesystem;

struct Bitrune : ::testing::Test {
    // The order of these members matters: the page is built with the dialogs, and the grid
    // reference is taken from the page.
    testing_support::ScriptedDialogs dialogs;
    ui::BitrunePage page{nullptr, dialogs};
    kit::StringGrid& grid = *page.StringGrid2;

    // Shown because the tab order check skips invisible widgets.
    Bitrune() { page.show(); }

    // The texts go in unchecked, so tests can also pass ones that are not numbers.
    void Generate(const QString& k, const QString& n)
    {
        page.Edit5->setText(k);
        page.Edit6->setText(n);
        QTest::mouseClick(page.SpeedButton14, Qt::LeftButton, {}, QPoint(20, 10));
    }
    // The name must exist on the page, as the lookup is not checked. The result is in page bytes,
    // which suits the \x escapes in the expected texts.
    std::string Text(const char* label) { return kit::FromQt(page.findChild<kit::Label*>(label)->text()); }
    std::vector<std::string> Statistics()
    {
        // In order: the marker of the last run, the digits written (n times 2^n), the words (2^n)
        // and the words with k ones.
        return {Text("Label22"), Text("Label26"), Text("Label28"), Text("Label30")};
    }
    using Shown = std::vector<std::pair<std::string, std::string>>;
    Shown shown() const
    {
        Shown out;
        for (const auto& s : dialogs.shown)
            out.push_back({s.kind, s.text});
        return out;
    }
};

TEST_F(Bitrune, StartsWithItsControlsInPlace)
{
    EXPECT_EQ(page.size(), QSize(606, 303));
    EXPECT_EQ(grid.geometry(), QRect(9, 0, 337, 305));
    EXPECT_EQ(grid.colCount(), 9);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.fixedRows(), 0);
    EXPECT_EQ(grid.fixedCols(), 0);
    EXPECT_EQ(grid.colWidth(8), 20);
    EXPECT_EQ(grid.defaultRowHeight(), 20);
    EXPECT_EQ(grid.color(), QColor(0, 128, 0));
    EXPECT_TRUE(grid.options().testFlags(kit::StringGrid::HorzLine | kit::StringGrid::VertLine |
                                         kit::StringGrid::RangeSelect | kit::StringGrid::Editing));
    EXPECT_EQ(page.Edit5->text(), "4");
    EXPECT_EQ(page.Edit5->geometry(), QRect(392, 9, 81, 19));
    EXPECT_EQ(page.Edit6->text(), "8");
    EXPECT_EQ(page.Edit6->geometry(), QRect(504, 9, 89, 19));
    EXPECT_EQ(page.SpeedButton14->geometry(), QRect(376, 47, 193, 22));
    EXPECT_EQ(page.SpeedButton14->caption(), "Vygenerovat");
    EXPECT_EQ(page.SpeedButton14->glyph().size(), QSize(14, 14));
    EXPECT_EQ(page.SpeedButton15->geometry(), QRect(352, 267, 129, 22));
    EXPECT_EQ(kit::FromQt(page.SpeedButton15->caption()), "Ulo\x9eit do souboru");
    EXPECT_EQ(page.SpeedButton15->glyph().size(), QSize(32, 32));

    // Some texts are split in two literals because a hex escape takes in every hex digit that
    // follows: "\xf3d" would be read as one number.
    const struct {
        const char* name;
        QPoint at;
        const char* text;
        bool bold;
        QColor color;
    } labels[] = {
        {"Label19", {352, 12}, "k\xf3" "d", false, Qt::white},
        {"Label20", {488, 12}, "z", false, Qt::white},
        {"Label21", {362, 168}, "K\xf3" "dov\xe1n\xed:", true, Qt::white},
        {"Label22", {474, 168}, "0 z 0", false, Qt::white},
        {"Label23", {362, 184}, "Doba trv\xe1n\xed:", true, Qt::yellow},
        {"Label24", {474, 184}, "0 ms", false, Qt::yellow},
        {"Label25", {362, 200}, "Po\xe8" "et iterac\xed", true, Qt::white},
        {"Label26", {474, 200}, "0", false, Qt::white},
        {"Label27", {362, 216}, "Po\xe8" "et \xf8\xe1kd\xf9:", true, Qt::yellow},
        {"Label28", {474, 216}, "1", false, Qt::yellow},
        {"Label29", {362, 240}, "Hledan\xfd po\xe8" "et:", true, Qt::white},
        {"Label30", {474, 232}, "0", false, Qt::white},
    };
    for (const auto& l : labels) {
        const auto* label = page.findChild<kit::Label*>(l.name);
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->pos(), l.at) << l.name;
        EXPECT_EQ(kit::FromQt(label->text()), l.text) << l.name;
        EXPECT_EQ(label->font().bold(), l.bold) << l.name;
        EXPECT_EQ(label->textColor(), l.color) << l.name;
    }
    EXPECT_EQ(page.Label30->font().pixelSize(), 23);

    // Follows the focus chain as the Tab key does, passing over widgets that are hidden or do not
    // take focus by Tab.
    auto next = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible());
        return w;
    };
    EXPECT_EQ(next(&grid), page.Edit5) << "tab order: grid, k box, n box";
    EXPECT_EQ(next(page.Edit5), page.Edit6);
    EXPECT_FALSE(page.Timer2->isActive());
}

TEST_F(Bitrune, DefaultRunFillsMarksAndCounts)
{
    // For n = 8 there are 2^8 = 256 words and 8 * 256 = 2048 digits, and 70 words hold four ones.
    // Row 15 is 00001111 and gets the marker; row 14 is 00001110, with three ones, and gets none.
    Generate("4", "8");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Statistics(), (std::vector<std::string>{"4 z 8", "2048", "256", "70"}));
    // The duration differs from run to run, so only its form is checked.
    EXPECT_TRUE(page.Label24->text().contains(QRegularExpression("^\\d+ ms$"))) << page.Label24->text().toStdString();
    EXPECT_EQ(grid.rowCount(), 256);
    EXPECT_EQ(grid.colCount(), 9);
    EXPECT_EQ(grid.colWidth(8), 50);
    EXPECT_EQ(grid.cell(8, 15), "4 z 8");
    EXPECT_EQ(grid.cell(4, 15), "1");
    EXPECT_EQ(grid.cell(3, 15), "0");
    EXPECT_EQ(grid.cell(8, 14), "");

    Generate("1", "1");
    EXPECT_EQ(Statistics(), (std::vector<std::string>{"1 z 1", "2", "2", "1"}));
    EXPECT_EQ(grid.cell(1, 1), "1 z 1");
}

TEST_F(Bitrune, WordLengthQuestionsAndRefusals)
{
    const std::string refusal =
        "Zadali jste hodnotu mimo rozsah pro 32-bitove a 64-bitove syst\xe9my.\r"
        "Platn\xfd rozsah je 1 a\x9e 30\xe1! Zvolte pros\xedm hodnotu v tomto rozsahu";
    // A length of 12 runs unasked and 13 is the first here to ask. One row afterwards means that
    // the grid was left alone, because of a No, a length outside 1 to 30 or a text that is not a
    // number. A trailing blank is refused, while the leading one in " 4" is accepted further down.
    const struct {
        const char* n;
        bool yes;
        Shown boxes;
        int rows;  // the grid's rows afterwards
    } cases[] = {
        {"12", false, {}, 4096},
        {"13", false, {{"confirm", "Operace m\xf9\x9e" "e trvat v\xed" "ce ne\x9e 2 minuty. Chcete pokra\xe8ovat?"}}, 1},
        {"16", true, {{"confirm", "Operace m\xf9\x9e" "e trvat v\xed" "ce ne\x9e 5 minuty. Chcete pokra\xe8ovat?"}}, 1 << 16},
        {"30", true, {{"confirm", "Operace vyzaduje 64bit procesor. Chcete pokra\xe8ovat?"}}, 1 << 30},
        {"0", false, {{"error dialog", refusal}}, 1},
        {"-5", false, {{"error dialog", refusal}}, 1},
        {"31", false, {{"error dialog", refusal}}, 1},
        {"8 ", false, {{"error box", "'8 ' is not a valid integer value."}}, 1},
        {"", false, {{"error box", "'' is not a valid integer value."}}, 1},
    };
    for (const auto& c : cases) {
        // New dialogs and a new page for each case, since rows left by an earlier run would hide
        // whether this one was refused.
        testing_support::ScriptedDialogs fresh;
        ui::BitrunePage other(nullptr, fresh);
        other.Edit6->setText(c.n);
        // Queued even where no question is expected; a question asked there would show up in the
        // recorded boxes.
        fresh.answers.push_back(c.yes);
        QTest::mouseClick(other.SpeedButton14, Qt::LeftButton, {}, QPoint(20, 10));
        Shown got;
        for (const auto& s : fresh.shown)
            got.push_back({s.kind, s.text});
        EXPECT_EQ(got, c.boxes) << "n = '" << c.n << "'";
        EXPECT_EQ(other.StringGrid2->rowCount(), c.rows) << "n = '" << c.n << "'";
        if (c.rows == 1) {
            EXPECT_EQ(kit::FromQt(other.Label22->text()), "0 z 0") << "nothing ran for n = '" << c.n << "'";
        }
    }
}

TEST_F(Bitrune, BadKStillRunsTheClosingSteps)
{
    // A bad k is reported but does not undo the fill: all 256 rows are written, the count stays 0,
    // and the marker column is still widened. Row 1 is 00000001, hence the 1 in column 7.
    Generate("x", "8");
    EXPECT_EQ(shown(), (Shown{{"error box", "'x' is not a valid integer value."}}));
    EXPECT_EQ(Statistics(), (std::vector<std::string>{"x z 8", "2048", "256", "0"}));
    EXPECT_EQ(grid.colCount(), 9);
    EXPECT_EQ(grid.colWidth(8), 50);
    EXPECT_EQ(grid.cell(7, 1), "1") << "the fill completed";
}

TEST_F(Bitrune, BoxesConvertButMarkersKeepTheTexts)
{
    // $A is hexadecimal 10, so there are 1024 words, 10240 digits and 210 matches. The marker
    // shows the texts as typed, not the numbers they stand for.
    Generate(" 4", "$A");
    EXPECT_EQ(Statistics(), (std::vector<std::string>{" 4 z $A", "10240", "1024", "210"}));
    EXPECT_EQ(grid.cell(10, 15), " 4 z $A");
    // With k = n = 10 only the word of all ones matches, which is row 1023.
    Generate("0x0A", "0x0A");
    EXPECT_EQ(Text("Label30"), "1");
    EXPECT_EQ(grid.cell(10, 1023), "0x0A z 0x0A");
    // No word has -1 ones, so the count is 0.
    Generate("-1", "5");
    EXPECT_EQ(Text("Label30"), "0");
}

TEST_F(Bitrune, LeftoversAndUserEditsAcrossRuns)
{
    Generate("4", "8");
    // Markers of the previous run are not cleared. Row 15 has four ones, so the run for three
    // leaves its old text; row 7, 00000111, gets the new one.
    Generate("3", "8");
    EXPECT_EQ(Text("Label30"), "56");
    EXPECT_EQ(grid.cell(8, 15), "4 z 8");
    EXPECT_EQ(grid.cell(8, 7), "3 z 8");

    // The user types into a digit cell and into a cell right of the table.
    grid.setFocus();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.cellRect(2, 3).center());
    QTest::keyClicks(&grid, "ab");
    // The key goes to the cell editor, which has the focus while typing; Return stores its text in
    // the grid.
    QTest::keyClick(grid.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.cell(2, 3), "ab");
    // Column 11 is outside the table now and also after the 10-digit run, which uses columns 0 to
    // 10, so the text must survive.
    grid.setCell(11, 3, "far");

    Generate("2", "10");
    EXPECT_EQ(grid.colWidth(8), 50) << "the old marker column keeps its width";
    EXPECT_EQ(grid.colWidth(10), 50);
    EXPECT_EQ(grid.cell(2, 3), "0") << "the run overwrote the edit";
    EXPECT_EQ(grid.cell(11, 3), "far");

    // An 8-digit run writes columns 0 to 7 and marks only its matches, so column 8 keeps the ninth
    // digit of the 10-digit words elsewhere: 0 in row 1 (0000000001) and 1 in row 3 (0000000011).
    Generate("4", "8");
    EXPECT_EQ(grid.cell(8, 1), "0") << "a 10-bit digit left in the 8-bit marker column";
    EXPECT_EQ(grid.cell(8, 3), "1");
}

// LC_TIME of the C locale while it lives.
struct CLocaleTime {
    // Copied into a string, because a later setlocale call may overwrite the text that the
    // returned pointer refers to.
    std::string before = std::setlocale(LC_TIME, nullptr);
    CLocaleTime() { std::setlocale(LC_TIME, "C"); }
    ~CLocaleTime() { std::setlocale(LC_TIME, before.c_str()); }
};

struct BitruneSaves : Bitrune {
    const CLocaleTime c;
    // Taken before the constructor body changes the directory, so that the destructor can go back.
    fs::path before = fs::current_path();
    fs::path dir;
    BitruneSaves()
    {
        // A writable array, as mkdtemp puts the generated name in place of the X's.
        char name[] = "/tmp/bitrune_page_XXXXXX";
        dir = mkdtemp(name);
        fs::current_path(dir);
        page.setClock([] { return QDateTime(QDate(2024, 12, 14), QTime(13, 5, 9)); });
    }
    ~BitruneSaves() override
    {
        // Leaves the directory before deleting it, so that later tests do not run in one that is
        // gone.
        fs::current_path(before);
        fs::remove_all(dir);
    }
    void Save() { QTest::mouseClick(page.SpeedButton15, Qt::LeftButton, {}, QPoint(20, 10)); }
    static std::string Report()
    {
        // Binary, so the \r\n line ends are compared as written. A file that cannot be opened
        // yields an empty string.
        std::ifstream in("output.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(BitruneSaves, WritesTheMarkedWords)
{
    // Saving before any run still writes a complete report, with the initial marker "0 z 0" and no
    // words.
    Save();
    EXPECT_EQ(Report(), "BITRUNE 3.0 : V\xfdpis k\xf3" "dov\xfd" "ch slov\r\n12/14/24 13:05:09---------\r\n"
                        "0 z 0\r\n-------------------------------------\r\nTotal count:  0\r\n");

    Generate("4", "8");
    Save();
    const std::string report = Report();
    // The words come in grid order: 00001111 is row 15 and 00010111 row 23, the first two with
    // four ones. The last match is 11110000, row 240.
    EXPECT_NE(report.find("\r\n4 z 8\r\n00001111\r\n00010111\r\n"), std::string::npos);
    EXPECT_TRUE(report.ends_with("\r\n11110000\r\n-------------------------------------\r\nTotal count:  70\r\n"));

    // The heading comes from the last run, while rows are chosen by the current boxes. No row is
    // marked "3 z 8", so the list is empty under the heading "4 z 8".
    page.Edit5->setText("3");
    Save();
    EXPECT_TRUE(Report().ends_with("\r\n4 z 8\r\n-------------------------------------\r\nTotal count:  0\r\n"))
        << "a changed box lists only rows already marked with the new text";
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(BitruneSaves, FileFailuresGoToTheErrorBox)
{
    // On Linux this device can be opened but fails each write for lack of space. The directory of
    // the same name further down fails on opening instead, which gives the other message.
    fs::create_symlink("/dev/full", "output.log");
    Save();
    fs::remove("output.log");
    fs::create_directory("output.log");
    Save();
    EXPECT_EQ(shown(), (Shown{{"error box", "Disk full."}, {"error box", "File access denied."}}));
}

TEST(ReportStamp, SystemFormatsAndMidnight)
{
    // In the C locale: month/day/year and a 24-hour clock.
    const CLocaleTime c;
    // Milliseconds do not appear in the stamp. They do not affect the midnight flag either:
    // 0:00:00.999 still counts as midnight, 0:00:01 no longer does.
    const core::ReportStamp stamp = ui::ReportStampOf(QDateTime(QDate(2024, 12, 14), QTime(13, 5, 9, 500)));
    EXPECT_EQ(stamp.date, "12/14/24");
    EXPECT_EQ(stamp.time, "13:05:09");
    EXPECT_FALSE(stamp.midnight);
    EXPECT_TRUE(ui::ReportStampOf(QDateTime(QDate(2024, 12, 14), QTime(0, 0, 0, 999))).midnight);
    EXPECT_FALSE(ui::ReportStampOf(QDateTime(QDate(2024, 12, 14), QTime(0, 0, 1))).midnight);
}

}  // namespace
