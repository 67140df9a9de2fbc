#include "core/bitrune.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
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
    // Room kept free past the fill mark, so a line can be made in place with
    // whole-word stores before its length is known.
    static constexpr std::size_t kSlack = 64;

    explicit ReportFile(const char* name) : buffer_(new char[kBufferSize + kSlack])
    {
        fd_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw FileErrorFromErrno(errno);
    }
    ~ReportFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    void Append(std::string_view text)
    {
        while (!text.empty()) {
            const std::size_t part = std::min(text.size(), kBufferSize - used_);
            std::memcpy(buffer_.get() + used_, text.data(), part);
            used_ += part;
            text.remove_prefix(part);
            if (used_ == kBufferSize)
                Flush();
        }
    }
    void Line(std::string_view text)
    {
        Append(text);
        EndLine();
    }
    void EndLine() { Append("\r\n"); }
    // Where the next bytes go: at least kSlack of them fit; Advance(count) keeps them.
    char* Tail() { return buffer_.get() + used_; }
    void Advance(std::size_t count)
    {
        used_ += count;
        if (used_ >= kBufferSize - kSlack)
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
    // Small enough to stay in the cache between two writes.
    static constexpr std::size_t kBufferSize = 256 << 10;

    void Flush()
    {
        std::size_t done = 0;
        while (done < used_) {
            const ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                used_ = 0;
                throw FileErrorFromErrno(error);
            }
            done += std::size_t(n);
        }
        used_ = 0;
    }

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// The eight digits of every byte value, as one word each.
struct ByteDigits {
    std::uint64_t digits[256];
    constexpr ByteDigits() : digits()
    {
        for (int value = 0; value < 256; ++value) {
            std::uint64_t word = 0;
            for (int bit = 0; bit < 8; ++bit)  // the first digit is the lowest byte in memory
                word |= std::uint64_t('0' + ((value >> (7 - bit)) & 1)) << (8 * bit);
            digits[value] = word;
        }
    }
};
constexpr ByteDigits kByteDigits;

// The lines of a plain word table whose listed rows are those with k ones:
// every row below `limit` with k one bits, in ascending order, as its n binary
// digits. The rows come from the next-combination step, so no row is tested.
std::int32_t WriteWordLines(ReportFile& file, int n, int k, std::int64_t limit)
{
    if (limit <= 0 || k < 0 || k > n)
        return 0;
    if (k == 0) {
        file.Line(std::string(std::size_t(n), '0'));
        return 1;
    }
    const int shift = 32 - n;  // the word's first digit moved to bit 31
    std::int32_t count = 0;
    for (std::uint64_t word = (std::uint64_t(1) << k) - 1; word < std::uint64_t(limit);) {
        char* at = file.Tail();
        const std::uint32_t top = std::uint32_t(word << shift);
        // All 32 digits of the shifted word; the line ends after the first n.
        const std::uint64_t digits[4] = {kByteDigits.digits[top >> 24], kByteDigits.digits[(top >> 16) & 255],
                                         kByteDigits.digits[(top >> 8) & 255], kByteDigits.digits[top & 255]};
        std::memcpy(at, digits, sizeof digits);
        at[n] = '\r';
        at[n + 1] = '\n';
        file.Advance(std::size_t(n) + 2);
        ++count;
        // The next larger word with as many ones.
        const std::uint64_t filled = word | (word - 1);
        word = (filled + 1) | (((~filled & (filled + 1)) - 1) >> (std::countr_zero(word) + 1));
    }
    return count;
}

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
    if (const int k = grid.WordMarkerRule(markerCol, marker, grid.RowCount()); k >= 0) {
        count = WriteWordLines(file, markerCol, k, grid.RowCount());
    } else if (markerCol >= 0) {
        const CellStore::RowTexts digits(grid, markerCol, grid.RowCount());
        std::string line;
        grid.ForEachRowWith(markerCol, marker, grid.RowCount(), [&](int row) {
            ++count;
            line.clear();
            digits.Append(row, line);
            file.Line(line);
            return true;
        });
    }
    file.Line("-------------------------------------");
    file.Line("Total count:  " + IntToStr(count));
    file.Close();
}

}  // namespace core
