/*
 * Checks the Morse page by typing into its input box, pressing its button and reading the output
 * box. The page translates the rows as the box wraps them, not the typed lines, so much of the
 * code compares Memo1's rows() with ShownRows, an independent reading taken from caret positions.
 * Translated then runs the core translator over such rows to get the expected output. Output piles
 * up from press to press, so a test that expects an exact text starts with a new Dotlin or keeps
 * the earlier output.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "core/morse.h"
#include "kit/controls/label.h"
#include "kit/controls/memo.h"
#include "kit/text/text.h"
#include "scripted_dialogs.h"
#include "ui/dotlinpage.h"

namespace {

using testing_support::ScriptedDialogs;

// The line that closes the output of each press; its length of 37 dashes is part of the expected
// text.
const QString kSeparator(37, QChar('-'));

// A shown page with real key and mouse input.
class Dotlin {
public:
    // The page has no parent and is therefore a window of its own, which must be active before it
    // can take the keyboard focus.
    Dotlin() : page(nullptr, dialogs)
    {
        page.show();
        page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    // Types the text into the input box; "\n" is the Enter key.
    void type(const QString& text)
    {
        page.Memo1->setFocus();
        // Enter is pressed between pieces, not after each one: "a\n" splits into "a" and "" and so
        // gives one Enter, while an empty text gives one empty piece and no key at all.
        const QStringList pieces = text.split('\n');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                QTest::keyClick(page.Memo1, Qt::Key_Return);
            for (QChar ch : pieces[i])
                typeChar(ch);
        }
    }
    // A key that types one character; QTest maps only ASCII characters to keys.
    void typeChar(QChar ch)
    {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(page.Memo1, ch.toLatin1());
            return;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(page.Memo1, &press);
        QApplication::sendEvent(page.Memo1, &release);
    }
    void press() { QTest::mouseClick(page.Button1, Qt::LeftButton); }
    QString output() const { return page.Memo2->toPlainText(); }

    // Has to stay ahead of page, which receives it on construction.
    ScriptedDialogs dialogs;
    ui::DotlinPage page;
};

// Builds the output expected from one press for the given rows. No separator is added here because
// the translator's lines are compared with the whole output of a press, separator included.
QString Translated(const QStringList& rows)
{
    std::vector<std::string> lines;
    for (const QString& row : rows)
        lines.push_back(kit::FromQt(row));
    QString out;
    for (const std::string& line : core::TranslateToMorse(lines))
        out += kit::ToQt(line) + '\n';
    return out;
}

// The rows the box shows, read off where it draws its caret before each character.
QStringList ShownRows(kit::Memo* memo)
{
    QStringList rows;
    for (QTextBlock block = memo->document()->firstBlock(); block.isValid(); block = block.next()) {
        // Characters whose caret has the same top edge share a row. The map is ordered by that
        // edge, so the rows of a paragraph come out from top to bottom.
        std::map<int, QString> byTop;
        const QString text = block.text();
        // An empty paragraph has no character to measure, yet it takes up a row; naming the key is
        // enough to create an empty entry for it.
        if (text.isEmpty())
            byTop[0];
        for (qsizetype i = 0; i < text.size(); ++i) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(i));
            byTop[memo->cursorRect(cursor).top()] += text[i];
        }
        for (const auto& [top, row] : byTop)
            rows.append(row);
    }
    // An empty last row does not count as input: "a\n" gives the single row "a", and an empty box
    // gives no rows. An empty row in the middle, as in "a\n\nb", stays. The list has an entry to
    // look at because a text document holds at least one block.
    if (rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

TEST(DotlinPage, ControlsStandWhereTheyBelongAndStartAsTheyShould)
{
    Dotlin d;
    ui::DotlinPage& p = d.page;
    const std::pair<QWidget*, QRect> places[] = {
        {p.Memo1, {56, 32, 513, 69}},  {p.Memo2, {56, 136, 513, 161}},
        {p.Button1, {490, 4, 75, 25}}, {p.CheckBox1, {384, 8, 97, 17}},
    };
    for (const auto& [control, rect] : places)
        EXPECT_EQ(control->geometry(), rect) << control->objectName().toStdString();
    EXPECT_EQ(p.T->pos(), QPoint(56, 8));
    EXPECT_EQ(p.T->text(), "Text to translate");
    EXPECT_EQ(p.Label4->pos(), QPoint(56, 112));
    EXPECT_EQ(p.Label4->text(), "Translated Text");
    EXPECT_EQ(p.Button1->text(), "Translate");
    EXPECT_EQ(p.CheckBox1->text(), "Back Translate");
    EXPECT_FALSE(p.CheckBox1->isEnabled());
    EXPECT_FALSE(p.CheckBox1->isChecked());
    EXPECT_TRUE(p.Memo2->isReadOnly());
    EXPECT_TRUE(p.Memo2->font().bold());
    EXPECT_FALSE(p.Memo1->font().bold());
    EXPECT_EQ(p.Memo2->palette().color(QPalette::Text), QColor(0, 128, 0));
    EXPECT_EQ(p.Memo1->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_TRUE(d.output().isEmpty());

    // Tab order: input, output, button (the disabled check box takes no focus).
    p.Memo1->setFocus();
    // Tab must leave the memo and not insert a tab character, so the same key moves on from both
    // boxes.
    QTest::keyClick(p.Memo1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.Memo2);
    QTest::keyClick(p.Memo2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.Button1);
}

TEST(DotlinPage, EachPressAppendsOneLinePerInputRowThenTheSeparator)
{
    struct Case {
        QString typed;
        QString appended;
    };
    // Each row opens with "|", and every character adds its code and another "|". A blank has no
    // code, which leaves "||" between words, and accents are dropped, so Č gives the code of C. An
    // empty row is a lone "|", whereas an empty box yields nothing but the separator.
    const Case cases[] = {
        {"", kSeparator + "\n"},
        {"SOS", "|. . .|- - -|. . .|\n" + kSeparator + "\n"},
        {QString::fromUtf8("Ahoj světe"), "|. -|. . . .|- - -|. - - -||. . .|. . . -|.|-|.|\n" + kSeparator + "\n"},
        {QString::fromUtf8("Čaj (3)"), "|- . - .|. -|. - - -||- . - - . -|. . . - -|- . - - . -|\n" + kSeparator + "\n"},
        {"a\n\nb", "|. -|\n|\n|- . . .|\n" + kSeparator + "\n"},
        {"a\n", "|. -|\n" + kSeparator + "\n"},
        {"\n", "|\n" + kSeparator + "\n"},
        // Not in the code page: reaches the rules as "?".
        {QString::fromUtf8("ж"), "|. . - - . .|\n" + kSeparator + "\n"},
    };
    for (const Case& c : cases) {
        // Every case gets a new page because a press appends to what the output box already holds.
        Dotlin d;
        d.type(c.typed);
        d.press();
        EXPECT_EQ(d.output(), c.appended) << c.typed.toStdString();
        EXPECT_EQ(d.page.Memo1->toPlainText(), c.typed);
        EXPECT_TRUE(d.dialogs.shown.empty());
    }
}

TEST(DotlinPage, TranslatesTheRowsAsTheInputBoxWrapsThem)
{
    // The samples wrap in different ways: Czech words break at blanks, 130 letters x have no blank
    // to break at and must be split inside the word, and the last text is full of letter pairs
    // that a font may join into one glyph.
    const QString inputs[] = {
        QString::fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy, ") + QString::fromUtf8("a potom ještě jednou ") +
            "and once more in English, just to be sure it wraps: SOS SOS SOS.",
        QString(130, QChar('x')) + "\nshort\n\n" + QString(40, QChar('-')) + " tail",
        QString("The office files a flat, affluent, fluffy fifty of flimsy flags; ").repeated(3),
    };
    for (const QString& input : inputs) {
        Dotlin d;
        d.type(input);
        const QStringList shown = ShownRows(d.page.Memo1);
        // The right side is the number of typed lines. The second sample has three breaks and so
        // four lines, and it must show at least five rows.
        ASSERT_GT(shown.size(), input.count('\n') + 1) << "the long line must wrap";
        // Blanks at a wrap point must stay in one of the two rows; if one were lost there, the
        // joined rows would be shorter than the input.
        EXPECT_EQ(shown.join(""), QString(input).remove('\n')) << "rows hold every character once";
        EXPECT_EQ(d.page.Memo1->rows(), shown);
        d.press();
        EXPECT_EQ(d.output(), Translated(shown));
    }
}

TEST(DotlinPage, InputRowsFollowTheBoxForLinesOfEveryLengthAroundItsWidth)
{
    // Lines from well inside one row to just over two, in wide, narrow and Czech letters.
    const QString sources[] = {
        QString::fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy. ").repeated(6),
        QString("WMWMWMWMWM mmmm QQQQ ").repeated(10),
        QString("iiiil.lll,iii ").repeated(30),
        QString::fromUtf8("„Ještě“ – řekl… ").repeated(12),
        QString("file flat office affluent ").repeated(10),
        QString("fififi flflfl-ffi ").repeated(14),
        QString("affluent office ffi ffl fif ").repeated(9),
        QString("baffling offices, affluent officials ").repeated(7),
    };
    Dotlin d;
    QStringList lines;
    for (const QString& source : sources) {
        // Takes prefixes of 20, 23, 26 and so on up to 239 characters or the end of the source, so
        // that the wrap point falls at many different places. The second source has only 210
        // characters and stops at 209.
        for (int length = 20; length <= 240 && length <= source.size(); length += 3)
            lines.append(source.left(length));
    }
    // All lines go in at once as paragraphs of one document, so a single comparison covers every
    // length.
    d.page.Memo1->setPlainText(lines.join('\n'));
    const QStringList shown = ShownRows(d.page.Memo1);
    ASSERT_GT(shown.size(), lines.size());
    EXPECT_EQ(d.page.Memo1->rows(), shown);
}

TEST(DotlinPage, InputRowsFollowTheBoxForRandomWordsAndSigns)
{
    // Words, signs where the line-break rules differ (hyphens, slashes, brackets,
    // question marks, dashes, no-break spaces), words the font draws with its fi
    // and fl ligatures, runs of blanks and over-long words.
    const QStringList pieces = {
        "Ahoj", QString::fromUtf8("světe"), "SOS", "a-b", "13:45", "a/b", "(pozn.)", "Dotaz?ano", "x", "WWWW",
        QString::fromUtf8("Příliš"), QString::fromUtf8("žluťoučký"), "iiii", "-", ",", "1234", "e-mail", "50%",
        QString::fromUtf8("„uvozovky“"), QString::fromUtf8("–"), QString::fromUtf8("a b"), "...", "!",
        QString(70, QChar('m')), "file", "flat", "office", "affluent", "fi-fl", "Office,",
    };
    // The fixed seed and the engine's standardised sequence give the same lines on every run, so a
    // failure can be repeated.
    std::mt19937 random(7);
    QStringList lines;
    for (int i = 0; i < 150; ++i) {
        // A target of 20 to 279 characters. The loop stops at the first piece that reaches it, so
        // a line can end up longer, above all when the 70-letter word comes last.
        const int length = 20 + int(random() % 260);
        QString line = random() % 8 == 0 ? "  " : "";
        while (line.size() < length) {
            line += pieces[random() % pieces.size()];
            // One gap in six is two blanks wide, which puts runs of blanks at possible wrap
            // points.
            line += QString(random() % 6 == 0 ? 2 : 1, QChar(' '));
        }
        // Every line ends in a blank at this point. About a third lose one, so rows with and
        // without a trailing blank both occur.
        if (random() % 3 == 0)
            line.chop(1);
        lines.append(line);
    }
    // Lines whose rows end where a model of shaping by pairs goes wrong: after
    // f the font joins fi into one glyph, and f and the joined glyph are not
    // kerned as f and f are.
    lines.append(QString::fromUtf8("  ffi office ĎÁBELSKÉ žluťoučký - AV WWWW ff žluťoučký (pozn.) světe office  "
                                   "tab\t ×÷ a\u00A0b LT ffl 'quoted' "));
    lines.append(QString::fromUtf8("affluent  Wa ... f. ffl Příliša/b  'quoted'  iiii „uvozovky“ (pozn.) (fi) ffi  ×÷ "
                                   "ĎÁBELSKÉ f Ahoj f Příliš r, ff ĎÁBELSKÉ Office,e-mail r, ... office a/b e-mail "
                                   "SOS  ×÷office §1  světe a\u00A0b (fi)ĎÁBELSKÉ To flatTo Office, fifl Ahoj  "
                                   "Dotaz?ano V.A. "));
    Dotlin d;
    d.page.Memo1->setPlainText(lines.join('\n'));
    EXPECT_EQ(d.page.Memo1->rows(), ShownRows(d.page.Memo1));
}

TEST(DotlinPage, ALargeInputArrivesWholeAndInOrderAfterTheEarlierOutput)
{
    Dotlin d;
    d.type("SOS");
    d.press();
    const QString earlier = d.output();
    // Some megabytes of output, with empty lines, wrapped lines and a last line break.
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines.append(i % 7 == 0 ? QString() : QString::fromUtf8("řádek %1 ").arg(i).repeated(1 + i % 13));
    // The empty last entry makes the joined text end in a line break, which must not add a row of
    // its own.
    lines.append(QString());
    d.page.Memo1->setPlainText(lines.join('\n'));
    d.press();
    const QStringList rows = d.page.Memo1->rows();
    ASSERT_GT(rows.size(), lines.size() - 1) << "some lines wrap";
    // The earlier block has to come first and unchanged, so the comparison covers the order as
    // well as the completeness of the new text.
    EXPECT_EQ(d.output(), earlier + Translated(rows));
}

TEST(DotlinPage, TwoPressesAppendTheBlockTwiceAndTheOutputStaysCopyableOnly)
{
    Dotlin d;
    d.type("SOS\nsos");
    d.press();
    d.press();
    // Upper and lower case give the same code, so both input rows translate to the same line.
    const QString block = "|. . .|- - -|. . .|\n|. . .|- - -|. . .|\n" + kSeparator + "\n";
    EXPECT_EQ(d.output(), block + block);

    // Typing and pasting into the output box change nothing; selecting and copying work.
    d.page.Memo2->setFocus();
    QTest::keyClicks(d.page.Memo2, "xyz");
    QTest::keyClick(d.page.Memo2, Qt::Key_Backspace);
    QTest::keyClick(d.page.Memo2, Qt::Key_Delete);
    // The clipboard is given a different text first, so finding the block there further down
    // proves that the copy worked and not just that the paste was ignored.
    QApplication::clipboard()->setText("pasted");
    QTest::keyClick(d.page.Memo2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.output(), block + block);
    // The selection made here stays in place until the last press, which would overwrite the whole
    // output if it wrote at the selection and not at the end.
    QTest::keyClick(d.page.Memo2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d.page.Memo2, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), block + block);

    // A later press still appends at the end, whatever was selected.
    d.press();
    EXPECT_EQ(d.output(), block + block + block);
}

// An empty clipboard (no one owns it, as after a fresh start of the desktop)
// pastes nothing; a text pastes over the selection as typing would.
TEST(DotlinPage, PastingIntoTheInputBoxFromAnEmptyOrAFilledClipboard)
{
    Dotlin d;
    d.type("ab");
    // An object without any format stands for a clipboard that has an owner but nothing to paste.
    // The clipboard takes ownership, so it is not deleted here.
    QApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(d.page.Memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.page.Memo1->toPlainText(), "ab");

    QApplication::clipboard()->clear();
    QTest::keyClick(d.page.Memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.page.Memo1->toPlainText(), "ab");

    // Offers the same clipboard entry as HTML and as plain text with different words, so the
    // result shows which of the two was pasted.
    auto* rich = new QMimeData;
    rich->setHtml("<b>bold</b>");
    rich->setText("plain");
    QApplication::clipboard()->setMimeData(rich);
    // The cursor stands behind "ab", so Shift+Left selects the b that the paste then replaces.
    QTest::keyClick(d.page.Memo1, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(d.page.Memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.page.Memo1->toPlainText(), "aplain") << "the text of the clipboard, over the selected b";
    // Replacing a selection is a removal and an insertion; a single undo must take back both, or
    // the box would be left with "a".
    QTest::keyClick(d.page.Memo1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.page.Memo1->toPlainText(), "ab") << "one edit, undone as one";
}

}  // namespace
