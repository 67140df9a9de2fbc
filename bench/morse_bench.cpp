// Dotlin's costs.
//
// A press of "Translate" on 1 MB and on 10 MB of mixed Czech text in the real
// page, against the reference of showing the same output in the same box at
// once: the box emptied, then given the whole text in one setPlainText call,
// painted, in the same run; the two take turns at going first and the best of
// several runs of each counts. The press's peak resident growth is set against
// the output's size in bytes (resident peak from /proc, reset before a press).
//
// Then 10 MB set whole in the input box, as a screen reader sets it, against
// setting it at once (see SetWholeAgainstAtOnce).
//
// Then TranslateToMorse alone on a few megabytes, against the strongest plain
// table loop (see TableLoop). Any output that differs from its reference makes
// the run exit non-zero.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThreadPool>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/morse.h"
#include "kit/window/dialogs.h"
#include "kit/text/fonts.h"
#include "kit/controls/memo.h"
#include "kit/text/text.h"
#include "ui/dotlinpage.h"
#include "morse_screen_reader.h"
#include "orca_listener.h"
#include "scripted_dialogs.h"
#include "screen_reader.h"

namespace {

// Set by any check of the benchmark's own that fails.
bool failed = false;

using Lines = std::vector<std::string>;

// Lines of Czech words (Windows-1250) with capitals, digits, signs and the odd
// byte that passes through.
Lines MixedCzechText(std::size_t totalBytes, std::size_t maxLine)
{
    const char* words[] = {
        "P\xF8\xEDli\x9A", "\x9Elu\x9Dou\xE8k\xFD", "k\xF9\xF2", "\xFAp\xECl", "\xEF\xE1\x62\x65lsk\xE9", "\xF3\x64y",
        "Ahoj", "sv\xECte", "\xC8\x45SK\xC1", "republika", "Brno", "Plze\xF2", "\x8Akola", "\x8E\x65l\x65zni\xE8\x6E\xED",
        "\xDAter\xFD", "Dotaz?", "(pozn.)", "1234", "2008", "a/b", "13:45", "pod_tr\xBE\xEDtko", "!", "\xE4", "tab\t",
        "konec.", "-", ",",
    };
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::size_t> pickWord(0, std::size(words) - 1);
    std::uniform_int_distribution<std::size_t> pickLength(0, maxLine);
    Lines lines;
    std::size_t bytes = 0;
    while (bytes < totalBytes) {
        std::string line;
        const std::size_t length = pickLength(random);
        while (line.size() < length) {
            if (!line.empty())
                line += ' ';
            line += words[pickWord(random)];
        }
        bytes += line.size();
        lines.push_back(std::move(line));
    }
    return lines;
}

// The strongest plain loop for the same output: every byte's code made once,
// in a fixed slot of 16 bytes with its length beside it; each line's size
// summed first, the line sized once with a slot to spare at its end, every
// code copied as a whole slot and the end moved on by its length.
struct CodeTable {
    static constexpr std::size_t kSlot = 16;
    std::array<std::array<char, kSlot>, 256> code{};
    std::array<std::uint8_t, 256> size{};
};

CodeTable MakeCodeTable()
{
    CodeTable table;
    for (int b = 0; b < 256; ++b) {
        const std::string code = core::EncodeMorseChar(static_cast<char>(b));
        if (code.size() > CodeTable::kSlot) {
            std::fprintf(stderr, "byte %d: a code of %zu bytes does not fit a slot\n", b, code.size());
            std::exit(1);
        }
        std::memcpy(table.code[b].data(), code.data(), code.size());
        table.size[b] = static_cast<std::uint8_t>(code.size());
    }
    return table;
}

Lines TableLoop(const Lines& lines, const CodeTable& table)
{
    Lines out;
    out.reserve(lines.size() + 1);
    for (const std::string& line : lines) {
        std::size_t size = 1;
        for (unsigned char byte : line)
            size += table.size[byte];
        std::string text(size + CodeTable::kSlot, '\0');
        char* end = text.data();
        *end++ = '|';
        for (unsigned char byte : line) {
            std::memcpy(end, table.code[byte].data(), CodeTable::kSlot);
            end += table.size[byte];
        }
        text.resize(size);
        out.push_back(std::move(text));
    }
    out.emplace_back(core::kMorseSeparator);
    return out;
}

template <class Run>
double BestSeconds(int rounds, Run&& run)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}


void BenchTranslation()
{
    const Lines text = MixedCzechText(4 << 20, 120);
    std::size_t inputBytes = 0;
    for (const std::string& line : text)
        inputBytes += line.size();

    const CodeTable table = MakeCodeTable();

    Lines ours;
    Lines reference;
    double oursBest = 1e9;
    double referenceBest = 1e9;
    // Interleaved, so that both see the same machine load, and taking turns at
    // going first.
    for (int round = 0; round < 6; ++round) {
        auto referenceRun = [&] {
            referenceBest = std::min(referenceBest, BestSeconds(1, [&] { reference = TableLoop(text, table); }));
        };
        auto ourRun = [&] { oursBest = std::min(oursBest, BestSeconds(1, [&] { ours = core::TranslateToMorse(text); })); };
        if (round % 2) {
            ourRun();
            referenceRun();
        } else {
            referenceRun();
            ourRun();
        }
    }
    std::size_t outputBytes = 0;
    for (const std::string& line : ours)
        outputBytes += line.size();

    std::printf("input_lines: %zu\n", text.size());
    std::printf("input_bytes: %zu\n", inputBytes);
    std::printf("output_bytes: %zu\n", outputBytes);
    std::printf("output_matches_table_loop: %s\n", ours == reference ? "yes" : "NO");
    failed |= ours != reference;
    std::printf("ratio_vs_table_loop: %.3f\n", oursBest / referenceBest);
}

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stol(line.substr(length + 1));
    return 0;
}

struct Press {
    double ratio = 0;       // best press against best showing at once
    double addedMb = 0;     // peak resident growth of the first press
    double outputMb = 0;    // the output's size in bytes
};

// Presses "Translate" on `inputBytes` of text in a fresh page and shows the
// same output at once in the same box (emptied first). The two take turns at
// going first, so that each runs once on memory the other has just given back,
// and the best of each counts. The memory figure is the first press's, made
// before anything else in the process has used and freed that much.
Press PressAgainstShowAtOnce(std::size_t inputBytes, int rounds)
{
    const Lines text = MixedCzechText(inputBytes, 120);
    QStringList input;
    for (const std::string& line : text)
        input.append(kit::ToQt(line));
    const QString inputText = input.join('\n');
    input.clear();

    testing_support::ScriptedDialogs dialogs;  // answers nothing: no box is expected
    Press figures;
    double pressBest = 1e9;
    double showBest = 1e9;
    QString output;
    for (int round = 0; round < rounds; ++round) {
        ui::DotlinPage page(nullptr, dialogs);
        page.show();
        page.Memo1->setPlainText(inputText);
        QApplication::processEvents();

        auto showAtOnce = [&] {
            showBest = std::min(showBest, BestSeconds(1, [&] {
                                    page.Memo2->setPlainText(output);
                                    QApplication::processEvents();
                                }));
            page.Memo2->clear();
            QApplication::processEvents();
        };
        if (round % 2)
            showAtOnce();

        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const long before = StatusKb("VmRSS:");
        pressBest = std::min(pressBest, BestSeconds(1, [&] {
                                 page.Button1->click();
                                 QApplication::processEvents();
                             }));
        const long peak = StatusKb("VmHWM:");
        if (round == 0) {
            output = page.Memo2->toPlainText();
            figures.addedMb = double(peak - before) / 1024;
            figures.outputMb = double(output.size()) / (1024 * 1024);
        } else if (page.Memo2->toPlainText() != output) {
            std::fprintf(stderr, "presses on the same input gave different outputs\n");
            failed = true;
        }
        page.Memo2->clear();
        QApplication::processEvents();

        if (round % 2 == 0)
            showAtOnce();
    }
    figures.ratio = pressBest / showBest;
    std::fprintf(stderr, "(%zu bytes in, %.1f MB out: press %.0f ms, shown at once %.0f ms, peak growth %.0f MB)\n",
                 inputBytes, figures.outputMb, pressBest * 1000, showBest * 1000, figures.addedMb);
    return figures;
}

void BenchPress()
{
    // The larger first, while the process has not yet freed memory it could reuse.
    const Press large = PressAgainstShowAtOnce(10 << 20, 5);
    const Press small = PressAgainstShowAtOnce(1 << 20, 5);
    std::printf("ratio_press_1mb_vs_show_at_once: %.3f\n", small.ratio);
    std::printf("ratio_press_10mb_vs_show_at_once: %.3f\n", large.ratio);
    std::printf("press_10mb_added_mb_per_output_mb: %.3f\n", large.addedMb / large.outputMb);
}

// A text set whole in the input box, as a screen reader sets its value: the
// time the program's own thread spends on it (the call, then the turns of the
// event loop that put the made text in place and paint it; not the wait for
// the other thread) against the reference of setting the same text at once
// with setPlainText in the same box and painting it. The two take turns at
// going first; the best of each counts. A box left without the text makes the
// run exit non-zero.
double SetWholeAgainstAtOnce(const QString& text, int rounds)
{
    QWidget window;
    window.resize(590, 303);
    kit::Memo box(&window);
    box.setGeometry(56, 32, 513, 69);
    box.setFont(kit::Tahoma(11));
    window.show();
    QApplication::processEvents();
    double atOnceBest = 1e9;
    double wholeBest = 1e9;
    auto atOnce = [&] {
        atOnceBest = std::min(atOnceBest, BestSeconds(1, [&] {
                                  box.setPlainText(text);
                                  box.repaint();
                                  QApplication::processEvents();
                              }));
        box.clear();
        QApplication::processEvents();
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2)
            atOnce();
        double busy = BestSeconds(1, [&] { box.setWholeText(text); });
        QThreadPool::globalInstance()->waitForDone();
        busy += BestSeconds(1, [&] {
            while (box.makingText())
                QApplication::processEvents();
            box.repaint();
            QApplication::processEvents();
        });
        wholeBest = std::min(wholeBest, busy);
        if (box.toPlainText() != text) {
            std::fprintf(stderr, "a text set whole did not end in the box\n");
            failed = true;
        }
        box.clear();
        QApplication::processEvents();
        if (round % 2 == 0)
            atOnce();
    }
    std::fprintf(stderr, "(%lld characters: set whole %.0f ms on the program's thread, at once %.0f ms)\n",
                 static_cast<long long>(text.size()), wholeBest * 1000, atOnceBest * 1000);
    return wholeBest / atOnceBest;
}

void BenchSetWholeText()
{
    QStringList lines;
    for (const std::string& line : MixedCzechText(10 << 20, 120))
        lines.append(kit::ToQt(line));
    const QString text = lines.join('\n');
    lines.clear();
    std::printf("ratio_set_whole_text_10mb_vs_at_once: %.3f\n", SetWholeAgainstAtOnce(text, 4));
    QString paragraph = text;
    paragraph.replace('\n', ' ');
    std::printf("ratio_set_whole_text_10mb_paragraph_vs_at_once: %.3f\n", SetWholeAgainstAtOnce(paragraph, 2));
}

}  // namespace

int main(int argc, char** argv)
{
    if (IsScreenReaderRun(argc, argv))
        return PressWithScreenReader(argc, argv, MixedCzechText(10 << 20, 120));
    if (IsOrcaRun(argc, argv))
        return PressWithOrca(argc, argv, MixedCzechText(10 << 20, 120));
    // The page runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());
    BenchPress();
    BenchSetWholeText();
    BenchTranslation();
    if (failed)
        return 1;
    if (const int failed = RunWithScreenReader(argv[0]))
        return failed;
    return RunWithOrca(argv[0]);
}
