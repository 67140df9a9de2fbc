/*
 * Checks the kit's list box, its visible form of control characters, the translation of key events
 * to characters, and an editable combo box that completes typed text from its items. The combo
 * tests share a fixture that shows and activates a window, focuses the box and logs each reported
 * character with the text held at that moment. Keys are sent to the box or to its open list; the
 * tests then compare text, selection, current index and log. Derived fixtures differ only in the
 * items they supply.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "kit/controls/combobox.h"
#include "kit/controls/listbox.h"

namespace {

TEST(ListBox, AppendingKeepsTheViewWhereItWas)
{
    kit::ListBox list;
    list.resize(217, 265);
    list.show();
    for (int i = 0; i < 15; ++i)
        list.addLine(QString("line %1").arg(i));
    EXPECT_EQ(list.visualItemRect(list.item(0)).height(), 13);
    EXPECT_FALSE(list.verticalScrollBar()->isVisible()) << "15 lines of 13 pixels fit in 265";

    // Forty lines of 13 pixels need 520, more than the 265 available, so the vertical bar must
    // appear. Events are processed before the checks because item views put off part of their
    // layout to the event loop.
    for (int i = 15; i < 40; ++i)
        list.addLine(QString("line %1").arg(i));
    QApplication::processEvents();
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    EXPECT_EQ(list.verticalScrollBar()->value(), 0) << "the new lines are not scrolled into view";

    // The bar counts in lines, so 5 puts row 5 at the top. The click at y = 6 further down relies
    // on this: it falls in the first visible row.
    list.verticalScrollBar()->setValue(5);
    list.addLine("one more");
    QApplication::processEvents();
    EXPECT_EQ(list.verticalScrollBar()->value(), 5);
    EXPECT_EQ(list.count(), 41);
    EXPECT_EQ(list.line(40), "one more");
    // With 41 lines the last index is 40; one past it gives an empty string.
    EXPECT_EQ(list.line(41), QString());

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 6));
    EXPECT_EQ(list.currentRow(), 5) << "the top visible line is selectable";
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(ListBox, ControlCharactersAreDrawnVisibly)
{
    // Codes below 32 are shown as a caret and the character 64 places higher: 8 becomes H (72) and
    // 27 becomes [ (91). 0x7F has its own form, 0x81 is written in hex, and printable text passes
    // unchanged.
    const struct {
        QString stored;
        QString shown;
    } cases[] = {
        {"[A]", "[A]"},
        {QString("[") + QChar(8) + "]", "[^H]"},
        {QString("[") + QChar(0) + "]", "[^@]"},
        {QString("[") + QChar(27) + "]", "[^[]"},
        {QString("[") + QChar(0x7F) + "]", "[^?]"},
        {QString("[") + QChar(0x81) + "]", "[^81]"},
        {QString::fromUtf8("[č ]"), QString::fromUtf8("[č ]")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::VisibleText(c.stored), c.shown) << c.shown.toStdString();
}

TEST(TypedCharacter, KeysGiveTheCharactersOfAClassicKeyboard)
{
    // An empty optional means the key gives no character, which differs from U'\0', the result of
    // Ctrl+@. With Ctrl held the key decides, not the event's text: Ctrl+A gives 1 whether the
    // text is "\x01" or "a", and Ctrl+Z gives 26 from an empty text.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::optional<char32_t> ch;
    } cases[] = {
        {Qt::Key_A, {}, "a", U'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", U'A'},
        {Qt::Key_Space, {}, " ", U' '},
        {Qt::Key_unknown, {}, QString::fromUtf8("č"), U'č'},
        {Qt::Key_Backspace, {}, "\b", U'\b'},
        {Qt::Key_Backspace, {}, "", U'\b'},
        {Qt::Key_Return, {}, "\r", U'\r'},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", U'\r'},
        {Qt::Key_Escape, {}, "\x1b", U'\x1b'},
        {Qt::Key_Tab, {}, "\t", U'\t'},
        {Qt::Key_A, Qt::ControlModifier, "\x01", U'\x01'},
        {Qt::Key_A, Qt::ControlModifier, "a", U'\x01'},  // as some platforms report it
        {Qt::Key_Z, Qt::ControlModifier, "", U'\x1a'},
        {Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, "", U'\0'},
        {Qt::Key_BracketLeft, Qt::ControlModifier, "", U'\x1b'},
        {Qt::Key_1, Qt::ControlModifier, "1", std::nullopt},
        {Qt::Key_Delete, {}, "\x7f", std::nullopt},
        {Qt::Key_Left, {}, "", std::nullopt},
        {Qt::Key_F5, {}, "", std::nullopt},
        {Qt::Key_Shift, Qt::ShiftModifier, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.text);
        EXPECT_EQ(kit::TypedCharacter(event), c.ch) << "key " << c.key << " text " << c.text.toStdString();
    }
}

// A combo box in a window with the keyboard focus, filled with items, and a log
// of what the box held each time it reported a character.
class Combo : public ::testing::Test {
protected:
    explicit Combo(const QStringList& items = {})
    {
        box = new kit::ComboBox(&window);
        box->setGeometry(0, 0, 217, 21);
        box->addItems(items);
        // The text is read inside the signal handler, so the log shows whether the box reports a
        // character before or after acting on it.
        QObject::connect(box, &kit::ComboBox::characterReceived, [this](char32_t ch) {
            seen.push_back({ch, box->text()});
        });
        window.show();
        window.activateWindow();
        // A widget has the keyboard focus only while its window is active, so the wait comes
        // before setFocus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    // Leaves everything selected, so the next typed character replaces the text instead of
    // extending it.
    void setText(const QString& text)
    {
        box->setText(text);
        box->lineEdit()->selectAll();
    }
    // Characters outside Latin-1 would turn into 0 here, so only pass ones that fit; the composed
    // text test sends its č through an input method event instead.
    void type(const QString& keys)
    {
        for (QChar ch : keys)
            QTest::keyClick(box, ch.toLatin1());
    }
    QString selected() const { return box->lineEdit()->selectedText(); }

    struct Seen {
        char32_t ch;
        QString textBefore;
    };
    QWidget window;
    // Owned by the window as its child, and deleted with it.
    kit::ComboBox* box;
    std::vector<Seen> seen;
};

// 257 strings, each equal to its own index, so a test can read the expected index straight from
// the text.
QStringList Numbers()
{
    QStringList out;
    for (int n = 0; n <= 256; ++n)
        out.append(QString::number(n));
    return out;
}

class NumberCombo : public Combo {
protected:
    // The second copy puts each number n at index n + 257 as well, so a current index tells which
    // copy was matched.
    NumberCombo() : Combo(Numbers() + Numbers()) {}
};

TEST_F(NumberCombo, TypedDigitsCompleteAgainstTheFirstMatchingItem)
{
    setText("Char Search - enter char to search");
    type("7");
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(box->currentIndex(), 7);
    EXPECT_EQ(selected(), "");
    type("5");
    EXPECT_EQ(box->text(), "75");
    EXPECT_EQ(box->currentIndex(), 75) << "the first of the two copies";

    setText("x");
    type("2");
    EXPECT_EQ(box->text(), "2");
    type("5");
    EXPECT_EQ(box->text(), "25");
    type("6");
    EXPECT_EQ(box->text(), "256");
    // "256" is complete and no item begins with "2561", so the text grows while the current index
    // stays at the last match.
    type("1");
    EXPECT_EQ(box->text(), "2561") << "no item matches: typed as in any edit box";
    EXPECT_EQ(box->currentIndex(), 256);

    // One entry for each of the six typed keys; the setText calls add none.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].ch, U'7');
    EXPECT_EQ(seen[0].textBefore, "Char Search - enter char to search") << "reported before the box handles it";
    EXPECT_EQ(seen[1].textBefore, "7");
}

TEST_F(NumberCombo, CompletionSelectsTheAddedRest)
{
    setText("");
    type("1");
    EXPECT_EQ(box->text(), "1");
    setText("abc");
    box->lineEdit()->setSelection(0, 3);
    type("3");
    EXPECT_EQ(box->text(), "3");

    // "1" then "2" with the caret left of the "1": the formed text is the
    // whole text followed by the character, wherever the caret stands.
    setText("1");
    // Moving the caret also drops the selection that setText made; otherwise the "2" would replace
    // the "1".
    box->lineEdit()->setCursorPosition(0);
    type("2");
    EXPECT_EQ(box->text(), "12");
}

TEST_F(NumberCombo, BackspaceDeletesTheSelectionOrTheCharacterBeforeTheCaret)
{
    setText("");
    type("2");
    EXPECT_EQ(box->text(), "2");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    setText("whole");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "") << "the selection";
    // Calls the box itself, not the fixture's helper, which would select the whole text. With the
    // caret at 2, Backspace removes the "b".
    box->setText("abc");
    box->lineEdit()->setCursorPosition(2);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "ac");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].ch, U'\b');
    EXPECT_EQ(seen[3].textBefore, "abc");
}

TEST_F(NumberCombo, EveryControlCharacterIsReportedAndEnterAddsNothing)
{
    setText("12");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Escape);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Left and Delete give no character, so five keys leave three entries in the log.
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Delete);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].ch, U'\r');
    EXPECT_EQ(seen[1].ch, U'\x1b');
    EXPECT_EQ(seen[2].ch, U'\x01');
    // Two copies of 257 items: Enter has inserted nothing.
    EXPECT_EQ(box->count(), 514);
}

TEST_F(NumberCombo, ChoosingFromTheListPutsItsTextAndReportsNoCharacter)
{
    setText("Char Search - enter char to search");
    // Eight pixels in from the right edge is on the drop-down button, not in the text field.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, 10));
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible()) << "a click on the button opens the list and leaves it open";
    const QRect first = view->visualRect(view->model()->index(3, 0));
    EXPECT_EQ(first.height(), 13);
    // The pointer travels to the item first: until it has moved away from
    // where the list was opened, Qt takes a release on the list for the end
    // of the opening click.
    QMouseEvent travel(QEvent::MouseMove, QPointF(first.center()),
                       view->viewport()->mapToGlobal(QPointF(first.center())), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &travel);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(box->text(), "3");
    EXPECT_TRUE(seen.empty());
}

TEST_F(NumberCombo, TypingWhileTheListIsDownStillTypesIntoTheBox)
{
    setText("Char Search - enter char to search");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, 10));
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible());
    // The keys go to the open list, yet they must reach the edit text, the completion and the log
    // as if typed in the box.
    QTest::keyClick(view, '1');
    QTest::keyClick(view, '2');
    EXPECT_EQ(box->text(), "12");
    EXPECT_EQ(view->currentIndex().row(), 12) << "the list follows the completion";
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "1");
    // Escape does two things: it closes the list and is still reported as a character, the fourth
    // in the log.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].ch, U'1');
    EXPECT_EQ(seen[2].ch, U'\b');
    EXPECT_EQ(seen[3].ch, U'\x1b');
}

TEST_F(NumberCombo, ComposedTextIsHandledCharacterByCharacter)
{
    setText("");
    QInputMethodEvent composed({}, {});
    // One commit carries two characters. "1" matches an item by itself; "1č" matches none, so the
    // č is simply added.
    composed.setCommitString(QString::fromUtf8("1č"));
    QApplication::sendEvent(box, &composed);
    EXPECT_EQ(box->text(), QString::fromUtf8("1č"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].ch, U'1');
    EXPECT_EQ(seen[1].ch, U'č');
    EXPECT_EQ(seen[1].textBefore, "1") << "completed against the items first";
}

class SpeedCombo : public Combo {
protected:
    SpeedCombo()
        : Combo({QString::fromUtf8("Dětský"), QString::fromUtf8("Pomalý"), QString::fromUtf8("Normální"),
                 QString::fromUtf8("Rychlý"), QString::fromUtf8("Extrémní")})
    {
    }
};

TEST_F(SpeedCombo, CompletionIgnoresCaseButKeepsTheTypedLetters)
{
    setText(QString::fromUtf8("Normální"));
    // The typed "r" stays lower case and only the rest, "ychlý", is taken from item 3, selected so
    // that the next key replaces it.
    type("r");
    EXPECT_EQ(box->text(), QString::fromUtf8("rychlý"));
    EXPECT_EQ(selected(), QString::fromUtf8("ychlý"));
    EXPECT_EQ(box->currentIndex(), 3);
    // "Y" replaces the selected rest, giving "rY", which still matches "Rychlý" without regard to
    // case; "chlý" is then added.
    type("Y");
    EXPECT_EQ(box->text(), QString::fromUtf8("rYchlý"));
    type("x");
    EXPECT_EQ(box->text(), "rYx") << "no item begins so: the selection is replaced";

    setText("");
    type("r");
    // The text differs from item 3 only in case, so losing the focus must not put the item's own
    // spelling in its place.
    box->clearFocus();
    EXPECT_EQ(box->text(), QString::fromUtf8("rychlý")) << "leaving the box keeps the typed case";
}

}  // namespace

namespace {

TEST_F(Combo, AppendingItemsLeavesTheTextAndSelection)
{
    setText("Char Search - enter char to search");
    box->lineEdit()->setSelection(5, 6);
    // The box is empty here. A plain QComboBox makes the first item added to an empty list current
    // and writes its text into the editor, so this call is the one that could lose the text and
    // its selection.
    box->appendItems({"0", "1", "2"});
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->text(), "Char Search - enter char to search");
    EXPECT_EQ(box->lineEdit()->selectedText(), "Search");
    box->appendItems({"3"});
    EXPECT_EQ(box->itemText(3), "3");
    EXPECT_EQ(box->text(), "Char Search - enter char to search");
}

}  // namespace
