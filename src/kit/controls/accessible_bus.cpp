#include "kit/controls/accessible_parts.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEvent>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include "kit/controls/accessible.h"
#include "kit/controls/memo.h"

namespace kit::accessibility {
namespace {
// A stretch of text as AT-SPI lists them: its ends, its text, and a value.
struct TextRange {
    int start = 0;
    int end = 0;
    QString text;
    QDBusVariant value;
};
}  // namespace
}  // namespace kit::accessibility

Q_DECLARE_METATYPE(kit::accessibility::TextRange)

namespace kit::accessibility {

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const TextRange& range)
{
    argument.beginStructure();
    argument << range.start << range.end << range.text << range.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TextRange& range)
{
    argument.beginStructure();
    argument >> range.start >> range.end >> range.text >> range.value;
    argument.endStructure();
    return argument;
}

// The connection Qt's own bridge made to the accessibility bus, found by the
// name it gave it: an event sent on it comes from this program, as Qt's do.
QDBusConnection BridgeConnection() { return QDBusConnection(QStringLiteral("a11y")); }

// Tells every listener that a widget came into view or went out of it. Qt's
// show and hide helpers send ObjectShow and ObjectHide for the widget and for
// each widget it holds, and its bridge makes them a change of the showing
// state alone; a screen reader such as Orca also wants the visible state and
// keeps the one it first read, so a page read while hidden would stay unread
// once shown. The show and hide events reach the widget at the same steps,
// just before Qt's own word, so the visible state goes out here, for all
// widgets in one place.
class VisibilityWatcher : public QObject {
public:
    explicit VisibilityWatcher(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !Announcing())
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        // Qt keeps quiet about tooltips, which would be read twice.
        if (widget && widget->windowType() != Qt::ToolTip)
            AnnounceVisible(widget, type == QEvent::Show);
        return false;
    }
};

// Where Qt's bridge serves every accessible object of the program: one D-Bus
// object for the whole tree below this path.
const QString kAccessiblePath = QStringLiteral("/org/a11y/atspi/accessible");

// AT-SPI's coordinate type for a window's own coordinates.
constexpr uint kWindowCoordinates = 1;

// The window a range's place is told relative to, as Qt's bridge finds it:
// the nearest object of the window role that holds it; with none (a bare
// widget shown as a window), the place stays on the screen's coordinates.
QAccessibleInterface* WindowOf(QAccessibleInterface* iface)
{
    while (iface && iface->role() != QAccessible::Window)
        iface = iface->parent();
    return iface;
}

// The object a message is addressed to, by the id in its path as Qt's bridge
// gives it; none for the application's root or an object gone.
QAccessibleInterface* InterfaceAt(const QString& path)
{
    const QString prefix = kAccessiblePath + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return nullptr;
    bool isNumber = false;
    const QAccessible::Id id = QStringView(path).mid(prefix.size()).toUInt(&isNumber);
    QAccessibleInterface* iface = isNumber ? QAccessible::accessibleInterface(id) : nullptr;
    return iface && iface->isValid() ? iface : nullptr;
}

// Qt's bridge answers a request for the extents of a range of text by asking
// the text for the place of each character in it and uniting them: for the
// whole of a translation's output, sixty million calls and half a second with
// the program frozen, however little each call does. This object takes the
// bridge's place on the accessibility connection. It answers that request
// itself for the kit's text boxes, which ask only for the characters that
// have a place; answers the one request the bridge cannot answer at all;
// inserts text without the bridge's padding; and hands every other message,
// and every other object's, to the bridge as it came. The extents are the
// bridge's to the pixel: the same union, the same translation to window
// coordinates, the same answer for an empty range, the character at the
// range's end included as the bridge includes it.
class BridgeFilter : public QDBusVirtualObject {
public:
    BridgeFilter(QDBusVirtualObject* bridge, QObject* parent) : QDBusVirtualObject(parent), bridge_(bridge) {}

    QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (answerSetTextContents(message, connection))
            return true;
        // A text box's text set whole may still be being made; whatever
        // changes or acts on the program finds it in place, as it would had
        // it been set at once. A question is answered from what is shown.
        if (!isQuestion(message))
            Memo::FinishAllTexts();
        if (answerRangeExtents(message, connection) || answerBoundedRanges(message, connection) ||
            answerInsertText(message, connection))
            return true;
        return bridge_ && bridge_->handleMessage(message, connection);
    }

private:
    // Whether the message calls this method, with these arguments.
    static bool isCall(const QDBusMessage& message, QStringView interface, QStringView member, QStringView signature)
    {
        return message.type() == QDBusMessage::MethodCallMessage && message.member() == member &&
               message.interface() == interface && message.signature() == signature;
    }

    static bool isQuestion(const QDBusMessage& message)
    {
        const QString member = message.member();
        if (message.interface() == u"org.freedesktop.DBus.Properties")
            return member == u"Get" || member == u"GetAll";
        return message.type() != QDBusMessage::MethodCallMessage || member.startsWith(u"Get") ||
               member.startsWith(u"Is") || member == u"Contains" || member == u"Introspect";
    }

    // Qt's bridge sets a text box's text by replacing all of it, as an edit:
    // the box is frozen while megabytes go in, and their layout with them.
    // A multi-line box's text is set whole instead, as its value is: a large
    // one is made on another thread, and the request is answered at once. A
    // second text set before the first is shown takes its place.
    static bool answerSetTextContents(const QDBusMessage& message, const QDBusConnection& connection)
    {
        if (!isCall(message, u"org.a11y.atspi.EditableText", u"SetTextContents", u"s"))
            return false;
        QAccessibleInterface* iface = InterfaceAt(message.path());
        if (!iface || !qobject_cast<Memo*>(iface->object()))
            return false;
        // A read-only box keeps its text, and says it did not take the new one.
        const bool taken = !iface->state().readOnly;
        if (taken)
            iface->setText(QAccessible::Value, message.arguments().at(0).toString());
        connection.send(message.createReply(taken));
        return true;
    }

    // A text to insert comes with its length. Qt's bridge sizes the text to
    // that length whatever it is, padding a short text with null characters:
    // "xy" given as 1000000 long put a million of them into the box, and the
    // program froze for a minute laying them out. The text is cut to the
    // length given here, never lengthened.
    static bool answerInsertText(const QDBusMessage& message, const QDBusConnection& connection)
    {
        if (!isCall(message, u"org.a11y.atspi.EditableText", u"InsertText", u"isi"))
            return false;
        QAccessibleInterface* iface = InterfaceAt(message.path());
        QAccessibleEditableTextInterface* editable = iface ? iface->editableTextInterface() : nullptr;
        if (!editable)
            return false;
        // Nothing goes into a read-only box, and the answer says so.
        const bool taken = !iface->state().readOnly;
        if (taken) {
            const QList<QVariant> arguments = message.arguments();
            const int position = arguments.at(0).toInt();
            const QString text = arguments.at(1).toString();
            const qsizetype length = std::clamp<qsizetype>(arguments.at(2).toInt(), 0, text.size());
            editable->insertText(position, text.left(length));
        }
        connection.send(message.createReply(taken));
        return true;
    }

    // Qt's bridge means to answer the ranges of text within a rectangle with
    // none, but cannot put its empty list on the bus: it sends no reply at
    // all, and the asker waits out its timeout. The empty list goes out here,
    // for every object.
    static bool answerBoundedRanges(const QDBusMessage& message, const QDBusConnection& connection)
    {
        if (!isCall(message, u"org.a11y.atspi.Text", u"GetBoundedRanges", u"iiiiuuu"))
            return false;
        static const bool registered = [] {
            qDBusRegisterMetaType<TextRange>();
            qDBusRegisterMetaType<QList<TextRange>>();
            return true;
        }();
        Q_UNUSED(registered);
        connection.send(message.createReply(QVariant::fromValue(QList<TextRange>())));
        return true;
    }

    static bool answerRangeExtents(const QDBusMessage& message, const QDBusConnection& connection)
    {
        if (!isCall(message, u"org.a11y.atspi.Text", u"GetRangeExtents", u"iiu"))
            return false;
        QAccessibleInterface* iface = InterfaceAt(message.path());
        const auto* box = dynamic_cast<const TextBoxAccessible*>(iface);
        if (!box)
            return false;
        const QList<QVariant> arguments = message.arguments();
        const int start = arguments.at(0).toInt();
        int end = arguments.at(1).toInt();
        const uint coordinates = arguments.at(2).toUInt();
        if (end == -1)
            end = box->characterCount();
        QVariantList extents{-1, -1, 0, 0};
        if (end > start) {
            QRect place = box->rangeRect(start, end);
            if (coordinates == kWindowCoordinates) {
                if (QAccessibleInterface* window = WindowOf(iface))
                    place.translate(-window->rect().topLeft());
            }
            extents = {place.x(), place.y(), place.width(), place.height()};
        }
        connection.send(message.createReply(extents));
        return true;
    }

    QPointer<QDBusVirtualObject> bridge_;
};

// Puts the filter in front of the bridge once the bridge has put itself on
// the connection; nothing if it is there already or the bridge is not.
void TakeBridgePlace()
{
    QDBusConnection bus = BridgeConnection();
    if (!bus.isConnected())
        return;
    QObject* registered = bus.objectRegisteredAt(kAccessiblePath);
    auto* bridge = qobject_cast<QDBusVirtualObject*>(registered);
    if (!bridge || dynamic_cast<BridgeFilter*>(bridge))
        return;
    auto* filter = new BridgeFilter(bridge, qApp);
    bus.unregisterObject(kAccessiblePath);
    if (!bus.registerVirtualObject(kAccessiblePath, filter, QDBusConnection::SubPath)) {
        bus.registerVirtualObject(kAccessiblePath, bridge, QDBusConnection::SubPath);
        delete filter;
    }
}

// Qt's bridge is made, and puts itself on the connection, right after it
// tells that accessibility is on: the filter follows on the next turn of the
// event loop (a request that came before it is the bridge's, answered as
// ever). A screen reader that goes and comes back finds the filter still in
// place.
class BridgeWatcher : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active && qApp)
            QMetaObject::invokeMethod(qApp, &TakeBridgePlace, Qt::QueuedConnection);
    }
};

}  // namespace

void FilterBridgeRequests()
{
    static BridgeWatcher* watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new BridgeWatcher;
    QAccessible::installActivationObserver(watcher);
    // A bridge already on is found once the event loop turns: asking now
    // would bring the bridge, and Qt's D-Bus thread with it, up before the
    // program is ready for another thread.
    QMetaObject::invokeMethod(
        qApp, [] {
            if (QAccessible::isActive())
                TakeBridgePlace();
        },
        Qt::QueuedConnection);
}

bool SendBusEvent(QAccessibleInterface* iface, const char* member, const QString& detail, int detail1)
{
    if (!iface || !iface->isValid() || !QAccessible::isActive())
        return false;
    QDBusConnection bus = BridgeConnection();
    if (!bus.isConnected())
        return false;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                                     QString::fromLatin1(member));
    // The body every AT-SPI event has: detail, two numbers, a value, properties.
    signal << detail << detail1 << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
    return bus.send(signal);
}

void AnnounceVisible(QWidget* widget, bool visible)
{
    if (SendToTestSink(widget, visible ? QAccessible::ObjectShow : QAccessible::ObjectHide))
        return;
    SendBusEvent(QAccessible::queryAccessibleInterface(widget), "StateChanged", QStringLiteral("visible"),
                 visible ? 1 : 0);
}

void WatchVisibility()
{
    static VisibilityWatcher* watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new VisibilityWatcher(qApp);
    qApp->installEventFilter(watcher);
}

}  // namespace kit::accessibility
