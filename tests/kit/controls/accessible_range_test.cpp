// The place of a range of a text box's characters, asked over the
// accessibility bus as a screen reader asks for it: the program answers it
// itself for its boxes, and must answer exactly what Qt's bridge answers,
// which unites the places of the characters one by one. The reference here is
// that loop made of Qt's own answers for each character.
#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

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
        QDBusInterface launcher("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", QDBusConnection::sessionBus());
        const QDBusReply<QString> address = launcher.call("GetAddress");
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address.value(), "range-reader"));
    }
    ~Reader() { QDBusConnection::disconnectFromBus("range-reader"); }

    bool connected() const { return bus_->isConnected(); }

    QRect ask(QAccessibleInterface* iface, const char* member, const QVariantList& arguments) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QDBusConnection("a11y").baseService(), kAccessiblePath + '/' + QString::number(QAccessible::uniqueId(iface)),
            "org.a11y.atspi.Text", member);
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
        const QVariantList values = reply.arguments();
        if (values.size() != 4) {
            ADD_FAILURE() << member << " answered " << values.size() << " values";
            return {};
        }
        return QRect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt());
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

TEST(RangeExtents, AreQtsOwnOnSmallTextsForEveryRangeAndCoordinates)
{
    kit::InstallAccessibility();
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000)) << "no accessibility bus";
    // The program's own object takes the requests in front of Qt's bridge.
    ASSERT_TRUE(QTest::qWaitFor([] {
        QObject* serving = QDBusConnection("a11y").objectRegisteredAt(kAccessiblePath);
        return serving && qstrcmp(serving->metaObject()->className(), "AtSpiAdaptor") != 0;
    })) << "Qt's bridge still answers on its own";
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
    };
    const QString texts[] = {
        "",
        "-16777201",
        "Ahoj sv\u011bte\n\nP\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 \u00fap\u011bl \u010f\u00e1belsk\u00e9 \u00f3dy\n"
        "konec. Ahoj sv\u011bte a\tb 13:45 (pozn.) republika Brno 1234 a/b konec",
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

}  // namespace
