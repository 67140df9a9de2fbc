#pragma once
// Works a control as a screen reader does: through its press action.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>

namespace testing_support {

inline void Press(QAccessibleInterface* iface)
{
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    ASSERT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A press acts once the screen reader has its answer: on the next turn of
    // the event loop.
    QCoreApplication::sendPostedEvents();
}

}  // namespace testing_support
