#include "core/bitrune.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/intconv.h"

namespace core {

WordLengthVerdict CheckWordLength(std::int32_t n)
{
    using Kind = WordLengthVerdict::Kind;
    if (n >= 1 && n <= 12)
        return {Kind::Run, {}};
    if (n >= 13 && n <= 15)
        return {Kind::Ask, "Operace m\xf9\x9e" "e trvat v\xed" "ce ne\x9e 2 minuty. Chcete pokra\xe8ovat?"};
    if (n >= 16 && n <= 20)
        return {Kind::Ask, "Operace m\xf9\x9e" "e trvat v\xed" "ce ne\x9e 5 minuty. Chcete pokra\xe8ovat?"};
    if (n >= 21 && n <= 26)
        return {Kind::Ask, "Operace m\xf9\x9e" "e trvat v\xed" "ce ne\x9e 10 minuty. Chcete pokra\xe8ovat?"};
    if (n >= 27 && n <= 30)
        return {Kind::Ask, "Operace vyzaduje 64bit procesor. Chcete pokra\xe8ovat?"};
    return {Kind::Refuse,
            "Zadali jste hodnotu mimo rozsah pro 32-bitove a 64-bitove syst\xe9my.\r"
            "Platn\xfd rozsah je 1 a\x9e 30\xe1! Zvolte pros\xedm hodnotu v tomto rozsahu"};
}

void FillWordTable(CellStore& grid, int n, const std::function<void(std::int64_t)>& progress)
{
    if (n < 1 || n > CellStore::kMaxWordBits)
        return;
    const std::int64_t rows = std::int64_t(1) << n;
    std::int64_t written = 0;
    // Column n-1-c gets runs of 2^c digits; the rule layer widens by one column
    // at a time, so a failure in the callback leaves the columns done so far.
    for (int c = 0; c < n; ++c) {
        grid.SetWordDigits(n, n - 1 - c);
        written += rows;
        if (progress)
            progress(written);
    }
}


int MarkWordRows(CellStore& grid, int n, std::int32_t k, const std::string& marker)
{
    if (n < 1 || n > CellStore::kMaxWordBits)
        return 0;
    if (grid.HoldsWordTable(n)) {
        if (k < 0 || k > n)
            return 0;
        grid.SetWordMarker(n, k, marker);
        // C(n, k) fits: the largest, C(30, 15), is 155117520.
        std::int64_t count = 1;
        for (int i = 1; i <= k; ++i)
            count = count * (n - k + i) / i;
        return int(count);
    }
    // Digits that are not the plain table: count them cell by cell.
    int found = 0;
    for (int row = 0; row < (1 << n); ++row) {
        int ones = 0;
        for (int col = 0; col < n; ++col)
            ones += grid.Cell(col, row) == "1";
        if (ones == k) {
            ++found;
            grid.SetCell(n, row, marker);
        }
    }
    return found;
}

std::string MarkerText(const std::string& kText, const std::string& nText) { return kText + " z " + nText; }

FileError FileErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return FileError(2, "File not found");
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return FileError(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
        return FileError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return FileError(5, "File access denied");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileError(101, "Disk full");
    default:
        return FileError(error, "I/O error " + IntToStr(error));
    }
}

namespace {

// The report's file: one large buffer, flushed by plain writes so that every
// failure keeps the system's error number.
class ReportFile {
public:
    explicit ReportFile(const char* name)
    {
        fd_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw FileErrorFromErrno(errno);
        buffer_.reserve(kBufferSize + 256);
    }
    ~ReportFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::string& buffer() { return buffer_; }
    void Line(std::string_view text)
    {
        buffer_.append(text);
        EndLine();
    }
    void EndLine()
    {
        buffer_.append("\r\n");
        if (buffer_.size() >= kBufferSize)
            Flush();
    }
    void Close()
    {
        Flush();
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throw FileErrorFromErrno(errno);
    }

private:
    static constexpr std::size_t kBufferSize = 1 << 20;

    void Flush()
    {
        std::size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                buffer_.clear();
                throw FileErrorFromErrno(error);
            }
            done += std::size_t(n);
        }
        buffer_.clear();
    }

    int fd_ = -1;
    std::string buffer_;
};

}  // namespace

void WriteWordReport(const CellStore& grid, const std::string& kText, const std::string& nText,
                     const std::string& coding, const ReportStamp& stamp)
{
    ReportFile file(kReportFileName);
    file.Line("BITRUNE 3.0 : V\xfdpis k\xf3" "dov\xfd" "ch slov");
    file.Line(stamp.midnight ? stamp.date + "---------" : stamp.date + " " + stamp.time + "---------");
    file.Line(coding);

    const std::string marker = MarkerText(kText, nText);
    const int markerCol = grid.ColCount() - 1;
    std::int32_t count = 0;
    if (markerCol >= 0) {
        const CellStore::RowTexts digits(grid, markerCol, grid.RowCount());
        std::string& out = file.buffer();
        grid.ForEachRowWith(markerCol, marker, grid.RowCount(), [&](int row) {
            ++count;
            digits.Append(row, out);
            file.EndLine();
            return true;
        });
    }
    file.Line("-------------------------------------");
    file.Line("Total count:  " + IntToStr(count));
    file.Close();
}

}  // namespace core
