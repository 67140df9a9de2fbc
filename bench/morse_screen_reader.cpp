// A press of "Translate" on 10 MB of text in the real Dotlin page with a
// screen reader listening, against the same press with none, in one process
// on one X server: presses taken in turn with the accessibility bus switched
// on (Qt's bridge active, a listener subscribed to every object event) and
// off; the best of each counts. Between presses the output box is emptied and
// the bus is left to fall quiet, so that no press pays for the one before.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "kit/controls/accessible.h"
#include "kit/controls/memo.h"
#include "kit/text/fonts.h"
#include "kit/text/text.h"
#include "morse_screen_reader.h"
#include "orca_listener.h"
#include "private_xserver.h"
#include "scripted_dialogs.h"
#include "screen_reader.h"
#include "ui/dotlinpage.h"

namespace {

constexpr int kRounds = 3;  // of each

// Runs the event loop until the daemons and the listener have used no CPU for
// a while (all events delivered), within a generous limit.
void Settle(const ScreenReader& reader)
{
    QElapsedTimer waited;
    waited.start();
    double last = -1;
    while (waited.elapsed() < 120000) {
        const double now = reader.daemonsCpu() + reader.listenerCpu();
        if (now == last)
            return;
        last = now;
        QTest::qWait(300);
    }
}

}  // namespace

int PressWithScreenReader(int argc, char** argv, const std::vector<std::string>& lines)
{
    PrivateXServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "morse_bench: could not start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ScreenReader reader;
    if (!reader.error().empty()) {
        std::fprintf(stderr, "morse_bench: %s\n", reader.error().c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());
    kit::InstallAccessibility();  // the program's own interfaces, as it has them

    QStringList input;
    for (const std::string& line : lines)
        input.append(kit::ToQt(line));
    testing_support::ScriptedDialogs dialogs;  // answers nothing: no box is expected
    ui::DotlinPage page(nullptr, dialogs);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page) || !ScreenReader::waitForBridge()) {
        std::fprintf(stderr, "morse_bench: the page or the accessibility bridge did not come up\n");
        return 1;
    }
    page.Memo1->setPlainText(input.join('\n'));
    input.clear();

    double best[2] = {1e9, 1e9};      // without, with
    double cpu[2] = {1e9, 1e9};       // the same presses' CPU, program, X server and daemons, until quiet
    QString output;
    for (int round = 0; round < 2 * kRounds; ++round) {
        const bool listening = round % 2 == (round / 2) % 2;  // on, off, off, on, on, off
        ScreenReader::setBridgeActive(listening);
        page.Memo2->clear();
        QApplication::processEvents();
        Settle(reader);

        const double cpuBefore = OwnCpuSeconds() + server.cpu() + reader.daemonsCpu();
        QElapsedTimer press;
        press.start();
        page.Button1->click();
        QApplication::processEvents();
        best[listening] = std::min(best[listening], static_cast<double>(press.nsecsElapsed()) * 1e-9);
        Settle(reader);
        cpu[listening] = std::min(cpu[listening], OwnCpuSeconds() + server.cpu() + reader.daemonsCpu() - cpuBefore);

        if (round == 0) {
            output = page.Memo2->toPlainText();
        } else if (page.Memo2->toPlainText() != output) {
            std::fprintf(stderr, "morse_bench: presses with and without a screen reader gave different outputs\n");
            return 1;
        }
    }
    std::fprintf(stderr, "(10 MB press: %.0f ms with a screen reader, %.0f ms without; CPU until quiet %.2f s, %.2f s)\n",
                 best[1] * 1000, best[0] * 1000, cpu[1], cpu[0]);
    std::printf("ratio_press_10mb_with_screen_reader_vs_without: %.3f\n", best[1] / best[0]);
    std::printf("ratio_press_10mb_cpu_until_quiet_with_screen_reader_vs_without: %.3f\n", cpu[1] / cpu[0]);
    return 0;
}

// The same presses with Orca itself listening (see orca_listener.h): the page
// a window on a desktop with Orca, the bridge switched on and off in turn.
int PressWithOrca(int argc, char** argv, const std::vector<std::string>& lines)
{
    OrcaListener orca;
    if (!orca.error().empty()) {
        std::fprintf(stderr, "morse_bench: %s\n", orca.error().c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    kit::RegisterFonts();
    app.setFont(kit::DefaultFont());
    kit::InstallAccessibility();  // the program's own interfaces, as it has them

    QStringList input;
    for (const std::string& line : lines)
        input.append(kit::ToQt(line));
    testing_support::ScriptedDialogs dialogs;  // answers nothing: no box is expected
    ui::DotlinPage page(nullptr, dialogs);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page) || !ScreenReader::waitForBridge()) {
        std::fprintf(stderr, "morse_bench: the page or the accessibility bridge did not come up\n");
        return 1;
    }
    page.Memo1->setPlainText(input.join('\n'));
    input.clear();

    // Until Orca has used no CPU for a while: it has heard everything.
    auto settle = [&orca] {
        QElapsedTimer waited;
        waited.start();
        double last = -1;
        while (waited.elapsed() < 120000) {
            const double now = orca.cpu();
            if (now == last)
                return;
            last = now;
            QTest::qWait(300);
        }
    };
    double best[2] = {1e9, 1e9};  // without, with
    double orcaCpu = 0;           // Orca's, for the presses it heard, until quiet
    QString output;
    for (int round = 0; round < 2 * kRounds; ++round) {
        const bool listening = round % 2 == (round / 2) % 2;  // on, off, off, on, on, off
        ScreenReader::setBridgeActive(listening);
        page.Memo2->clear();
        QApplication::processEvents();
        settle();

        const double orcaBefore = orca.cpu();
        QElapsedTimer press;
        press.start();
        page.Button1->click();
        QApplication::processEvents();
        best[listening] = std::min(best[listening], static_cast<double>(press.nsecsElapsed()) * 1e-9);
        settle();
        if (listening)
            orcaCpu += orca.cpu() - orcaBefore;

        if (round == 0) {
            output = page.Memo2->toPlainText();
        } else if (page.Memo2->toPlainText() != output) {
            std::fprintf(stderr, "morse_bench: presses with and without Orca gave different outputs\n");
            return 1;
        }
    }
    std::fprintf(stderr, "(10 MB press: %.0f ms with Orca, %.0f ms without)\n", best[1] * 1000, best[0] * 1000);
    std::printf("ratio_press_10mb_with_orca_vs_without: %.3f\n", best[1] / best[0]);
    std::printf("press_10mb_orca_cpu_seconds_until_quiet: %.2f\n", orcaCpu / kRounds);
    return 0;
}
