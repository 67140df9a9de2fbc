#pragma once
// What the controls' accessible interfaces share: the interfaces of parts that
// are no objects of their own (tabs, cells, list lines), the cache that keeps
// them, and one maker per kind of interface for the factory to ask in turn.
// Private to the controls' room.
#include <QAccessible>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace kit::accessibility {

// Interfaces of the parts of a control that are no objects of their own (tabs,
// table cells, list items), made on request and kept in a small cache: a table
// of a billion cells never has more than a few hundred of them alive. The
// interfaces are registered with Qt, which hands them to the screen reader by
// their id; those pushed out of the cache are deleted, and a reader that asks
// for one again gets a new one.
class ChildCache {
public:
    // A list's lines are all kept: they are no more than the lines its model
    // holds anyway, and a reader that asks for all children at once (as a
    // screen reader's review of a list does) must find the first ones still
    // there when it reads them.
    static constexpr std::size_t kUnlimited = SIZE_MAX;

    explicit ChildCache(std::size_t limit = 512) : limit_(limit) {}
    ChildCache(const ChildCache&) = delete;
    ChildCache& operator=(const ChildCache&) = delete;
    ~ChildCache() { clear(); }

    template <class Make>
    QAccessibleInterface* get(std::int64_t key, Make make)
    {
        if (const auto it = ids_.find(key); it != ids_.end()) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second))
                return known;
            ids_.erase(it);
            order_.erase(std::find(order_.begin(), order_.end(), key));
        }
        QAccessibleInterface* made = make();
        ids_.emplace(key, QAccessible::registerAccessibleInterface(made));
        order_.push_back(key);
        while (order_.size() > limit_) {
            const auto old = ids_.find(order_.front());
            order_.pop_front();
            if (old != ids_.end() && old->first != key) {
                QAccessible::deleteAccessibleInterface(old->second);
                ids_.erase(old);
            }
        }
        return made;
    }

    void clear()
    {
        for (const auto& [key, id] : ids_)
            QAccessible::deleteAccessibleInterface(id);
        ids_.clear();
        order_.clear();
    }

    std::size_t size() const { return ids_.size(); }

private:
    std::size_t limit_;
    std::unordered_map<std::int64_t, QAccessible::Id> ids_;
    std::deque<std::int64_t> order_;
};

inline QRect ToGlobal(const QWidget* widget, const QRect& local)
{
    if (local.isEmpty())
        return {};
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

inline int ClampToInt(std::int64_t n) { return int(std::clamp<std::int64_t>(n, 0, INT_MAX)); }

// The part of a control that has no object of its own: no children, no
// relations, no text to set. Subclasses give role, name, state and place.
class PartAccessible : public QAccessibleInterface {
public:
    explicit PartAccessible(QAccessibleInterface* parent) : parent_(parent) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent_->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QAccessibleInterface* parent_;
};

// The interface of `object` if it is of the maker's kind, else none.
// Buttons, pictures, captions, group boxes, panels and windows:
QAccessibleInterface* MakeSimpleAccessible(QObject* object);
// The tab strip and sheet controls:
QAccessibleInterface* MakeTabListAccessible(QObject* object);
// The string grid:
QAccessibleInterface* MakeGridAccessible(QObject* object);
// List boxes and the drop-down lists of combo boxes:
QAccessibleInterface* MakeItemListAccessible(QObject* object);
// Edit boxes and the text parts of combo boxes:
QAccessibleInterface* MakeTextAccessible(QObject* object);

// What Qt's bridge to AT-SPI leaves unsaid, said on its own connection: an
// object event `member` (StateChanged, SelectionChanged) with its detail.
// Nothing when no screen reader listens.
bool SendBusEvent(QAccessibleInterface* iface, const char* member, const QString& detail, int detail1);
// The visible state of a widget shown or hidden; a test's sink sees it as
// ObjectShow or ObjectHide.
void AnnounceVisible(QWidget* widget, bool visible);
// Has every widget that is shown or hidden announce its visible state.
void WatchVisibility();
// The tab chosen in a row of tabs: each tab's selected state, the row's
// selection, and the chosen tab as where the reader is (it takes no focus).
void AnnounceTabChosen(QAccessibleInterface* tabs);
// Hands an announcement to a test's sink; false when there is none.
bool SendToTestSink(QObject* object, QAccessible::Event change);

}  // namespace kit::accessibility
