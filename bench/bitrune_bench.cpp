// Bitrune's costs: a 30-bit run (time and resident memory), a report that
// lists few rows of a huge table, and the reports of n = 28, k = 14 (1.2 GB)
// and n = 30, k = 15 (5 GB) written to a file on tmpfs.
//
// The reference for the reports is the plain writer a user would write for
// the same bytes: the words with k ones enumerated by the next-combination
// step (with count-trailing-zeros, no division), each word's digits taken
// eight at a time from a table of byte values, lines gathered in one large
// buffer and written with write(2), into the same folder in the same run.
// The two take turns at going first and the best of their runs counts.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/statvfs.h>

#include "core/bitrune.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Set by any check of the benchmark's own that fails; the run then exits non-zero.
bool failed = false;

void Fail(const char* format, int n)
{
    std::fprintf(stderr, format, n);
    failed = true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

int Run(core::CellStore& grid, int n, int k)
{
    grid.SetRowCount(1 << n);
    grid.SetColCount(n);
    std::int64_t written = 0;
    core::FillWordTable(grid, n, [&](std::int64_t w) { written = w; });
    const int found = core::MarkWordRows(grid, n, k, core::MarkerText(std::to_string(k), std::to_string(n)));
    grid.SetColCount(n + 1);
    grid.SetColWidth(n, 50);
    return written == std::int64_t(n) << n ? found : -1;
}

const core::ReportStamp kStamp{"14.12.2024", "13:05:09", false};

// The plain writer: the same bytes as the program's report.
void PlainWriter(int n, int k, const std::string& coding)
{
    static const auto digits = [] {
        std::array<std::array<char, 8>, 256> table{};
        for (int value = 0; value < 256; ++value)
            for (int bit = 0; bit < 8; ++bit)
                table[value][bit] = char('0' + ((value >> (7 - bit)) & 1));
        return table;
    }();
    const int fd = ::open("reference.log", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    constexpr std::size_t kSize = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[kSize + 64]);
    std::size_t used = 0;
    auto flush = [&] {
        for (std::size_t done = 0; done < used;)
            done += std::size_t(::write(fd, buffer.get() + done, used - done));
        used = 0;
    };
    auto text = [&](const std::string& s) {
        std::memcpy(buffer.get() + used, s.data(), s.size());
        used += s.size();
    };
    text("BITRUNE 3.0 : V\xfdpis k\xf3" "dov\xfd" "ch slov\r\n" + kStamp.date + ' ' + kStamp.time + "---------\r\n" +
         coding + "\r\n");
    std::int64_t count = 0;
    for (std::uint64_t word = (std::uint64_t(1) << k) - 1; word < (std::uint64_t(1) << n);) {
        char* line = buffer.get() + used;
        const std::uint32_t top = std::uint32_t(word << (32 - n));
        std::memcpy(line, digits[top >> 24].data(), 8);
        std::memcpy(line + 8, digits[(top >> 16) & 255].data(), 8);
        std::memcpy(line + 16, digits[(top >> 8) & 255].data(), 8);
        std::memcpy(line + 24, digits[top & 255].data(), 8);
        line[n] = '\r';
        line[n + 1] = '\n';
        used += std::size_t(n) + 2;
        if (used >= kSize)
            flush();
        ++count;
        const std::uint64_t filled = word | (word - 1);
        word = (filled + 1) | (((~filled & (filled + 1)) - 1) >> (std::countr_zero(word) + 1));
    }
    text("-------------------------------------\r\nTotal count:  " + std::to_string(count) + "\r\n");
    flush();
    ::close(fd);
}

// Best of `rounds` runs each of the program's report and the plain writer, in
// turns. Each file is removed after its run; only where `compare` asks are the
// first two files kept side by side and compared byte for byte.
double ReportRatio(int n, int k, int rounds, bool compare)
{
    core::CellStore grid;
    Run(grid, n, k);
    const std::string kText = std::to_string(k), nText = std::to_string(n);
    const std::string coding = core::MarkerText(kText, nText);
    double ours = 1e300, plain = 1e300;
    std::uintmax_t ourSize = 0, plainSize = 0;
    auto ourRun = [&](bool keep) {
        const auto start = Clock::now();
        core::WriteWordReport(grid, kText, nText, coding, kStamp);
        ours = std::min(ours, Ms(Clock::now() - start));
        ourSize = fs::file_size("output.log");
        if (!keep)
            fs::remove("output.log");
    };
    auto plainRun = [&](bool keep) {
        const auto start = Clock::now();
        PlainWriter(n, k, coding);
        plain = std::min(plain, Ms(Clock::now() - start));
        plainSize = fs::file_size("reference.log");
        if (!keep)
            fs::remove("reference.log");
    };
    for (int round = 0; round < rounds; ++round) {
        const bool keep = compare && round == 0;
        if (round % 2) {
            ourRun(keep);
            plainRun(keep);
        } else {
            plainRun(keep);
            ourRun(keep);
        }
        if (ourSize != plainSize || (keep && std::system("cmp -s output.log reference.log") != 0))
            Fail("n = %d: the report differs from the plain writer's bytes\n", n);
        fs::remove("output.log");
        fs::remove("reference.log");
    }
    std::fprintf(stderr, "(n = %d, k = %d: report %.0f ms, plain writer %.0f ms)\n", n, k, ours, plain);
    return ours / plain;
}

}  // namespace

int main()
{
    // The reports go to tmpfs, so that the figure is the writers' and not a disk's.
    const fs::path base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    std::string name = (base / "bitrune_bench_XXXXXX").string();
    const fs::path dir = mkdtemp(name.data());
    const fs::path before = fs::current_path();
    fs::current_path(dir);

    {
        core::CellStore grid;
        const long rss = ResidentKb();
        const auto start = Clock::now();
        const int found = Run(grid, 30, 15);
        const double ms = Ms(Clock::now() - start);
        if (found != 155117520)
            Fail("unexpected count %d\n", found);
        std::printf("n30_run_ms: %.3f\n", ms);
        std::printf("n30_run_rss_growth_mb: %.3f\n", double(ResidentKb() - rss) / 1024.0);
    }
    {
        core::CellStore grid;
        Run(grid, 30, 1);
        const auto start = Clock::now();
        core::WriteWordReport(grid, "1", "30", "1 z 30", kStamp);
        std::printf("n30_k1_report_ms: %.3f\n", Ms(Clock::now() - start));
        // 30 words of one 1 each, in ascending order: the last is 1 followed by 29 zeros.
        std::ifstream in("output.log", std::ios::binary);
        const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (report.find("\r\n1" + std::string(29, '0') + "\r\n----") == std::string::npos ||
            !report.ends_with("Total count:  30\r\n"))
            Fail("n = %d, k = 1: the report does not list the 30 words\n", 30);
        fs::remove("output.log");
    }
    std::printf("ratio_report_n28_vs_plain_writer: %.3f\n", ReportRatio(28, 14, 4, true));
    // Two files of 5 GB side by side would not fit everywhere: n = 30 only
    // where the folder has room for one, and then one file at a time.
    struct statvfs space {};
    if (statvfs(".", &space) == 0 && double(space.f_bavail) * double(space.f_frsize) > 6e9)
        std::printf("ratio_report_n30_vs_plain_writer: %.3f\n", ReportRatio(30, 15, 2, false));
    else
        std::fprintf(stderr, "(no room for the n = 30 report in %s)\n", base.c_str());

    fs::current_path(before);
    fs::remove_all(dir);
    return failed ? 1 : 0;
}
