/*
 * Gathers accessibility events and sends them to the test sink if one is set, otherwise to Qt.
 * AnnounceSoon queues an object and an event kind with the one Announcer, whose timer, or
 * AnnouncePendingNow, flushes the queue; AnnounceNow bypasses it. The queue holds no text or
 * state, so what a listener reads is what holds at the flush, not at the change.
 */
#include "kit/controls/accessible.h"
#include "kit/controls/accessible_parts.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

namespace kit {

namespace {

// ---- Announcements at a human rate ------------------------------------------

std::function<void(QObject*, QAccessible::Event)>& AnnouncementSink()
{
    static std::function<void(QObject*, QAccessible::Event)> sink;
    return sink;
}

class Announcer : public QObject {
public:
    Announcer() : QObject(qApp)
    {
        timer_.setSingleShot(true);
        timer_.setInterval(16);  // one frame of a 60 Hz screen
        connect(&timer_, &QTimer::timeout, this, &Announcer::flush);
    }

    void add(QObject* object, QAccessible::Event change)
    {
        // A repeat adds nothing, since the object is read at the flush: names set at 0, 5 and 10
        // ms give one event at about 16 ms, with the third name.
        for (const auto& [pending, kind] : pending_)
            if (pending == object && kind == change)
                return;
        pending_.emplace_back(object, change);
        // A running timer is not restarted, or a steady stream of changes would put the flush off
        // for ever.
        if (!timer_.isActive())
            timer_.start();
    }

    void flush()
    {
        timer_.stop();
        // The queue is emptied first: a listener that calls AnnounceSoon from here fills a new one
        // and leaves this loop's list alone. Objects destroyed while waiting are null by now.
        const auto due = std::exchange(pending_, {});
        for (const auto& [object, change] : due) {
            if (!object)
                continue;
            if (AnnouncementSink()) {
                AnnouncementSink()(object.data(), change);
                continue;
            }
            send(object.data(), change);
        }
    }

private:
    static void send(QObject* object, QAccessible::Event change)
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
        if (!iface)
            return;
        switch (change) {
        case QAccessible::Focus: {
            // The part that has the focus now (the current cell of a grid),
            // while the control still has it.
            const auto* widget = qobject_cast<QWidget*>(object);
            QAccessibleInterface* part = widget && widget->hasFocus() ? iface->focusChild() : nullptr;
            if (!part)
                return;
            QAccessibleEvent event(part, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
            return;
        }
        case QAccessible::Selection:
            accessibility::AnnounceTabChosen(iface);
            return;
        default: {
            QAccessibleEvent event(object, change);
            QAccessible::updateAccessibility(&event);
            return;
        }
        }
    }

private:
    QTimer timer_;
    std::vector<std::pair<QPointer<QObject>, QAccessible::Event>> pending_;
};

QPointer<Announcer>& TheAnnouncer()
{
    // The announcer is a child of the application and goes with it; the QPointer then reads null
    // and AnnounceSoon makes another for a later application.
    static QPointer<Announcer> announcer;
    return announcer;
}

}  // namespace

bool accessibility::SendToTestSink(QObject* object, QAccessible::Event change)
{
    if (!AnnouncementSink())
        return false;
    AnnouncementSink()(object, change);
    return true;
}

bool Announcing() { return QAccessible::isActive() || AnnouncementSink(); }

void AnnounceNow(QAccessibleEvent& event)
{
    if (AnnouncementSink())
        AnnouncementSink()(event.object(), event.type());
    else if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

void AnnounceSoon(QObject* object, QAccessible::Event change)
{
    if (!Announcing() || !object || !qApp)
        return;
    QPointer<Announcer>& announcer = TheAnnouncer();
    if (!announcer)
        announcer = new Announcer;
    announcer->add(object, change);
}

void AnnounceToForTests(std::function<void(QObject*, QAccessible::Event)> sink)
{
    // What is pending goes to the listener it was gathered for, before the sink changes.
    AnnouncePendingNow();
    AnnouncementSink() = std::move(sink);
}

void AnnouncePendingNow()
{
    if (QPointer<Announcer>& announcer = TheAnnouncer())
        announcer->flush();
}

}  // namespace kit
