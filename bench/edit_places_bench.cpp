// Edit boxes: what finding the places of the characters a box shows costs a
// screen reader's first question after the text changed, for a box holding
// as much as it takes (32767 characters) with the caret at its end.
//
// ratio_edit_places_vs_layout.left_to_right, .right_to_left, .both_ways: the
//   first character's place asked of the box's accessible interface, which
//   finds the places of the characters on show, against the reference: the
//   same text laid out once in one line in the box's font with QTextLayout,
//   the least any answer about where a character is drawn must do. Texts of
//   Czech words, of Hebrew words, and of Czech, Hebrew and Arabic words with
//   digits among them. Best of alternating runs in this process. The box
//   must place some characters, no more than its width holds.
//
// The program exits 1 when one of its own checks fails.
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "kit/controls/accessible.h"
#include "kit/controls/edit.h"

namespace {

double Layout(const QString& text, const QFont& font)
{
    QElapsedTimer clock;
    clock.start();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const double ms = clock.nsecsElapsed() / 1e6;
    return line.isValid() ? ms : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kit::InstallAccessibility();
    QWidget window;
    auto* edit = new kit::Edit(&window);
    edit->setGeometry(10, 10, 400, 22);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    struct Way {
        const char* name;
        QString words;
    };
    const Way ways[] = {
        {"left_to_right", QString("Ahoj sv\u011bte ")},
        {"right_to_left", QString::fromUtf8("שלום עולם ")},
        {"both_ways", QString::fromUtf8("Ahoj שלום 123 světe مرحبا 45 ")},
    };
    int faults = 0;
    for (const Way& way : ways) {
        const QString text = way.words.repeated(32767 / int(way.words.size()) + 1).left(32767);
        double best = std::numeric_limits<double>::max();
        double reference = std::numeric_limits<double>::max();
        for (int run = 0; run < 5; ++run) {
            // The places found for the last run are kept until the text changes.
            QAccessibleTextInterface* places = QAccessible::queryAccessibleInterface(edit)->textInterface();
            edit->clear();
            places->characterRect(0);
            edit->setText(text);
            edit->setCursorPosition(int(text.size()));
            edit->repaint();
            QElapsedTimer clock;
            clock.start();
            places->characterRect(0);
            best = std::min(best, clock.nsecsElapsed() / 1e6);
            reference = std::min(reference, Layout(text, edit->font()));
            if (run == 0) {
                int placed = 0;
                for (int i = 0; i < int(text.size()); ++i)
                    placed += !places->characterRect(i).isNull();
                if (placed == 0 || placed > edit->width()) {
                    std::fprintf(stderr, "%s: %d characters placed\n", way.name, placed);
                    ++faults;
                }
            }
        }
        if (reference <= 0) {
            std::fprintf(stderr, "%s: the reference laid out no line\n", way.name);
            ++faults;
            continue;
        }
        std::printf("ratio_edit_places_vs_layout.%s: %.3f\n", way.name, best / reference);
    }
    return faults ? 1 : 0;
}
