// Morse translation speed. TranslateToMorse on a few megabytes of mixed Czech
// text, against the plainest fast translation: a loop appending one of 256
// precomputed results per byte. Then a press of "Translate" on 10,000 lines in
// the real page, against showing the same output text in a fresh box at once.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/morse.h"
#include "kit/dialogs.h"
#include "kit/fonts.h"
#include "kit/memo.h"
#include "kit/text.h"
#include "ui/dotlinpage.h"
#include "scripted_dialogs.h"

namespace {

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

Lines TableLoop(const Lines& lines, const std::array<std::string, 256>& table)
{
    Lines out;
    out.reserve(lines.size() + 1);
    for (const std::string& line : lines) {
        std::string text = "|";
        for (unsigned char byte : line)
            text += table[byte];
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

    std::array<std::string, 256> table;
    for (int b = 0; b < 256; ++b)
        table[b] = core::EncodeMorseChar(static_cast<char>(b));

    Lines ours;
    Lines reference;
    double oursBest = 1e9;
    double referenceBest = 1e9;
    // Interleaved, so that both see the same machine load.
    for (int round = 0; round < 5; ++round) {
        referenceBest = std::min(referenceBest, BestSeconds(1, [&] { reference = TableLoop(text, table); }));
        oursBest = std::min(oursBest, BestSeconds(1, [&] { ours = core::TranslateToMorse(text); }));
    }
    std::size_t outputBytes = 0;
    for (const std::string& line : ours)
        outputBytes += line.size();

    std::printf("input_lines: %zu\n", text.size());
    std::printf("input_bytes: %zu\n", inputBytes);
    std::printf("output_bytes: %zu\n", outputBytes);
    std::printf("output_matches_table_loop: %s\n", ours == reference ? "yes" : "NO");
    std::printf("ratio_vs_table_loop: %.3f\n", oursBest / referenceBest);
}

void BenchPress()
{
    const Lines text = MixedCzechText(400000, 70);
    QStringList input;
    for (std::size_t i = 0; i < 10000; ++i)
        input.append(kit::ToQt(text[i % text.size()]));
    const QString inputText = input.join('\n');

    testing_support::ScriptedDialogs dialogs;  // answers nothing: no box is expected
    double pressBest = 1e9;
    double showBest = 1e9;
    qsizetype inputRows = 0;
    qsizetype outputLines = 0;
    for (int round = 0; round < 3; ++round) {
        ui::DotlinPage page(nullptr, dialogs);
        page.show();
        page.Memo1->setPlainText(inputText);
        QApplication::processEvents();
        inputRows = page.Memo1->rows().size();
        pressBest = std::min(pressBest, BestSeconds(1, [&] {
                                 page.Button1->click();
                                 QApplication::processEvents();
                             }));
        const QString output = page.Memo2->toPlainText();
        outputLines = output.count('\n');

        // The least a box can do to show this output: take it whole, in one call.
        kit::Memo box;
        box.setFont(page.Memo2->font());
        box.resize(page.Memo2->size());
        box.show();
        QApplication::processEvents();
        showBest = std::min(showBest, BestSeconds(1, [&] {
                                box.setPlainText(output);
                                QApplication::processEvents();
                            }));
    }
    std::printf("press_input_lines: %lld\n", static_cast<long long>(input.size()));
    std::printf("press_input_rows: %lld\n", static_cast<long long>(inputRows));
    std::printf("press_output_lines: %lld\n", static_cast<long long>(outputLines));
    std::printf("press_vs_show_output_at_once: %.3f\n", pressBest / showBest);
    // For the reader: the absolute time of one press on this machine.
    std::fprintf(stderr, "(one press on 10,000 rows took %.1f ms)\n", pressBest * 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    BenchTranslation();

    // The page runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());
    BenchPress();
    return 0;
}
