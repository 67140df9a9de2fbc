#include "kit/controls/accessible_parts.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QVariantMap>

#include "kit/controls/accessible.h"

namespace kit::accessibility {

namespace {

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

}  // namespace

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
