/*
 * Checks the word table from the question asked about its length to the saved report. A run fills
 * a CellStore with the binary digits of 0 to 2^n - 1, one word per row, then puts a marker after
 * the words that hold k ones; the report lists the rows carrying a given marker. Expected results
 * come from worked-out cases and from Model, which does the same work cell by cell on a map.
 * Report tests run in a temporary folder of their own because output.log is written to the current
 * directory. The last tests provoke file errors and check the messages.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/bitrune.h"

namespace {

namespace fs = std::filesystem;
using Kind = core::WordLengthVerdict::Kind;

// The cases sit on both sides of each limit: 1 to 12 runs at once, 13 to 15, 16 to 20, 21 to 26
// and 27 to 30 each ask with a different text, and anything below 1 or above 30 is refused. The
// texts are compared byte by byte in a single-byte encoding.
TEST(CheckWordLength, Bands)
{
    const std::string refuse =
        "Zadali jste hodnotu mimo rozsah pro 32-bitove a 64-bitove syst\xe9my.\r"
        "Platn\xfd rozsah je 1 a\x9e 30\xe1! Zvolte pros\xedm hodnotu v tomto rozsahu";
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: without the break, the letter e after \x9e would become part of the number.
    const std::string two = "Operace m\xf9\x9e" "e trvat v\xed" "ce ne\x9e 2 minuty. Chcete pokra\xe8ovat?";
    const std::string five = "Operace m\xf9\x9e" "e trvat v\xed" "ce ne\x9e 5 minuty. Chcete pokra\xe8ovat?";
    const std::string ten = "Operace m\xf9\x9e" "e trvat v\xed" "ce ne\x9e 10 minuty. Chcete pokra\xe8ovat?";
    const std::string wide = "Operace vyzaduje 64bit procesor. Chcete pokra\xe8ovat?";
    // The smallest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit in
    // an int before the minus is applied.
    const struct {
        std::int32_t n;
        Kind kind;
        std::string text;
    } cases[] = {
        {-2147483647 - 1, Kind::Refuse, refuse}, {-5, Kind::Refuse, refuse}, {0, Kind::Refuse, refuse},
        {1, Kind::Run, ""}, {12, Kind::Run, ""}, {13, Kind::Ask, two}, {15, Kind::Ask, two},
        {16, Kind::Ask, five}, {20, Kind::Ask, five}, {21, Kind::Ask, ten}, {26, Kind::Ask, ten},
        {27, Kind::Ask, wide}, {30, Kind::Ask, wide}, {31, Kind::Refuse, refuse},
        {2147483647, Kind::Refuse, refuse},
    };
    for (const auto& c : cases) {
        const auto verdict = core::CheckWordLength(c.n);
        EXPECT_EQ(verdict.kind, c.kind) << c.n;
        EXPECT_EQ(verdict.text, c.text) << c.n;
    }
}

// A run as the page makes it: counts, fill, mark, the marker column shown.
int RunTable(core::CellStore& grid, int n, int k, const std::string& marker, std::vector<std::int64_t>* steps = nullptr)
{
    // n may be at most 30 here, since 1 << 31 does not fit in an int.
    grid.SetRowCount(1 << n);
    // Setting the count to n first removes an old marker column at n together with its width. The
    // column added back further down then starts from the default width before it gets 50.
    grid.SetColCount(n);
    core::FillWordTable(grid, n, [&](std::int64_t written) {
        if (steps)
            steps->push_back(written);
    });
    const int found = core::MarkWordRows(grid, n, k, marker);
    grid.SetColCount(n + 1);
    grid.SetColWidth(n, 50);
    return found;
}

// Joins the first cols cells of a row; with cols equal to n this is the word without its marker.
std::string Row(const core::CellStore& grid, int row, int cols)
{
    std::string text;
    for (int col = 0; col < cols; ++col)
        text += grid.Cell(col, row);
    return text;
}

// Of the 256 words of 8 digits, 8 over 4 = 70 have four ones. Column 0 holds the highest digit, so
// the first marked row is 15 (00001111) and the last is 240 (11110000). The progress counter ends
// at 8 * 256 = 2048.
TEST(WordTable, DefaultRunMarksSeventyRows)
{
    core::CellStore grid;
    grid.SetColCount(9);
    grid.SetRowCount(1);
    std::vector<std::int64_t> steps;
    EXPECT_EQ(RunTable(grid, 8, 4, "4 z 8", &steps), 70);
    EXPECT_EQ(steps.back(), 2048) << "the counter ends at n * 2^n";
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(grid.RowCount(), 256);
    EXPECT_EQ(grid.ColCount(), 9);
    EXPECT_EQ(grid.ColWidth(8), 50);
    EXPECT_EQ(grid.ColWidth(7), 20);
    std::vector<int> marked;
    for (int row = 0; row < 256; ++row)
        if (grid.Cell(8, row) == "4 z 8")
            marked.push_back(row);
    ASSERT_EQ(marked.size(), 70u);
    EXPECT_EQ(marked.front(), 15);
    EXPECT_EQ(marked.back(), 240);
    EXPECT_EQ(Row(grid, 15, 8), "00001111");
    EXPECT_EQ(Row(grid, 240, 8), "11110000");
    // Row 16 is 00010000 with a single one, so its marker cell was never written.
    EXPECT_EQ(grid.Cell(8, 16), "");
}

// A k below 0 or above n matches no row and must give 0 rather than an error. The cases with n =
// 30 cover 2^30 rows, where the highest row, 2^30 - 1, is the one with thirty ones.
TEST(WordTable, MarksByNumberOfOnes)
{
    const struct {
        int n, k, found;
        std::vector<int> rows;
    } cases[] = {
        {1, 1, 1, {1}}, {1, 0, 1, {0}}, {5, 0, 1, {0}}, {5, 5, 1, {31}}, {5, 6, 0, {}},
        {5, -1, 0, {}}, {30, 30, 1, {(1 << 30) - 1}}, {30, 1, 30, {}},
    };
    for (const auto& c : cases) {
        core::CellStore grid;
        EXPECT_EQ(RunTable(grid, c.n, c.k, "m"), c.found) << c.n << " " << c.k;
        for (int row : c.rows)
            EXPECT_EQ(grid.Cell(c.n, row), "m") << c.n << " " << c.k << " row " << row;
    }
    core::CellStore grid;
    RunTable(grid, 1, 1, "1 z 1");
    EXPECT_EQ(grid.Cell(0, 0), "0");
    EXPECT_EQ(grid.Cell(0, 1), "1");
    EXPECT_EQ(grid.Cell(1, 0), "");
    EXPECT_EQ(grid.Cell(1, 1), "1 z 1");
    // With x in place of its digit, row 1 has no cell reading 1, so it counts as zero ones, just
    // like row 0. Both rows match k = 0, and the new marker replaces the old one in row 1.
    grid.SetCell(0, 1, "x");
    EXPECT_EQ(core::MarkWordRows(grid, 1, 0, "0 z 1"), 2) << "digits that are not the table are counted as they stand";
    EXPECT_EQ(grid.Cell(1, 1), "0 z 1");
}

// A run overwrites the digit cells of its own table and the marker cells of matching rows, and
// leaves other cells as they were. Row 15 has four ones, so the run for three ones does not touch
// its old marker.
TEST(WordTable, LeftoversOfEarlierRunsAndEdits)
{
    core::CellStore grid;
    RunTable(grid, 8, 4, "4 z 8");
    EXPECT_EQ(RunTable(grid, 8, 3, "3 z 8"), 56);
    EXPECT_EQ(grid.Cell(8, 15), "4 z 8") << "a row the second run did not mark";
    EXPECT_EQ(grid.Cell(8, 7), "3 z 8");

    // In a 10-digit table column 8 is the second lowest digit: 0 for row 0 and 1 for row 2. The
    // 8-digit run uses that column for markers, but neither row has four ones, so both digits
    // remain.
    core::CellStore wide;
    RunTable(wide, 10, 2, "2 z 10");
    RunTable(wide, 8, 4, "4 z 8");
    EXPECT_EQ(wide.Cell(8, 0), "0") << "a digit the 10-bit run left in the 8-bit marker column";
    EXPECT_EQ(wide.Cell(8, 2), "1");
    EXPECT_EQ(wide.Cell(8, 15), "4 z 8");

    core::CellStore growing;
    RunTable(growing, 8, 4, "4 z 8");
    growing.SetCell(3, 2, "typed");
    // The 10-digit run writes columns 0 to 10, so column 12 is out of its reach.
    growing.SetCell(12, 2, "kept");
    RunTable(growing, 10, 1, "1 z 10");
    EXPECT_EQ(growing.ColWidth(8), 50) << "the old marker column, now a digit column, keeps its width";
    EXPECT_EQ(growing.Cell(8, 15), "1");
    EXPECT_EQ(growing.Cell(3, 2), "0") << "an edit inside the new digit columns is overwritten";
    EXPECT_EQ(growing.Cell(12, 2), "kept");
}

// The cell-by-cell run, on a plain map: what every visible or saved cell must
// read, and the width of every column after the grid's column-count rule.
struct Model {
    std::map<std::pair<int, int>, std::string> cells;
    // The starting state matches a grid set to 9 columns and 1 row, as the random test sets it.
    int cols = 9, rows = 1;
    // Parentheses are needed: braces would make a vector of the two numbers 9 and 20.
    std::vector<int> widths = std::vector<int>(9, 20);
    // Uses find, since operator[] would add an empty cell and cannot be called on a const map.
    std::string Get(int col, int row) const
    {
        const auto it = cells.find({col, row});
        return it == cells.end() ? "" : it->second;
    }
    // Does the work of RunTable without using bits of the row number, so that a mistake in bit
    // handling is not repeated here.
    void Run(int n, int k, const std::string& marker)
    {
        rows = 1 << n;
        for (int c = 0; c < n; ++c) {
            int run = 0;
            std::string digit = "0";
            for (int r = 0; r < rows; ++r) {
                // The digit in the column for place c changes every 2^c rows: for c = 1, rows 0
                // and 1 get 0, rows 2 and 3 get 1, and so on.
                if (run == 1 << c) {
                    run = 0;
                    digit = std::string(1, digit == "0" ? '1' : '0');
                }
                cells[{n - 1 - c, r}] = digit;
                ++run;
            }
        }
        // Ones are counted from the cell texts. Rows that do not match are skipped, not cleared,
        // so markers of earlier runs stay.
        for (int r = 0; r < rows; ++r) {
            int ones = 0;
            for (int c = 0; c < n; ++c)
                ones += Get(c, r) == "1";
            if (ones == k)
                cells[{n, r}] = marker;
        }
        cols = n + 1;
        widths.resize(n, 20);  // the count becomes n: columns from n on go, new ones are 20 wide
        widths.push_back(50);  // then the marker column, set to 50
    }
    std::string Widths() const
    {
        std::string out;
        for (int w : widths)
            out += std::to_string(w) + " ";
        return out;
    }
    // Builds what Body() returns for a saved report. A row is listed if its last column equals the
    // marker exactly, whether a run or an edit put the text there.
    std::string Report(const std::string& marker, const std::string& coding) const
    {
        std::string out = coding + "\r\n";
        int count = 0;
        for (int r = 0; r < rows; ++r) {
            if (Get(cols - 1, r) != marker)
                continue;
            ++count;
            for (int c = 0; c < cols - 1; ++c)
                out += Get(c, r);
            out += "\r\n";
        }
        return out + "-------------------------------------\r\nTotal count:  " + std::to_string(count) + "\r\n";
    }
};

// Uses the same format as Model::Widths, including the space at the end, so the two strings
// compare directly.
std::string Widths(const core::CellStore& grid)
{
    std::string out;
    for (int col = 0; col < grid.ColCount(); ++col)
        out += std::to_string(grid.ColWidth(col)) + " ";
    return out;
}

TEST(WordTable, ColumnWidthsOfRunSequencesFollowTheCountRule)
{
    // In the first case the 4-digit run cuts the columns to four and adds column 4 at width 50.
    // The 10-digit run keeps that 50, adds columns 5 to 9 at 20 and puts its own 50 at column 10.
    const struct {
        std::vector<int> ns;
        std::string widths;
    } cases[] = {
        {{8, 4, 10}, "20 20 20 20 50 20 20 20 20 20 50 "},  // column 8 went with the 4-bit run
        {{4, 8}, "20 20 20 20 50 20 20 20 50 "},            // the old marker column stays a wide digit column
        {{8, 8}, "20 20 20 20 20 20 20 20 50 "},
        {{10, 3, 2, 6}, "20 20 50 20 20 20 50 "},
        {{1, 12}, "20 50 20 20 20 20 20 20 20 20 20 20 50 "},
    };
    for (const auto& c : cases) {
        core::CellStore grid;
        grid.SetColCount(9);
        Model model;
        for (int n : c.ns) {
            RunTable(grid, n, 1, "1 z " + std::to_string(n));
            model.Run(n, 1, "1 z " + std::to_string(n));
        }
        EXPECT_EQ(Widths(grid), c.widths);
        EXPECT_EQ(model.Widths(), c.widths) << "the model itself";
    }
}

// Runs each test in a fresh temporary directory and goes back afterwards.
struct InTempDir : ::testing::Test {
    // Initialized before the constructor body changes directory, so it holds the folder the test
    // program was in.
    fs::path before = fs::current_path();
    fs::path dir;
    InTempDir()
    {
        // mkdtemp writes the chosen name over the X letters, so this must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/bitrune_test_XXXXXX";
        dir = mkdtemp(name);
        fs::current_path(dir);
    }
    // Leaves the folder before deleting it, and gives the owner full rights again because a test
    // may have limited them. Errors are ignored so that cleaning up cannot throw from a
    // destructor.
    ~InTempDir() override
    {
        fs::current_path(before);
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
    // Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty
    // string.
    static std::string Contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const core::ReportStamp stamp{"14.12.2024", "13:05:09", false};
};

// Everything after the first two lines of a report.
std::string Body(const std::string& report)
{
    // Title and stamp are cut off because Model::Report does not produce them. The report must
    // hold at least two line ends.
    const auto first = report.find("\r\n");
    return report.substr(report.find("\r\n", first + 2) + 2);
}

TEST_F(InTempDir, RandomRunsAndEditsMatchCellByCellModel)
{
    std::mt19937 random(7);
    // Some texts look like digits or markers, so that edits can pass for what a run writes.
    const std::vector<std::string> texts{"", "0", "1", "x", "2 z 4", "1 z 3"};
    for (int round = 0; round < 60; ++round) {
        core::CellStore grid;
        grid.SetColCount(9);
        grid.SetRowCount(1);
        Model model;
        for (int step = 0; step < 10; ++step) {
            if (random() % 3 == 0) {
                const int col = random() % 8, row = random() % 20;
                const std::string text = texts[random() % texts.size()];
                grid.SetCell(col, row, text);
                model.cells[{col, row}] = text;
            } else {
                const int n = 1 + random() % 5;
                // Gives -1 to n + 1, so some runs ask for a number of ones that no word has. For n
                // = 5 that is -1 to 6.
                const int k = int(random() % (n + 3)) - 1;
                const std::string marker = std::to_string(k) + " z " + std::to_string(n);
                RunTable(grid, n, k, marker);
                model.Run(n, k, marker);
            }
            ASSERT_EQ(grid.ColCount(), model.cols);
            ASSERT_EQ(grid.RowCount(), model.rows);
            ASSERT_EQ(Widths(grid), model.Widths()) << round << "/" << step;
            // The largest table here has 32 rows and 6 columns, so the loops also look at cells
            // beside and below it.
            for (int col = 0; col < 8; ++col)
                for (int row = 0; row < 40; ++row)
                    ASSERT_EQ(grid.Cell(col, row), model.Get(col, row)) << round << "/" << step;
            // Drawn apart from the run's own values, so many reports look for a marker the last
            // run did not write, or one left by an earlier run.
            const std::string k = std::to_string(random() % 4), n = std::to_string(1 + random() % 5);
            core::WriteWordReport(grid, k, n, "c", stamp);
            ASSERT_EQ(Body(Contents("output.log")), model.Report(k + " z " + n, "c")) << round << "/" << step;
        }
    }
}

TEST_F(InTempDir, ReportBytes)
{
    core::CellStore grid;
    grid.SetColCount(9);
    grid.SetRowCount(1);
    // The fourth argument is printed as the coding line as it stands; the marker searched for is
    // built from the second and third, here 4 z 8.
    core::WriteWordReport(grid, "4", "8", "0 z 0", stamp);
    EXPECT_EQ(Contents("output.log"),
              "BITRUNE 3.0 : V\xfdpis k\xf3" "dov\xfd" "ch slov\r\n"
              "14.12.2024 13:05:09---------\r\n"
              "0 z 0\r\n"
              "-------------------------------------\r\n"
              "Total count:  0\r\n");

    RunTable(grid, 8, 4, "4 z 8");
    grid.SetCell(0, 15, "\x9e");  // an edited digit is listed as typed
    grid.SetCell(8, 16, "4 z 8");  // a typed marker lists its row
    core::WriteWordReport(grid, "4", "8", "4 z 8", {"1.2.2025", "0:00:00", true});
    const std::string report = Contents("output.log");
    // The 36 bytes are the date with nine dashes and line end (19), the coding line (7) and the
    // edited word of row 15 (10).
    EXPECT_EQ(report.substr(report.find("\r\n") + 2, 36), "1.2.2025---------\r\n4 z 8\r\n\x9e" "0001111\r\n")
        << "midnight drops the time";
    // Row 16 is listed because of its typed marker, and the next word with four ones is row 23,
    // 00010111. The total is therefore 70 + 1 = 71.
    EXPECT_NE(report.find("\r\n00010000\r\n00010111\r\n"), std::string::npos);
    EXPECT_TRUE(report.ends_with("\r\n11110000\r\n-------------------------------------\r\nTotal count:  71\r\n"));

    core::WriteWordReport(grid, " 4", "8", "4 z 8", stamp);
    EXPECT_TRUE(Contents("output.log").ends_with("\r\n4 z 8\r\n-------------------------------------\r\nTotal count:  0\r\n"))
        << "the marker is built from the texts as typed; the file is replaced";
}

// The report of a plain word table is written straight from the word's bits;
// with one typed marker in its column (the same text the run put there) the
// same rows are listed cell by cell. Both must give the same bytes for every
// word length: with one and two ones or zeros each digit place shows both
// digits, and where the file would be large a slice of the rows is listed.
TEST_F(InTempDir, ReportOfAPlainTableMatchesTheCellByCellListingForEveryWordLength)
{
    auto report = [&](const core::CellStore& grid, int k, int n) {
        core::WriteWordReport(grid, std::to_string(k), std::to_string(n), "c", stamp);
        return Contents("output.log");
    };
    for (int n = 1; n <= 30; ++n) {
        // Values outside 0 to n are skipped, and for small n some values occur twice, which does
        // no harm.
        for (int k : {0, 1, 2, 3, n / 2, n - 3, n - 2, n - 1, n}) {
            if (k < 0 || k > n)
                continue;
            // Rows below 2^m hold C(m, k) words with k ones: the most rows
            // whose listing stays small.
            int m = n;
            // Computes bits over k step by step: for 5 and 2 it goes 1, 5, 10. The callers add 0.5
            // before cutting to an integer, so a small rounding error cannot lose a row.
            auto words = [k](int bits) {
                double c = 1;
                for (int i = 0; i < k; ++i)
                    c = c * (bits - i) / (i + 1);
                return c;
            };
            // m never drops below k, so at least the word 2^k - 1 stays in the slice. For n = 30
            // and k = 15, 21 digits would still give 54264 words, so m ends at 20 with 15504.
            while (m > k && words(m) > 20000)
                --m;
            core::CellStore grid;
            const std::string marker = std::to_string(k) + " z " + std::to_string(n);
            RunTable(grid, n, k, marker);
            grid.SetRowCount(1 << m);
            const std::string fast = report(grid, k, n);
            ASSERT_NE(fast.find("Total count:  " + std::to_string(std::int64_t(words(m) + 0.5)) + "\r\n"),
                      std::string::npos)
                << "n = " << n << ", k = " << k;
            // The marker typed again over a listed row: the same rows, read cell by cell.
            const int listed = int((std::uint32_t(1) << k) - 1);
            // 2^k - 1 is the lowest row with k ones, for k = 3 row 7 (111), and lies below 2^m.
            // Typing the same text changes no cell's content, just how the store holds it.
            grid.SetCell(n, listed, marker);
            ASSERT_EQ(grid.Cell(n, listed), marker);
            ASSERT_EQ(report(grid, k, n), fast) << "n = " << n << ", k = " << k << ", rows below 2^" << m;
        }
    }
}

TEST(FileErrors, FromErrno)
{
    // Access errors share number 5, and an errno without a text of its own keeps its value. EIO is
    // also 5, so the number alone does not tell it from denied access; the text does.
    const struct {
        int error;
        int number;
        const char* text;
    } cases[] = {
        {ENOENT, 2, "File not found"}, {ENOTDIR, 3, "Invalid filename"}, {EMFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"}, {EROFS, 5, "File access denied"}, {EISDIR, 5, "File access denied"},
        {ENOSPC, 101, "Disk full"}, {EBUSY, EBUSY, "I/O error 16"}, {EIO, EIO, "I/O error 5"},
    };
    for (const auto& c : cases) {
        const core::FileError error = core::FileErrorFromErrno(c.error);
        EXPECT_EQ(error.number(), c.number) << c.error;
        EXPECT_STREQ(error.what(), c.text) << c.error;
    }
}

// Turns the outcome of a save into a string: the error's text, or the word saved. The table gets
// no markers, so the report is only a few lines long.
std::string SaveFailure(const core::ReportStamp& stamp)
{
    core::CellStore grid;
    core::FillWordTable(grid, 4, nullptr);
    grid.SetRowCount(16);
    grid.SetColCount(5);
    try {
        core::WriteWordReport(grid, "1", "4", "1 z 4", stamp);
    } catch (const core::FileError& e) {
        return e.what();
    }
    return "saved";
}

TEST_F(InTempDir, FileFailures)
{
    // Opening a folder for writing fails with EISDIR, which maps to the access text.
    fs::create_directory("output.log");
    EXPECT_EQ(SaveFailure(stamp), "File access denied") << "output.log is a folder";
    fs::remove("output.log");

    // Writes to /dev/full fail with ENOSPC although opening it works. With so short a report the
    // error may not appear before buffered data is flushed, and it must still be reported.
    fs::create_symlink("/dev/full", "output.log");
    EXPECT_EQ(SaveFailure(stamp), "Disk full");
    fs::remove("output.log");

    fs::create_directory("gone");
    fs::current_path("gone");
    // The full path is needed because the working folder is the one being removed.
    fs::remove(dir / "gone");
    EXPECT_EQ(SaveFailure(stamp), "File not found") << "the working folder was deleted";
    fs::current_path(dir);
}

// Runs `check` where permission bits apply: as root (who passes them all) in a
// child process that has become "nobody". Gives the check's result.
std::string Unprivileged(const std::function<std::string()>& check)
{
    if (geteuid() != 0)
        return check();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    // The child works on a copy of the memory, so the result has to come back through the pipe.
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // The group goes first: once the user is no longer root, setgid would be refused.
        std::string result = setgid(65534) == 0 && setuid(65534) == 0 ? check() : "cannot drop root";
        if (write(pipeEnds[1], result.data(), result.size()) < 0)
            _exit(2);
        // _exit skips destructors and exit handlers, so the child neither deletes the parent's
        // temporary folder nor carries on with the tests.
        _exit(0);
    }
    // While the parent holds a write end open, read would never report the end of the data and the
    // loop below would hang.
    close(pipeEnds[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    // Collects the ended child. If it died early, the result is empty or cut short and fails the
    // caller's comparison.
    waitpid(child, &status, 0);
    return result;
}

TEST_F(InTempDir, WriteProtectionIsAccessDenied)
{
    // mkdtemp creates the folder for its owner alone, so without this the other user could not
    // even enter it.
    fs::permissions(dir, fs::perms::all);  // the unprivileged check may write here
    { std::ofstream("output.log") << "earlier"; }
    fs::permissions("output.log", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Unprivileged([&] { return SaveFailure(stamp); }), "File access denied") << "a read-only output.log";
    EXPECT_EQ(Contents("output.log"), "earlier") << "a file that cannot be opened keeps its contents";
    fs::remove("output.log");

    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(Unprivileged([&] { return SaveFailure(stamp); }), "File access denied")
        << "a folder that may not be written";
    EXPECT_FALSE(fs::exists("output.log"));
}

}  // namespace
