#pragma once
#include <QAccessible>
#include <functional>

class QObject;

namespace kit {

// Gives every control of the kit its accessible interface: role, name, state,
// text, table and actions, as assistive technology reads them. Call once the
// application object exists; later calls do nothing. The interfaces add
// nothing a mouse or keyboard user sees: they take no focus and bind no key,
// and their actions run the same code a click runs.
void InstallAccessibility();

// Tells assistive technology that `object` changed (its name, as a rule), at a
// human rate: changes that come faster are gathered and go out at most once a
// frame (about 16 ms) per object, the last of them always. With no assistive
// technology listening this costs one test of a flag.
void AnnounceSoon(QObject* object, QAccessible::Event change = QAccessible::NameChanged);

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
