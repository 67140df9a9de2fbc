/*
 * Presents rows of tabs to assistive technology, giving an interface to tabs that are not widgets
 * of their own. A shared list class does the child numbering, hit testing and caching of tab
 * objects, while two thin subclasses answer its questions from a tab strip or a sheet control. A
 * tab object holds just its list and its index, and asks the list afresh for caption, place and
 * state, so it has no copy that could go stale. A press goes the other way, from the tab through
 * the list to the control. Once the chosen tab has changed, the announcing function sends
 * selection events first and a focus event last.
 */
#include "kit/controls/accessible_parts.h"

#include <QAccessibleWidget>
#include <QApplication>

#include "kit/controls/sheetcontrol.h"
#include "kit/controls/tabstrip.h"

namespace kit::accessibility {

namespace {


class TabListAccessible;

// Stands for a position in the row, not for a particular tab: if the tabs shift, the same object
// speaks for whichever tab is now at its index.
class TabAccessible : public PartAccessible, public QAccessibleActionInterface {
public:
    TabAccessible(TabListAccessible* list, int index);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;
    // The action interface is a second base, so its address can differ from that of the object;
    // the cast must be made before the pointer becomes a void*.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const TabListAccessible* list() const { return list_; }
    int index() const { return index_; }

private:
    TabListAccessible* list_;
    int index_;
};

// A row of tabs: a page tab list whose first children are its tabs, followed
// by whatever widgets it holds (the sheets of a sheet control).
class TabListAccessible : public QAccessibleWidget {
public:
    explicit TabListAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::PageTabList) {}
    // The subclass part is already destroyed here, so nothing run from this point may call
    // tabCount() or the other pure virtuals.
    ~TabListAccessible() override { tabs_.clear(); }

    // Opens the base's protected widget() to the tabs, which need it for their place and state.
    QWidget* control() const { return widget(); }
    virtual int tabCount() const = 0;
    virtual QString tabCaption(int i) const = 0;
    virtual QRect tabRect(int i) const = 0;
    virtual int currentTab() const = 0;
    // What a press of the left button on the tab does.
    virtual void pressTab(int i) = 0;

    // With 3 tabs and 2 child widgets this is 5: indexes 0 to 2 are tabs, and index 3 is the
    // base's child 0.
    int childCount() const override { return tabCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int i) const override
    {
        // A negative index would otherwise pass the test below and be taken for a tab.
        if (i < 0)
            return nullptr;
        if (i < tabCount())
            return tabs_.get(i, [&] { return new TabAccessible(const_cast<TabListAccessible*>(this), i); });
        return QAccessibleWidget::child(i - tabCount());
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (const auto* tab = dynamic_cast<const TabAccessible*>(child))
            return tab->list() == this && tab->isValid() ? tab->index() : -1;
        const int i = QAccessibleWidget::indexOfChild(child);
        // The -1 must not be shifted: with 3 tabs it would become 2, the last tab.
        return i < 0 ? -1 : i + tabCount();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point comes in screen coordinates, but tabRect() is in the control's own; the
        // children's rect() further down is on the screen already.
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < tabCount(); ++i)
            if (tabRect(i).contains(local))
                return child(i);
        // The sheets lie one on another: the one on show, front to back.
        for (int i = childCount() - 1; i >= tabCount(); --i) {
            QAccessibleInterface* c = child(i);
            if (c && !c->state().invisible && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

private:
    // Mutable because child() is const yet creates the tab objects on demand.
    mutable ChildCache tabs_;
};

TabAccessible::TabAccessible(TabListAccessible* list, int index) : PartAccessible(list), list_(list), index_(index) {}

// A tab object can outlast its tab: index 2 is valid among 3 tabs and stops being so when 2
// remain. The methods below check this before they pass the index on.
bool TabAccessible::isValid() const { return list_->isValid() && index_ < list_->tabCount(); }

QString TabAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name && isValid() ? list_->tabCaption(index_) : QString();
}

QRect TabAccessible::rect() const { return isValid() ? ToGlobal(list_->control(), list_->tabRect(index_)) : QRect(); }

QAccessible::State TabAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invisible = true;
        return s;
    }
    s.selectable = true;
    s.selected = list_->currentTab() == index_;
    s.invisible = !list_->control()->isVisible();
    s.disabled = !list_->control()->isEnabled();
    return s;
}

void TabAccessible::doAction(const QString& action)
{
    // Checked at the time of the press, since the row may have shrunk or been disabled after the
    // tab was handed out.
    if (action == pressAction() && isValid() && list_->control()->isEnabled())
        list_->pressTab(index_);
}

class TabStripAccessible : public TabListAccessible {
public:
    explicit TabStripAccessible(TabStrip* strip) : TabListAccessible(strip) {}
    int tabCount() const override { return int(strip()->tabs().size()); }
    QString tabCaption(int i) const override { return strip()->tabs().value(i); }
    QRect tabRect(int i) const override { return strip()->tabRect(i); }
    int currentTab() const override { return strip()->tabIndex(); }
    void pressTab(int i) override { strip()->setTabIndex(i); }

private:
    TabStrip* strip() const { return static_cast<TabStrip*>(widget()); }
};

class SheetControlAccessible : public TabListAccessible {
public:
    explicit SheetControlAccessible(SheetControl* sheets) : TabListAccessible(sheets) {}
    int tabCount() const override { return sheets()->count(); }
    QString tabCaption(int i) const override { return sheets()->caption(i); }
    QRect tabRect(int i) const override { return sheets()->tabRect(i); }
    int currentTab() const override { return sheets()->currentIndex(); }
    void pressTab(int i) override { sheets()->setCurrentIndex(i); }

private:
    SheetControl* sheets() const { return static_cast<SheetControl*>(widget()); }
};


}  // namespace

void AnnounceTabChosen(QAccessibleInterface* tabs)
{
    // Gives null for a null pointer or another kind of interface, and then nothing is announced.
    auto* list = dynamic_cast<TabListAccessible*>(tabs);
    if (!list || !list->isValid())
        return;
    // Qt's bridge reads each tab's selected state as it sends this.
    for (int i = 0; i < list->tabCount(); ++i) {
        if (QAccessibleInterface* tab = list->child(i)) {
            QAccessibleEvent selected(tab, QAccessible::Selection);
            QAccessible::updateAccessibility(&selected);
        }
    }
    // A screen reader drops what it had read of the page before.
    SendBusEvent(list, "SelectionChanged", QString(), 0);
    // And, the tab row taking no focus, it is told the chosen tab is where
    // the user is now, so that it says it. Not when a control has the
    // keyboard focus: Qt has told of that one.
    const QWidget* control = list->control();
    const QWidget* focus = QApplication::focusWidget();
    // Goes on when nothing has the focus or when the window itself has it.
    if (!control->isVisible() || !control->isActiveWindow() || (focus && focus != control->window()))
        return;
    // A current index of -1, or one that fits no child, gives null here, so no focus event is
    // sent.
    if (QAccessibleInterface* chosen = list->child(list->currentTab())) {
        QAccessibleEvent event(chosen, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

QAccessibleInterface* MakeTabListAccessible(QObject* object)
{
    // The subclasses cast their widget back with static_cast, which relies on the type being
    // checked here.
    if (auto* strip = qobject_cast<TabStrip*>(object))
        return new TabStripAccessible(strip);
    if (auto* sheets = qobject_cast<SheetControl*>(object))
        return new SheetControlAccessible(sheets);
    return nullptr;
}

}  // namespace kit::accessibility
