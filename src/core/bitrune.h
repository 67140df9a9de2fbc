#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/cellstore.h"
#include "core/errors.h"

namespace core {

// What "Vygenerovat" does with a word length before a run.
struct WordLengthVerdict {
    enum class Kind { Run, Ask, Refuse };
    Kind kind;
    std::string text;  // Ask: the question; Refuse: the error dialog's text (two lines, CR between)
};
WordLengthVerdict CheckWordLength(std::int32_t n);

// The word table of n bits (1 <= n <= 30) in columns 0 .. n-1 and rows
// 0 .. 2^n-1: column n-1-c holds runs of 2^c equal digits starting with "0".
// Columns are filled from the rightmost; after each one `progress` gets the
// number of cells written so far (the cell-by-cell count, so it ends at n*2^n).
// The table is stored by rule, so a run costs the same for every n.
void FillWordTable(CellStore& grid, int n, const std::function<void(std::int64_t written)>& progress);

// Writes `marker` into column n of every row r < 2^n whose digit cells in
// columns 0 .. n-1 hold exactly k texts "1"; returns how many rows that is.
int MarkWordRows(CellStore& grid, int n, std::int32_t k, const std::string& marker);

// The marker text of a run and of a report: k box, " z ", n box, as typed.
std::string MarkerText(const std::string& kText, const std::string& nText);

// The local date and time as the report's second line shows them: the date in
// the system's short date format, the time in its long time format.
struct ReportStamp {
    std::string date;
    std::string time;
    bool midnight = false;  // hours, minutes and seconds all zero: no time shown
};

// A failure of the report file, with the run-time's failure number.
class FileError : public Error {
public:
    FileError(int number, const std::string& message) : Error(message), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};
// The failure for an operating-system error number (errno).
FileError FileErrorFromErrno(int error);

// The report file "output.log" in the current directory: banner, stamp, the
// last run's coding (Label22), every row whose last-column cell equals the
// marker of the boxes' current texts (its other cells joined), the closing
// line and the count; CR LF after every line. Throws FileError; what was
// written before a failure stays in the file.
void WriteWordReport(const CellStore& grid, const std::string& kText, const std::string& nText,
                     const std::string& coding, const ReportStamp& stamp);

inline constexpr const char* kReportFileName = "output.log";

}  // namespace core
