// A text box holding megabytes, read as a screen reader reads it: every unit
// around an offset (character, word, sentence, line, paragraph; at, before and
// after it) answers as Qt's own text cursor finds it, at the start, in the
// middle and at the end; the whole text is answered only up to a bounded
// window; the caret, the count, and the places of the characters on screen
// are right.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>

#include "kit/controls/accessible.h"
#include "kit/controls/memo.h"
#include "kit/text/fonts.h"

namespace {

// The most characters the box answers one request with.
constexpr int kWindow = 64 * 1024;

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// What Qt's own text cursor makes of the document: the reference.
std::pair<int, int> QtBounds(QTextDocument* doc, int offset, QAccessible::TextBoundaryType type)
{
    QTextCursor cursor(doc);
    cursor.setPosition(offset);
    return QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
}

QString QtText(QTextDocument* doc, int from, int to)
{
    QTextCursor cursor(doc);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
}

// Morse lines as a translation makes them, of every length up to several rows.
QString MorseLines(int lines)
{
    const char* codes[] = {". -", "- . . .", "- . - .", ". . .", "- - -", ".", "", "- . - - . -"};
    std::mt19937 random(7);
    QString text;
    for (int i = 0; i < lines; ++i) {
        text += '|';
        const int length = int(random() % 120);
        for (int c = 0; c < length; ++c)
            text += QString(codes[random() % std::size(codes)]) + '|';
        text += '\n';
    }
    return text + QString(37, QChar('-')) + '\n';
}

// One paragraph of sentences with no line break, as a large paste may be.
QString Paste(int characters)
{
    const char* words[] = {"Ahoj", "sv\u011bte,", "(pozn.)", "13:45", "republika", "a/b", "konec.", "Brno!", "--"};
    std::mt19937 random(11);
    QString text;
    while (text.size() < characters)
        text += QString(words[random() % std::size(words)]) + ' ';
    return text;
}

class LargeTextBox : public ::testing::Test {
protected:
    LargeTextBox()
    {
        kit::InstallAccessibility();
        window.resize(640, 480);
        // The translation page's two boxes.
        output = new kit::Memo(&window);
        output->setGeometry(56, 136, 513, 161);
        output->setFont(kit::Tahoma(11, true));
        output->setReadOnly(true);
        output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        input = new kit::Memo(&window);
        input->setGeometry(56, 32, 513, 69);
        input->setFont(kit::Tahoma(11));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        {
            kit::Memo::Append append(*output);
            append.add(MorseLines(6000));
        }
        input->insertPlainText(Paste(300 * 1024));
        QApplication::processEvents();
    }
    QWidget window;
    kit::Memo* output = nullptr;
    kit::Memo* input = nullptr;
};

QString Kind(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::CharBoundary: return "character";
    case QAccessible::WordBoundary: return "word";
    case QAccessible::SentenceBoundary: return "sentence";
    case QAccessible::LineBoundary: return "line";
    case QAccessible::ParagraphBoundary: return "paragraph";
    default: return "other";
    }
}

// Every unit at, before and after `offset` in `memo` as Qt's cursor finds it.
// A unit longer than the window (a paragraph of the paste) is answered by a
// piece of it, at most the window, holding the offset.
void ExpectUnitsAsQtFindsThem(kit::Memo* memo, int offset, const std::string& where)
{
    QAccessibleTextInterface* text = Of(memo)->textInterface();
    ASSERT_NE(text, nullptr);
    QTextDocument* doc = memo->document();
    for (auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                      QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
        const auto at = QtBounds(doc, offset, type);
        const std::pair<std::string, std::pair<int, int>> expected[] = {
            {"at", at},
            {"before", QtBounds(doc, at.first > 0 ? at.first - 1 : offset, type)},
            {"after", QtBounds(doc, at.second, type)},
        };
        for (const auto& [how, range] : expected) {
            SCOPED_TRACE(where + ": the " + Kind(type).toStdString() + " " + how + " offset " + std::to_string(offset));
            int start = -1, end = -1;
            const QString got = how == "at"       ? text->textAtOffset(offset, type, &start, &end)
                                : how == "before" ? text->textBeforeOffset(offset, type, &start, &end)
                                                  : text->textAfterOffset(offset, type, &start, &end);
            EXPECT_EQ(got, QtText(doc, start, end)) << "the text is not that of the range given";
            if (range.second - range.first <= kWindow) {
                EXPECT_EQ(std::make_pair(start, end), range);
            } else {
                EXPECT_LE(range.first, start);
                EXPECT_LE(end, range.second);
                EXPECT_LE(end - start, kWindow);
            }
        }
    }
}

TEST_F(LargeTextBox, UnitsAroundAnOffsetReadAsQtFindsThemAtStartMiddleAndEnd)
{
    for (kit::Memo* memo : {output, input}) {
        const std::string box = memo == output ? "output" : "paste";
        const int count = memo->document()->characterCount() - 1;
        const QTextBlock middle = memo->document()->findBlock(count / 2);
        const int offsets[] = {0, 1, 5, count / 2, middle.position(), middle.position() + middle.length() - 1,
                               count - 40, count - 1, count};
        for (int offset : offsets)
            ExpectUnitsAsQtFindsThem(memo, offset, box);
    }
}

// The rows of a long line are the box's own: where it wraps, a line ends.
TEST_F(LargeTextBox, LinesAreTheRowsTheBoxWrapsInto)
{
    QTextDocument* doc = output->document();
    QTextBlock block = doc->findBlock(doc->characterCount() / 2);
    while (block.length() < 600)
        block = block.next();
    output->setTextCursor(QTextCursor(block));  // the box shows it
    QApplication::processEvents();
    ASSERT_GT(block.layout()->lineCount(), 2);
    QAccessibleTextInterface* text = Of(output)->textInterface();
    for (int row = 0; row < block.layout()->lineCount(); ++row) {
        const QTextLine line = block.layout()->lineAt(row);
        int start = -1, end = -1;
        text->textAtOffset(block.position() + line.textStart() + 1, QAccessible::LineBoundary, &start, &end);
        EXPECT_EQ(start, block.position() + line.textStart()) << "row " << row;
        EXPECT_GE(end, start + line.textLength() - 1) << "row " << row;
        EXPECT_LE(end, start + line.textLength()) << "row " << row;
    }
}

TEST_F(LargeTextBox, TheWholeTextIsAnsweredOnlyUpToTheWindow)
{
    for (kit::Memo* memo : {output, input}) {
        SCOPED_TRACE(memo == output ? "output" : "paste");
        QAccessibleTextInterface* text = Of(memo)->textInterface();
        QTextDocument* doc = memo->document();
        const int count = text->characterCount();
        EXPECT_EQ(count, memo->toPlainText().size());
        ASSERT_GT(count, 4 * kWindow);

        const struct {
            int from, to, answered;
        } ranges[] = {
            {0, count, kWindow},
            {0, -1, 0},  // an end before the start
            {count / 2 - 50, count / 2 + 50, 100},
            {count / 2, count, kWindow},
            {count - 70, count, 70},
            {count - 70, count + 5, 70},
        };
        for (const auto& range : ranges) {
            const QString got = text->text(range.from, range.to);
            EXPECT_EQ(got.size(), range.answered) << range.from << ".." << range.to;
            EXPECT_EQ(got, QtText(doc, range.from, range.from + range.answered)) << range.from << ".." << range.to;
        }
        const QString value = Of(memo)->text(QAccessible::Value);
        EXPECT_EQ(value, QtText(doc, 0, kWindow)) << "the value is the text's first window";
    }
}

TEST_F(LargeTextBox, CaretAndSelectionAreTheBoxs)
{
    QAccessibleTextInterface* text = Of(output)->textInterface();
    const int count = text->characterCount();
    for (int at : {0, count / 2, count}) {
        QTextCursor cursor(output->document());
        cursor.setPosition(at);
        output->setTextCursor(cursor);
        EXPECT_EQ(text->cursorPosition(), at);
    }
    text->setSelection(0, count / 2, count / 2 + 9);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(count / 2, count / 2 + 9));
    EXPECT_EQ(text->selectionCount(), 1);
    EXPECT_EQ(output->textCursor().selectedText().size(), 9);
    text->setCursorPosition(7);
    EXPECT_EQ(output->textCursor().position(), 7);
    EXPECT_EQ(text->selectionCount(), 0);
}

// A shown character is where the box draws it, and that point finds it again;
// one the box does not show is placed, at no cost, as rows of a scroll view
// would be, but beyond the window's edge: above it before the view, below it
// after, lower the later it comes, so that a search of single characters'
// places finds the shown rows. The paste's
// paragraph is shown only in its last rows, where the caret is; the output is
// seen at its start and in its middle.
TEST_F(LargeTextBox, ShownCharactersHaveTheirPlaceTheRestOneAboveOrBelow)
{
    for (const bool middle : {false, true}) {
        QTextCursor caret(output->document());
        caret.setPosition(middle ? output->document()->characterCount() / 2 : 0);
        output->setTextCursor(caret);
        QApplication::processEvents();
        for (kit::Memo* memo : {output, input}) {
            SCOPED_TRACE(std::string(memo == output ? "output" : "paste") + (middle ? " in the middle" : ""));
            QAccessibleTextInterface* text = Of(memo)->textInterface();
            const QWidget* viewport = memo->viewport();
            const QRect shown(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
            // The first characters of the rows the box shows, top to bottom, as it finds them.
            std::vector<int> offsets;
            for (int y = 3; y < viewport->height() - 3; y += 14) {
                offsets.push_back(memo->cursorForPosition(QPoint(3, y)).position());
                offsets.push_back(memo->cursorForPosition(QPoint(60, y)).position());
            }
            int previousTop = INT_MIN;
            for (int offset : offsets) {
                const QRect place = text->characterRect(offset);
                ASSERT_FALSE(place.isEmpty()) << offset;
                EXPECT_TRUE(shown.intersects(place)) << offset;
                // A narrow character's place, rounded out to whole pixels, may
                // have its middle on the one before.
                EXPECT_NEAR(text->offsetAtPoint(place.center()), offset, middle ? 1 : 0);
                QTextCursor at(memo->document());
                at.setPosition(offset);
                const QPoint drawn = viewport->mapToGlobal(memo->cursorRect(at).topLeft());
                EXPECT_NEAR(place.left(), drawn.x(), 2) << offset;
                EXPECT_NEAR(place.top(), drawn.y(), 2) << offset;
                EXPECT_GE(place.top(), previousTop) << "rows read top to bottom";
                previousTop = place.top();
            }
            // Out of view, from the text's start to its end: in order, a row
            // lower for each later paragraph, and off the window, not even
            // touching it, so that a screen reader that reads whatever lies
            // in the window does not read them over the controls beside.
            const QRect windowEdges(window.mapToGlobal(QPoint(0, 0)), window.size());
            const int count = text->characterCount();
            // The first character of the top row, partly shown, and the last of the bottom one.
            const int first = memo->cursorForPosition(QPoint(0, 0)).position();
            const int last = memo->cursorForPosition(QPoint(viewport->width() - 1, viewport->height() - 1)).position();
            const int rowHeight = text->characterRect(offsets.front()).height();
            std::vector<int> around = {0, 1, first / 2, first - 40, first - 1, last + 2, last + 200,
                                       (last + count) / 2, count - 2, count - 1};
            around.erase(std::remove_if(around.begin(), around.end(),
                                        [&](int o) { return o < 0 || o >= count || (o >= first && o <= last + 1); }),
                         around.end());
            int previous = -1;
            QRect before;
            for (int offset : around) {
                const QRect place = text->characterRect(offset);
                ASSERT_FALSE(place.isEmpty()) << offset;
                EXPECT_FALSE(windowEdges.intersects(place.adjusted(0, -1, 0, 1))) << offset << " at " << place.y();
                EXPECT_EQ(offset < first, place.bottom() < shown.top()) << offset;
                EXPECT_EQ(text->offsetAtPoint(place.center()), -1) << offset;
                if (previous >= 0) {
                    const QTextDocument* doc = memo->document();
                    const int paragraphs = doc->findBlock(offset).blockNumber() - doc->findBlock(previous).blockNumber();
                    EXPECT_GE(place.top(), before.top()) << previous << " then " << offset;
                    if (paragraphs > 1 && (offset < first) == (previous < first))
                        EXPECT_EQ(place.top() - before.top(), paragraphs * rowHeight) << previous << " then " << offset;
                }
                previous = offset;
                before = place;
            }
            EXPECT_TRUE(text->characterRect(count).isEmpty()) << "past the end";
            EXPECT_EQ(text->offsetAtPoint(shown.bottomRight() + QPoint(100, 100)), -1);
            QApplication::processEvents();  // what is shown is found again for the next request
        }
    }
}

// A cut through the bus copies what it removes as a range of text, up to the
// window: a larger one would lose the rest, so it is not done. The output box
// takes no edits.
TEST_F(LargeTextBox, EditsThroughTheBusLoseNothing)
{
    QAccessibleEditableTextInterface* edit = Of(input)->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    const QString before = input->toPlainText();
    edit->deleteText(0, before.size());
    EXPECT_EQ(input->toPlainText().size(), before.size()) << "a cut larger than the window removed text";
    edit->deleteText(0, 5);
    EXPECT_EQ(input->toPlainText(), before.mid(5));
    edit->replaceText(0, input->toPlainText().size(), "SOS");
    EXPECT_EQ(input->toPlainText(), "SOS");

    const QString shown = output->toPlainText();
    Of(output)->editableTextInterface()->insertText(0, "x");
    Of(output)->setText(QAccessible::Value, "x");
    EXPECT_EQ(output->toPlainText(), shown);
}

TEST_F(LargeTextBox, AttributesAreThoseOfTheParagraphAtTheOffset)
{
    QAccessibleTextInterface* text = Of(output)->textInterface();
    const int middle = text->characterCount() / 2;
    int start = -1, end = -1;
    const QString attributes = text->attributes(middle, &start, &end);
    EXPECT_TRUE(attributes.contains("font-weight:bold;")) << attributes.toStdString();
    const QTextBlock block = output->document()->findBlock(middle);
    EXPECT_LE(block.position(), start);
    EXPECT_LE(start, middle);
    EXPECT_LT(middle, end);
    EXPECT_LE(end, block.position() + block.length());
}

}  // namespace
