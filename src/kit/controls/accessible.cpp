/*
 * Gives Qt one factory that offers each widget to the kit's makers in turn, and starts the
 * visibility and bus watchers along with it.
 */
#include "kit/controls/accessible.h"

#include <QDBusConnection>

#include "kit/controls/accessible_parts.h"

namespace kit {

namespace {

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    using namespace accessibility;
    for (auto make : {MakeSimpleAccessible, MakeTabListAccessible, MakeGridAccessible, MakeItemListAccessible,
                      MakeComboAccessible, MakeTextAccessible, MakeMemoAccessible,
                      MakeMessageBoxAccessible})
        if (QAccessibleInterface* made = make(object))
            return made;
    // Null sends Qt on to its other factories and its own widget interfaces.
    return nullptr;
}

}  // namespace

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&Factory);
    accessibility::WatchVisibility();
    accessibility::FilterBridgeRequests();
}

SessionBusAhead::SessionBusAhead() : thread_([] { QDBusConnection::sessionBus(); }) {}

// A std::thread destroyed while still joinable ends the program, so the join cannot be left out.
SessionBusAhead::~SessionBusAhead() { thread_.join(); }

}  // namespace kit
