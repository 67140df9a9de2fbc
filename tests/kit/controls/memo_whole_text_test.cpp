// A multi-line box's whole text set as a screen reader sets its value. A
// large one is made on another thread and put in place later; the box must
// then be exactly as setPlainText leaves a twin box given the same text at
// once: the text, the document's settings, the caret, the scroll position,
// what it draws, the sent it sends and what it tells a screen reader.
// Edits, keys and reads that come while it is being made find a consistent
// box: an edit waits for the text, a second text takes the first one's place,
// a read reads what is shown.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/controls/accessible.h"
#include "kit/controls/memo.h"
#include "kit/text/fonts.h"

namespace {

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Lines of every length up to a few rows, `characters` in all at least.
QString Lines(int characters, int seed)
{
    QString text;
    for (int i = 0; text.size() < characters; ++i)
        text += QString("ř%1 ").arg(i * seed).repeated(1 + (i * 7 + seed) % 23) + '\n';
    return text;
}

// One paragraph with no line break, as a large paste may be.
QString Paragraph(int characters) { return QString("Ahoj světe,\ta/b 13:45 konec. ").repeated(characters / 29 + 1); }

// Large enough to be made apart: well over a quarter of a million characters.
constexpr int kLarge = 400 * 1024;

// What a box sent while it was watched.
struct Heard {
    std::vector<std::string> sent;  // the box's signals, in order, with what they told
    std::vector<int> announcements;  // kit's and Qt's accessibility events, by type, in order
};

// The box's state as anyone could see it.
struct Seen {
    QString text;
    int caret = 0;
    int anchor = 0;
    int scroll = 0;
    int firstShown = 0;
    QFont font;
    int wrap = 0;
    qreal tabStops = 0;
    qreal margin = 0;
    bool undoRedo = false;
    bool canUndo = false;
    bool modified = false;
    int blocks = 0;
    QStringList rows;
    QImage drawn;

    static Seen Of(kit::Memo& box)
    {
        Seen s;
        s.text = box.toPlainText();
        s.caret = box.textCursor().position();
        s.anchor = box.textCursor().anchor();
        s.scroll = box.verticalScrollBar()->value();
        s.firstShown = box.firstShownBlock().blockNumber();
        const QTextDocument* doc = box.document();
        s.font = doc->defaultFont();
        s.wrap = int(doc->defaultTextOption().wrapMode());
        s.tabStops = doc->defaultTextOption().tabStopDistance();
        s.margin = doc->documentMargin();
        s.undoRedo = doc->isUndoRedoEnabled();
        s.canUndo = doc->isUndoAvailable();
        s.modified = doc->isModified();
        s.blocks = doc->blockCount();
        s.drawn = box.viewport()->grab().toImage();
        s.rows = box.rows();
        return s;
    }
};

void ExpectSame(const Seen& apart, const Seen& atOnce)
{
    EXPECT_TRUE(apart.text == atOnce.text) << "the text differs: " << apart.text.size() << " characters against "
                                           << atOnce.text.size();
    EXPECT_EQ(apart.caret, atOnce.caret);
    EXPECT_EQ(apart.anchor, atOnce.anchor);
    EXPECT_EQ(apart.scroll, atOnce.scroll);
    EXPECT_EQ(apart.firstShown, atOnce.firstShown);
    EXPECT_EQ(apart.font, atOnce.font);
    EXPECT_EQ(apart.wrap, atOnce.wrap);
    EXPECT_EQ(apart.tabStops, atOnce.tabStops);
    EXPECT_EQ(apart.margin, atOnce.margin);
    EXPECT_EQ(apart.undoRedo, atOnce.undoRedo);
    EXPECT_EQ(apart.canUndo, atOnce.canUndo);
    EXPECT_EQ(apart.modified, atOnce.modified);
    EXPECT_EQ(apart.blocks, atOnce.blocks);
    EXPECT_TRUE(apart.rows == atOnce.rows) << "the rows differ";
    EXPECT_TRUE(apart.drawn == atOnce.drawn) << "the box draws otherwise";
}

// Two twin boxes in one window, one to be given its text at once, the other
// apart, and what each of them sends.
class WholeText : public ::testing::Test {
protected:
    WholeText()
    {
        kit::InstallAccessibility();
        window.resize(640, 480);
        atOnce = Make(10);
        apart = Make(250);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        kit::AnnounceToForTests([this](QObject* object, QAccessible::Event change) { heard(object, int(change)); });
        Listening() = this;
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (Listening())
                Listening()->heard(event->object(), int(event->type()));
        });
    }
    ~WholeText() override
    {
        QAccessible::installUpdateHandler(nullptr);
        Listening() = nullptr;
        kit::AnnounceToForTests({});
        QThreadPool::globalInstance()->waitForDone();
    }

    static WholeText*& Listening()
    {
        static WholeText* test = nullptr;
        return test;
    }

    kit::Memo* Make(int y)
    {
        auto* box = new kit::Memo(&window);
        box->setGeometry(20, y, 513, 161);
        box->setFont(kit::Tahoma(11));
        // Neither draws a caret: the one with the focus would.
        box->setFocusPolicy(Qt::NoFocus);
        Heard& mine = heard_[box];
        auto count = [&mine](const char* name) { return [&mine, name] { mine.sent.push_back(name); }; };
        auto told = [&mine](const char* name) {
            return [&mine, name](auto value) { mine.sent.push_back(name + std::to_string(value)); };
        };
        QObject::connect(box, &QPlainTextEdit::textChanged, count("text"));
        QObject::connect(box, &QPlainTextEdit::cursorPositionChanged, count("caret"));
        QObject::connect(box, &QPlainTextEdit::blockCountChanged, told("paragraphs "));
        QObject::connect(box, &QPlainTextEdit::modificationChanged, told("modified "));
        QObject::connect(box, &QPlainTextEdit::undoAvailable, told("undo "));
        QObject::connect(box, &QPlainTextEdit::redoAvailable, told("redo "));
        QObject::connect(box, &QPlainTextEdit::selectionChanged, count("selection"));
        return box;
    }

    void heard(QObject* object, int change)
    {
        auto* box = qobject_cast<kit::Memo*>(object);
        if (heard_.count(box))
            heard_[box].announcements.push_back(change);
    }

    void forget()
    {
        QApplication::processEvents();
        kit::AnnouncePendingNow();
        for (auto& [box, what] : heard_)
            what = {};
    }

    // Both boxes as they are once what was sent has gone out.
    void expectTwins()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !apart->makingText(); }, 60000)) << "the text never came";
        QApplication::processEvents();
        kit::AnnouncePendingNow();
        ExpectSame(Seen::Of(*apart), Seen::Of(*atOnce));
        EXPECT_EQ(heard_[apart].sent, heard_[atOnce].sent);
        EXPECT_EQ(heard_[apart].announcements, heard_[atOnce].announcements);
    }

    QWidget window;
    kit::Memo* atOnce = nullptr;
    kit::Memo* apart = nullptr;
    std::map<kit::Memo*, Heard> heard_;
};

TEST_F(WholeText, ALargeTextMadeApartEndsAsSetAtOnce)
{
    struct Case {
        const char* what;
        std::function<void(kit::Memo&)> before;  // the box as it is when the text comes
        QString text;
        bool throughValue;  // set as a screen reader sets the value, or by the box's own call
    };
    const Case cases[] = {
        {"lines into an empty box", [](kit::Memo&) {}, Lines(kLarge, 3), true},
        {"a paragraph over typed lines, caret at the end, scrolled down",
         [](kit::Memo& box) {
             box.setPlainText(Lines(kLarge, 5));
             box.moveCursor(QTextCursor::End);
             box.insertPlainText("typed");
             box.ensureCursorVisible();
         },
         Paragraph(kLarge), true},
        {"lines over a paragraph with a selection, undone once",
         [](kit::Memo& box) {
             box.setPlainText(Paragraph(1000));
             box.insertPlainText("ab");
             box.undo();
             QTextCursor selection = box.textCursor();
             selection.setPosition(10);
             selection.setPosition(400, QTextCursor::KeepAnchor);
             box.setTextCursor(selection);
         },
         Lines(kLarge, 7), true},
        {"a read-only box of another font and tab stops, with nothing to undo",
         [](kit::Memo& box) {
             box.setReadOnly(true);
             box.setUndoRedoEnabled(false);
             box.setFont(kit::Tahoma(11, true));
             box.setTabStopDistance(17);
             box.setPlainText("short");
         },
         Lines(kLarge, 11) + Paragraph(2000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (kit::Memo* box : {atOnce, apart})
            c.before(*box);
        forget();
        const QString shown = apart->toPlainText();
        const QPointer<QTextDocument> old = apart->document();
        atOnce->setPlainText(c.text);
        if (c.throughValue)
            Of(apart)->setText(QAccessible::Value, c.text);
        else
            apart->setWholeText(c.text);
        EXPECT_TRUE(apart->makingText());
        // What a screen reader reads meanwhile is what the box still shows.
        EXPECT_EQ(Of(apart)->textInterface()->characterCount(), shown.size());
        expectTwins();
        EXPECT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, 5000)) << "the old text is freed";
        // Typing and undoing goes on alike from there.
        for (kit::Memo* box : {atOnce, apart}) {
            box->setReadOnly(false);
            QTest::keyClicks(box, "xy");
            box->undo();
        }
        ExpectSame(Seen::Of(*apart), Seen::Of(*atOnce));
    }
}

TEST_F(WholeText, ASmallTextIsSetAtOnce)
{
    Of(apart)->setText(QAccessible::Value, Lines(1000, 3));
    EXPECT_FALSE(apart->makingText());
    EXPECT_EQ(apart->toPlainText(), Lines(1000, 3));
}

// What comes while the text is being made, done to both boxes: to one after
// the text was set at once, to the other while it is made apart.
TEST_F(WholeText, WhatComesMeanwhileFindsTheBoxConsistent)
{
    const QString first = Lines(kLarge, 13);
    const QString second = Paragraph(kLarge);
    struct Case {
        const char* what;
        std::function<void(kit::Memo&)> then;
        bool replaces = false;  // a text that takes the first one's place: the first is never shown
    };
    const Case cases[] = {
        {"a second large text takes the first one's place",
         [&](kit::Memo& box) { Of(&box)->setText(QAccessible::Value, second); }, true},
        {"a small text takes its place", [](kit::Memo& box) { Of(&box)->setText(QAccessible::Value, "SOS"); },
         true},
        {"an insertion through the bus waits for it",
         [](kit::Memo& box) { Of(&box)->editableTextInterface()->insertText(5, "xyz"); }},
        {"a deletion through the bus waits for it",
         [](kit::Memo& box) { Of(&box)->editableTextInterface()->deleteText(2, 9); }},
        {"the caret moved through the bus", [](kit::Memo& box) { Of(&box)->textInterface()->setCursorPosition(700); }},
        {"a selection through the bus",
         [](kit::Memo& box) { Of(&box)->textInterface()->setSelection(0, 30, 90); }},
        {"a key typed", [](kit::Memo& box) { QTest::keyClick(&box, Qt::Key_End); QTest::keyClicks(&box, "ok"); }},
        {"a click in the box",
         [](kit::Memo& box) { QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(60, 30)); }},
        {"lines appended", [](kit::Memo& box) { box.appendLines({"- - -", ". . ."}); }},
        {"its rows read", [](kit::Memo& box) { box.setProperty("rows", box.rows().size()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (kit::Memo* box : {atOnce, apart})
            box->setPlainText("before");
        forget();
        atOnce->setPlainText(first);
        c.then(*atOnce);
        Of(apart)->setText(QAccessible::Value, first);
        ASSERT_TRUE(apart->makingText());
        c.then(*apart);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !apart->makingText(); }, 60000));
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        ExpectSame(Seen::Of(*apart), Seen::Of(*atOnce));
        EXPECT_EQ(apart->property("rows"), atOnce->property("rows"));
        const auto texts = [](const Heard& h) { return std::count(h.sent.begin(), h.sent.end(), "text"); };
        EXPECT_EQ(texts(heard_[apart]), texts(heard_[atOnce]) - (c.replaces ? 1 : 0));
    }
}

// A screen reader's request finds where the box shows its text once and
// keeps it for the rest of the request; a text put in place right after it,
// in the same turn of the event loop, is found anew.
TEST_F(WholeText, PlacesAreFoundInTheTextPutInPlace)
{
    QAccessibleTextInterface* text = Of(apart)->textInterface();
    apart->setPlainText("");
    apart->setWholeText(Lines(kLarge, 17));
    EXPECT_EQ(text->characterRect(0), QRect());
    apart->finishText();
    const QRect first = text->characterRect(0);
    QApplication::processEvents();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(first, text->characterRect(0));
}

// A box closed while its text is made frees the text and nothing else.
TEST_F(WholeText, ABoxClosedWhileItsTextIsMade)
{
    for (int i = 0; i < 3; ++i) {
        auto* box = Make(400);
        box->show();
        box->setWholeText(Lines(kLarge, i + 1));
        if (i == 1)
            QThreadPool::globalInstance()->waitForDone();  // made, not yet in place
        delete box;
    }
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    SUCCEED();
}

}  // namespace
