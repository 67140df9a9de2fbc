#pragma once
#include <QAccessible>
#include <functional>
#include <thread>

class QObject;
class QWidget;

namespace kit {

// Gives every control of the kit its accessible interface: role, name, state,
// text, table and actions, as assistive technology reads them. Call once the
// application object exists; later calls do nothing. The interfaces add
// nothing a mouse or keyboard user sees: they take no focus and bind no key,
// and their actions run the same code a click runs.
void InstallAccessibility();

// Connects to the session bus on a thread of its own while it lives. Qt's
// accessibility bridge waits for that connection when the first accessible
// event goes out; made ahead, it overlaps the building of the first window
// instead of adding to it. Make it only once the program's environment is
// final: connecting may start a process (the session's bus, when none is
// named), which inherits the environment. Going, it waits for the thread.
class SessionBusAhead {
public:
    SessionBusAhead();
    ~SessionBusAhead();
    SessionBusAhead(const SessionBusAhead&) = delete;
    SessionBusAhead& operator=(const SessionBusAhead&) = delete;

private:
    std::thread thread_;
};

// Tells assistive technology that `object` changed (its name, as a rule), at a
// human rate: changes that come faster are gathered and go out at most once a
// frame (about 16 ms) per object, the last of them always. With no assistive
// technology listening this costs one test of a flag.
void AnnounceSoon(QObject* object, QAccessible::Event change = QAccessible::NameChanged);

// Qt tells of a box's caret and selection as soon as they change, and of its
// focus once the box has handled it; a box entered by Tab has selected its
// text by then. A screen reader that hears of the caret first takes the box
// for the one it is in already and never says its label. Called as `box`
// takes the focus, this holds what it, or a text part that has it take its
// focus (a combo box's), says of caret and selection until Qt has told of the
// focus, and then tells it as it is then.
void HoldCaretUntilFocus(QWidget* box);

// Whether anyone listens: a screen reader, or a test's sink (below).
bool Announcing();

// Sends `event` at once to whoever listens; nothing when no one does.
void AnnounceNow(QAccessibleEvent& event);

// Sends what AnnounceSoon has gathered at once. For tests, which then need
// not wait for the next frame.
void AnnouncePendingNow();

// For tests, where no screen reader can listen: the announcements go to
// `sink` as though one did. An empty sink ends it.
void AnnounceToForTests(std::function<void(QObject*, QAccessible::Event)> sink);

}  // namespace kit
