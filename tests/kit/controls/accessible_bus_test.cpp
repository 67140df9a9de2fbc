// Requests to the text boxes over the accessibility bus that the program
// answers in front of Qt's bridge, made as a screen reader makes them. The
// place of a range of characters must be exactly what Qt's bridge answers,
// which unites the places of the characters one by one: the reference here is
// that loop made of Qt's own answers for each character. A text inserted is
// the one given, cut to its length; the ranges of text in a rectangle are
// answered at all.
#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/controls/accessible.h"
#include "kit/controls/edit.h"
#include "kit/controls/memo.h"

namespace {

const QString kAccessiblePath = "/org/a11y/atspi/accessible";

// Requests to this program over the accessibility bus, from a connection of
// their own, as any client makes them; answered while the event loop turns.
class Reader {
public:
    Reader()
    {
        // Asked by a bare message: an interface object would keep what it
        // learns of the launcher to the end of the run, never freed.
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address.value(), "reader"));
    }
    ~Reader() { QDBusConnection::disconnectFromBus("reader"); }

    bool connected() const { return bus_->isConnected(); }

    // The place a request for one is answered with.
    QRect ask(QAccessibleInterface* iface, const char* member, const QVariantList& arguments) const
    {
        const QDBusMessage reply = call(iface, "org.a11y.atspi.Text", member, arguments);
        const QVariantList values = reply.arguments();
        if (values.size() != 4) {
            ADD_FAILURE() << member << " answered " << values.size() << " values";
            return {};
        }
        return QRect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt());
    }

    QDBusMessage call(QAccessibleInterface* iface, const char* interface, const char* member,
                      const QVariantList& arguments) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QDBusConnection("a11y").baseService(), kAccessiblePath + '/' + QString::number(QAccessible::uniqueId(iface)),
            interface, member);
        call.setArguments(arguments);
        // The reply, or the error the bus gives when none comes in time, wakes
        // the loop through the watcher.
        QDBusPendingCall pending = bus_->asyncCall(call, 10000);
        QDBusPendingCallWatcher watcher(pending);
        bool done = false;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const QDBusMessage reply = pending.reply();
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << member << " " << reply.errorMessage().toStdString();
        return reply;
    }

private:
    std::unique_ptr<QDBusConnection> bus_;
};

// Qt's loop: the characters from the start to the end, the end included, each
// asked for, their places united; an empty range is (-1, -1, 0, 0). Past the
// text's end no character has a place: the loop stops two after it.
QRect QtLoop(const Reader& reader, QAccessibleInterface* iface, int start, int end, uint coordinates)
{
    const int count = iface->textInterface()->characterCount();
    if (end == -1)
        end = count;
    if (end <= start)
        return QRect(-1, -1, 0, 0);
    QRect united;
    for (int i = start; i <= std::min(end, count + 2); ++i)
        united |= reader.ask(iface, "GetCharacterExtents", {i, coordinates});
    // No character with a place: the empty place, told in the coordinates asked.
    return united.isNull() ? reader.ask(iface, "GetCharacterExtents", {end + 1000, coordinates}) : united;
}

std::string Show(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The bridge on, and the program's own object taking the requests in front of it.
void WaitForTheBridge()
{
    kit::InstallAccessibility();
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000)) << "no accessibility bus";
    ASSERT_TRUE(QTest::qWaitFor([] {
        QObject* serving = QDBusConnection("a11y").objectRegisteredAt(kAccessiblePath);
        return serving && qstrcmp(serving->metaObject()->className(), "AtSpiAdaptor") != 0;
    })) << "Qt's bridge still answers on its own";
}

TEST(RangeExtents, AreQtsOwnOnSmallTextsForEveryRangeAndCoordinates)
{
    WaitForTheBridge();
    Reader reader;
    ASSERT_TRUE(reader.connected());

    QWidget window;
    window.setGeometry(120, 90, 400, 300);
    auto* edit = new kit::Edit(&window);
    edit->setGeometry(10, 10, 120, 22);
    // A box too narrow and too low for its text: it wraps it into rows and
    // shows only the first few, the rest has no place.
    auto* memo = new kit::Memo(&window);
    memo->setGeometry(10, 50, 150, 70);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Box {
        const char* what;
        QWidget* widget;
        std::function<void(const QString&)> set;
    };
    const Box boxes[] = {
        {"edit box", edit, [&](const QString& t) { edit->setText(t); }},
        {"multi-line box", memo, [&](const QString& t) { memo->setPlainText(t); }},
        // Rows out of view above it and below it.
        {"multi-line box seen in its middle", memo,
         [&](const QString& t) {
             memo->setPlainText(t + QString("\n- . -|. . .").repeated(30) + "\nkonec");
             QTextCursor middle(memo->document());
             middle.setPosition(memo->document()->characterCount() / 2);
             memo->setTextCursor(middle);
         }},
    };
    const QString texts[] = {
        "",
        "-16777201",
        "Ahoj sv\u011bte\n\nP\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 \u00fap\u011bl \u010f\u00e1belsk\u00e9 \u00f3dy\n"
        "konec. Ahoj sv\u011bte a\tb 13:45 (pozn.) republika Brno 1234 a/b konec",
        // Right to left throughout, and both ways: Hebrew, Arabic, with Latin
        // words and digits among them.
        QString::fromUtf8("שלום עולם, מה שלומך היום? ").repeated(4),
        QString::fromUtf8("مرحبا بالعالم، كيف حالك اليوم؟ ").repeated(3),
        QString::fromUtf8("Ahoj שלום 123 עולם světe (pozn.) مرحبا 45 konec ").repeated(3),
    };
    for (const Box& box : boxes) {
        for (const QString& text : texts) {
            box.set(text);
            QApplication::processEvents();
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box.widget);
            const int n = iface->textInterface()->characterCount();
            const std::pair<int, int> ranges[] = {
                {0, -1}, {0, 0}, {3, 3}, {5, 2}, {0, 1}, {2, 7}, {8, 40}, {n - 3, n},
                {n, -1}, {n - 1, n + 5}, {-3, 4}, {30, n - 2}, {0, n + 1000000},
            };
            for (uint coordinates : {0u, 1u, 2u}) {
                for (const auto& [start, end] : ranges) {
                    SCOPED_TRACE(std::string(box.what) + " holding " + std::to_string(n) + " characters, " +
                                 std::to_string(start) + ".." + std::to_string(end) + " in coordinates " +
                                 std::to_string(coordinates));
                    const QRect expected = QtLoop(reader, iface, start, end, coordinates);
                    const QRect got = reader.ask(iface, "GetRangeExtents", {start, end, coordinates});
                    EXPECT_EQ(got, expected) << Show(got) << " against Qt's " << Show(expected);
                }
            }
        }
    }
}

// Qt's bridge pads a text shorter than the length given with null characters;
// a string, a position past its end with blanks.
TEST(BusEdits, AnInsertedTextIsTheOneGivenCutToItsLength)
{
    WaitForTheBridge();
    Reader reader;
    QWidget window;
    auto* edit = new kit::Edit(&window);
    auto* memo = new kit::Memo(&window);
    memo->move(0, 40);
    window.show();
    struct Case {
        QString text;
        int length;
        int position;
        QString result;
    };
    // Into "|": a position past the end is the end.
    const Case cases[] = {
        {"xy", 2, 0, "xy|"},     {"xy", 4, 0, "xy|"},         {"xy", 1000000, 0, "xy|"}, {"Ahoj", 2, 0, "Ah|"},
        {"xy", 0, 0, "|"},       {"xy", -1, 0, "|"},          {"xy", 2, 1, "|xy"},       {"xy", 2, 2000000000, "|xy"},
    };
    for (QWidget* box : {static_cast<QWidget*>(edit), static_cast<QWidget*>(memo)}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        for (const Case& c : cases) {
            SCOPED_TRACE(box->metaObject()->className() + (" given " + c.text.toStdString() + " as " +
                                                          std::to_string(c.length) + " long at " +
                                                          std::to_string(c.position)));
            iface->editableTextInterface()->replaceText(0, iface->textInterface()->characterCount(), "|");
            const QDBusMessage reply =
                reader.call(iface, "org.a11y.atspi.EditableText", "InsertText", {c.position, c.text, c.length});
            EXPECT_EQ(reply.arguments().value(0).toBool(), true);
            EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), c.result);
        }
    }
    // A read-only box takes nothing, and the answer says so.
    edit->setReadOnly(true);
    memo->setReadOnly(true);
    for (QWidget* box : {static_cast<QWidget*>(edit), static_cast<QWidget*>(memo)}) {
        SCOPED_TRACE(box->metaObject()->className() + std::string(", read-only"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        const QString before = iface->textInterface()->text(0, iface->textInterface()->characterCount());
        const QDBusMessage reply = reader.call(iface, "org.a11y.atspi.EditableText", "InsertText", {0, "xy", 2});
        EXPECT_EQ(reply.arguments().value(0).toBool(), false);
        EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), before);
    }
}

// A multi-line box's whole text set through the bus, which Qt's bridge
// makes an edit of all of it, the program frozen meanwhile: answered at once,
// the text in place once made. A second text set before it is shown takes
// its place; an edit waits for it. A read-only box keeps its text and says so.
TEST(BusEdits, ALargeTextSetWholeIsAnsweredAtOnceAndInPlaceOnceMade)
{
    WaitForTheBridge();
    Reader reader;
    QWidget window;
    auto* memo = new kit::Memo(&window);
    memo->resize(300, 100);
    window.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(memo);
    const QString lines = QString("- . - -|. . .\n").repeated(40000);
    const QString paragraph = QString("Ahoj sv\u011bte. ").repeated(40000);
    struct Request {
        const char* interface;
        const char* member;
        QVariantList arguments;
    };
    const Request setLines{"org.a11y.atspi.EditableText", "SetTextContents", {lines}};
    struct Case {
        const char* what;
        std::vector<Request> requests;
        QString result;
        bool readOnly = false;
    };
    const Case cases[] = {
        {"set", {setLines}, lines},
        {"set twice", {setLines, {"org.a11y.atspi.EditableText", "SetTextContents", {paragraph}}}, paragraph},
        {"set, then a small text", {setLines, {"org.a11y.atspi.EditableText", "SetTextContents", {"SOS"}}}, "SOS"},
        {"set, then inserted into", {setLines, {"org.a11y.atspi.EditableText", "InsertText", {0, "x", 1}}},
         "x" + lines},
        {"set, then cut from", {setLines, {"org.a11y.atspi.EditableText", "DeleteText", {0, 4}}}, lines.mid(4)},
        {"set, then the caret moved and typed at",
         {setLines, {"org.a11y.atspi.Text", "SetCaretOffset", {3}}, {"org.a11y.atspi.EditableText", "InsertText", {3, "x", 1}}},
         lines.left(3) + "x" + lines.mid(3)},
        {"set in a read-only box", {setLines}, "before", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memo->setReadOnly(false);
        memo->setPlainText("before");
        memo->setReadOnly(c.readOnly);
        for (const Request& request : c.requests) {
            const QDBusMessage reply = reader.call(iface, request.interface, request.member, request.arguments);
            if (QString(request.member) != "SetCaretOffset") {
                EXPECT_EQ(reply.arguments().value(0).toBool(), !c.readOnly) << request.member;
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !memo->makingText(); }, 60000));
        EXPECT_TRUE(memo->toPlainText() == c.result) << memo->toPlainText().left(40).toStdString();
    }
}

// Qt's bridge means to answer with none, but sends no reply at all: the
// asker waits out its timeout.
TEST(BusEdits, TheRangesOfTextInARectangleAreAnsweredWithNone)
{
    WaitForTheBridge();
    Reader reader;
    QWidget window;
    auto* memo = new kit::Memo(&window);
    memo->setPlainText("Ahoj sv\u011bte");
    window.show();
    const QDBusMessage reply = reader.call(QAccessible::queryAccessibleInterface(memo), "org.a11y.atspi.Text",
                                           "GetBoundedRanges", {0, 0, 400, 300, 0u, 0u, 0u});
    EXPECT_EQ(reply.signature(), "a(iisv)");
    EXPECT_EQ(reply.arguments().size(), 1);
}

// Which characters of an edit box meet its inside where it draws them, found
// the plain way: every character placed, along the text laid out in one line
// in the box's font, from where the caret stands.
std::vector<int> MeetingTheBox(const QLineEdit* edit)
{
    const QString text = edit->text();
    QTextLayout layout(text, edit->font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const int caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    const int start = caret - qRound(line.cursorToX(edit->cursorPosition()));
    const QFontMetrics metrics(edit->font());
    const QRect inside = edit->contentsRect();
    std::vector<int> meeting;
    for (int i = 0; i < int(text.size()); ++i) {
        const int left = start + qRound(line.cursorToX(i));
        if (left + metrics.horizontalAdvance(text[i]) > inside.left() && left <= inside.right())
            meeting.push_back(i);
    }
    return meeting;
}

// An edit box places the characters it shows where it draws them, by the
// caret, and no others, whichever way its text runs: scrolled to either end
// or seen in its middle. Text that runs left to right shows one stretch of
// itself, and the character beside the caret meets it.
// What it has drawn counts: it scrolls its text as it draws it.
TEST(EditPlaces, OnlyTheShownCharactersHaveAPlaceWhereTheBoxDrawsThem)
{
    kit::InstallAccessibility();
    QWidget window;
    auto* edit = new kit::Edit(&window);
    edit->setGeometry(10, 10, 120, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Text {
        const char* what;
        QString text;
        bool leftToRight;
    };
    const Text texts[] = {
        {"left to right", QString("Ahoj sv\u011bte ").repeated(20), true},
        {"Hebrew", QString::fromUtf8("שלום עולם, מה שלומך? ").repeated(12), false},
        {"Arabic", QString::fromUtf8("مرحبا بالعالم، كيف حالك؟ ").repeated(10), false},
        {"both ways", QString::fromUtf8("Ahoj שלום 123 עולם světe مرحبا 45 ").repeated(8), false},
        {"both ways, right to left first", QString::fromUtf8("שלום Ahoj 123 světe עולם ").repeated(10), false},
    };
    for (const Text& t : texts) {
        edit->setText(t.text);
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(edit)->textInterface();
        const int n = text->characterCount();
        const QRect box(edit->mapToGlobal(edit->contentsRect().topLeft()), edit->contentsRect().size());
        for (int caret : {n, 0, n / 2}) {
            SCOPED_TRACE(std::string(t.what) + ", caret at " + std::to_string(caret));
            edit->setCursorPosition(caret);
            edit->repaint();
            std::vector<int> placed;
            for (int i = 0; i < n; ++i) {
                const QRect place = text->characterRect(i);
                if (place.isNull())
                    continue;
                placed.push_back(i);
                EXPECT_TRUE(place.isEmpty() || place.intersects(box)) << i;
            }
            EXPECT_EQ(placed, MeetingTheBox(edit));
            ASSERT_FALSE(placed.empty());
            EXPECT_LT(int(placed.size()), n / 2) << "a box's width of them";
            if (!t.leftToRight)
                continue;
            EXPECT_EQ(placed.back() - placed.front() + 1, int(placed.size())) << "one stretch";
            if (caret != n / 2) {
                // The character beside the caret meets it.
                const int beside = caret == n ? n - 1 : 0;
                EXPECT_TRUE(std::find(placed.begin(), placed.end(), beside) != placed.end());
                const int caretX =
                    edit->mapToGlobal(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()).x();
                const QRect place = text->characterRect(beside);
                EXPECT_NEAR(caret == n ? place.right() + 1 : place.left(), caretX, 2);
            }
        }
    }
}

}  // namespace
