/*
 * Checks kit::RowBreaker against the row breaks of a real text box. Random paragraphs go into a
 * kit::Memo, whose layout supplies the expected rows; the breaker then gets the same font, row
 * width and tab distance and must split each paragraph it takes at the same places. It may refuse
 * a paragraph, so the first test also demands that enough are taken and wrapped. The second test
 * feeds it texts it has to refuse and the empty paragraph.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <random>
#include <vector>

#include "kit/text/fonts.h"
#include "kit/controls/memo.h"
#include "kit/text/rowbreaker.h"

namespace {

using Rows = std::vector<kit::RowBreaker::Row>;

// The rows the box's own layout gives each paragraph.
std::vector<Rows> LaidOutRows(kit::Memo& memo)
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo.document()->documentLayout());
    std::vector<Rows> all;
    for (QTextBlock block = memo.document()->firstBlock(); block.isValid(); block = block.next()) {
        // Blocks are laid out lazily, so one that was never on screen would otherwise report no
        // lines.
        layout->ensureBlockLayout(block);
        Rows rows;
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            // Both numbers count from the start of the paragraph, not of the document, so they can
            // be compared with the breaker's rows directly.
            rows.push_back({line.textStart(), line.textLength()});
        }
        all.push_back(rows);
    }
    return all;
}

// The same seed gives the same paragraphs on every platform: the sequence of mt19937 is fixed by
// the standard, and the remainders avoid the library's own distributions.
QStringList RandomParagraphs(unsigned seed, int count)
{
    // Words and signs whose widths, kerning pairs, ligatures and break rules
    // differ, tabs, runs of blanks, and words too long for a row.
    const QStringList pieces = {
        "Ahoj", QString::fromUtf8("světe"), "SOS", "a-b", "13:45", "a/b", "(pozn.)", "Dotaz?ano", "x", "WWWW",
        QString::fromUtf8("Příliš"), QString::fromUtf8("žluťoučký"), "iiii", "-", ",", "1234", "e-mail", "50%",
        QString::fromUtf8("„uvozovky“"), QString::fromUtf8("–"), QString::fromUtf8("a\u00A0b"), "...", "!", "AV",
        "To", "Wa", "Ty", "LT", "f.", "r,", "\t", "tab\t", QString::fromUtf8("ĎÁBELSKÉ"), "yj", "V.A.", "'quoted'",
        QString::fromUtf8("§1"), QString::fromUtf8("×÷"), QString::fromUtf8("ťŤľĽ"),
        // The font joins f and i, f and l into one glyph each.
        "file", "flat", "office", "affluent", "fifl", "Office,", "fi-fl", "(fi)", "f", "ff", "ffi", "ffl",
    };
    const QString tooLong(60, QChar('m'));
    std::mt19937 random(seed);
    QStringList paragraphs;
    for (int i = 0; i < count; ++i) {
        // A target of 0 to 299 characters. The last piece may overshoot it, and a target of 0
        // leaves the paragraph empty or just two blanks.
        const int length = int(random() % 300);
        QString paragraph = random() % 10 == 0 ? "  " : "";
        while (paragraph.size() < length) {
            paragraph += random() % 150 ? pieces[random() % pieces.size()] : tooLong;
            // One piece in seven gets no blank after it and runs into the next, which makes pairs
            // and break places that the list alone lacks.
            if (random() % 7)
                paragraph += QString(random() % 6 == 0 ? 2 : 1, QChar(' '));
        }
        paragraphs.append(paragraph);
    }
    return paragraphs;
}

TEST(RowBreaker, SplitsEveryParagraphItTakesExactlyAsTheBoxLaysItOut)
{
    struct Box {
        QFont font;
        int width;
    };
    const Box boxes[] = {
        {kit::Tahoma(11), 513},
        {kit::Tahoma(11), 200},
        {kit::Tahoma(11, true), 513},
        {kit::Tahoma(11, true), 131},
        {kit::DefaultFont(), 377},
    };
    unsigned seed = 1;
    for (const Box& box : boxes) {
        kit::Memo memo;
        memo.setFont(box.font);
        memo.resize(box.width, 80);
        memo.show();
        // Each box gets its own seed and so its own texts. No piece holds a newline, so every
        // paragraph becomes exactly one block.
        const QStringList paragraphs = RandomParagraphs(seed++, 3000);
        memo.setPlainText(paragraphs.join('\n'));
        QApplication::processEvents();
        const std::vector<Rows> expected = LaidOutRows(memo);
        ASSERT_EQ(expected.size(), std::size_t(paragraphs.size()));

        // The box is wider than its rows, so the row width is taken from the layout. LaidOutRows
        // has already run, so the first block has a row even if it is empty.
        const QTextLine firstRow = memo.document()->firstBlock().layout()->lineAt(0);
        kit::RowBreaker breaker(memo.document()->defaultFont(), firstRow.width(),
                                memo.document()->defaultTextOption().tabStopDistance());
        int taken = 0;
        int wrapped = 0;
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            Rows rows;
            if (!breaker.split(paragraphs[i], rows)) {
                EXPECT_TRUE(rows.empty());
                continue;
            }
            ++taken;
            wrapped += rows.size() > 1;
            const Rows& want = expected[std::size_t(i)];
            // Rows are compared as bracketed text so that a failure shows where the splits differ:
            // {0, 5} and {5, 3} over "Ahoj SOS" give "[Ahoj ][SOS]".
            auto show = [&](const Rows& split) {
                std::string text;
                for (const kit::RowBreaker::Row& row : split)
                    text += "[" + paragraphs[i].mid(row.start, row.length).toStdString() + "]";
                return text;
            };
            EXPECT_EQ(show(rows), show(want)) << "width " << box.width << ", paragraph " << i;
        }
        // Most paragraphs are taken, wrapped ones among them; the rest are laid out.
        EXPECT_GT(taken, paragraphs.size() / 2) << "width " << box.width;
        // Keeps the comparison from passing on single rows alone: with 2000 paragraphs taken, at
        // least 501 must have wrapped.
        EXPECT_GT(wrapped, taken / 4) << "width " << box.width;
    }
}

TEST(RowBreaker, RefusesWhatItCannotVouchFor)
{
    kit::Memo memo;
    memo.setFont(kit::Tahoma(11));
    memo.resize(200, 80);
    const qreal width = 150;
    kit::RowBreaker breaker(memo.document()->defaultFont(), width, 80);
    const QString refused[] = {
        QString(80, QChar('m')),                       // wider than a row: cut anywhere
        "word " + QString(40, QChar('m')),             // the same, on the second row
        QString::fromUtf8("ж and more"),               // outside the code page
        QString("soft") + QChar(0xAD) + "hyphen",      // a soft hyphen
        "line" + QString(QChar::LineSeparator) + "x",  // a soft line break
        QString(5000, QChar('a')),                     // too long to be shaped in one piece
    };
    for (const QString& paragraph : refused) {
        // A marker row put in beforehand: a refusal that cleared the vector or appended to it
        // would change the count.
        Rows rows{{7, 7}};
        EXPECT_FALSE(breaker.split(paragraph, rows)) << paragraph.left(60).toStdString();
        EXPECT_EQ(rows.size(), 1u) << "rows already there stay as they were";
    }
    Rows rows;
    ASSERT_TRUE(breaker.split(QString(), rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].length, 0) << "an empty paragraph is one empty row";
}

}  // namespace
