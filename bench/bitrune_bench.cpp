// Bitrune's costs: a 30-bit run (time and resident memory), a report that
// lists few rows of a huge table, and a report of 40 million rows against a
// plain loop that writes the same bytes through one large buffered stream.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/bitrune.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

// The same report, written the plain way: every word with k ones in order.
void ReferenceReport(int n, int k, const std::string& coding)
{
    std::ofstream out("reference.log", std::ios::binary);
    std::vector<char> buffer(1 << 20);
    out.rdbuf()->pubsetbuf(buffer.data(), std::streamsize(buffer.size()));
    out << "BITRUNE 3.0 : V\xfdpis k\xf3" "dov\xfd" "ch slov\r\n"
        << kStamp.date << ' ' << kStamp.time << "---------\r\n" << coding << "\r\n";
    std::int64_t count = 0;
    char line[40];
    for (std::int64_t word = (std::int64_t(1) << k) - 1; word < (std::int64_t(1) << n);) {
        for (int col = 0; col < n; ++col)
            line[col] = char('0' + ((word >> (n - 1 - col)) & 1));
        line[n] = '\r';
        line[n + 1] = '\n';
        out.write(line, n + 2);
        ++count;
        const std::int64_t low = word & -word;
        const std::int64_t ripple = word + low;
        word = (((ripple ^ word) >> 2) / low) | ripple;
    }
    out << "-------------------------------------\r\nTotal count:  " << count << "\r\n";
}

}  // namespace

int main()
{
    char name[] = "/tmp/bitrune_bench_XXXXXX";
    const fs::path dir = mkdtemp(name);
    const fs::path before = fs::current_path();
    fs::current_path(dir);

    {
        core::CellStore grid;
        const long rss = ResidentKb();
        const auto start = Clock::now();
        const int found = Run(grid, 30, 15);
        const double ms = Ms(Clock::now() - start);
        if (found != 155117520)
            std::fprintf(stderr, "unexpected count %d\n", found);
        std::printf("n30_run_ms: %.3f\n", ms);
        std::printf("n30_run_rss_growth_mb: %.3f\n", double(ResidentKb() - rss) / 1024.0);
    }
    {
        core::CellStore grid;
        Run(grid, 30, 1);
        const auto start = Clock::now();
        core::WriteWordReport(grid, "1", "30", "1 z 30", kStamp);
        std::printf("n30_k1_report_ms: %.3f\n", Ms(Clock::now() - start));
    }
    {
        core::CellStore grid;
        Run(grid, 28, 14);
        double ours = 1e300, reference = 1e300;
        // Best of three, taking turns at going first: the disk's write-back of
        // one file should not be charged to the other.
        auto reference_run = [&] {
            const auto start = Clock::now();
            ReferenceReport(28, 14, "14 z 28");
            reference = std::min(reference, Ms(Clock::now() - start));
            const auto size = fs::file_size("reference.log");
            fs::remove("reference.log");
            return size;
        };
        auto our_run = [&] {
            const auto start = Clock::now();
            core::WriteWordReport(grid, "14", "28", "14 z 28", kStamp);
            ours = std::min(ours, Ms(Clock::now() - start));
            const auto size = fs::file_size("output.log");
            fs::remove("output.log");
            return size;
        };
        for (int round = 0; round < 3; ++round) {
            const bool same = round % 2 ? our_run() == reference_run() : reference_run() == our_run();
            if (!same)
                std::fprintf(stderr, "report sizes differ\n");
        }
        std::printf("ratio_report_vs_reference: %.3f\n", ours / reference);
    }

    fs::current_path(before);
    fs::remove_all(dir);
    return 0;
}
