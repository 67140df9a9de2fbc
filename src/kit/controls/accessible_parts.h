#pragma once
// What the controls' accessible interfaces share: the interfaces of parts that
// are no objects of their own (tabs, cells, list lines), the cache that keeps
// them, and one maker per kind of interface for the factory to ask in turn.
// Private to the controls' room.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace kit::accessibility {

// Interfaces of the parts of a control that are no objects of their own (tabs,
// table cells, list items), made on request and kept in a cache of a bounded
// size: a table of a billion cells never has more than a few thousand of them
// alive. The interfaces are registered with Qt, which hands them to the screen
// reader by their id; those pushed out of the cache are deleted, and a reader
// that asks for one again gets a new one.
//
// A part is never deleted while it may still be in use:
//   - the cache is ordered by use: a part handed out again counts as new, so
//     the `limit` parts handed out last are all alive;
//   - while a Keeping is alive, every part handed out is kept, beyond the
//     limit if need be, until the next turn of the event loop: a call that
//     returns a list of parts, or a part's own method that asks for others,
//     finds none of them deleted by the time its caller reads them;
//   - keep() does the same for a part already handed out (the one whose
//     method runs).
class ChildCache {
public:
    explicit ChildCache(std::size_t limit = 512) : limit_(std::max<std::size_t>(limit, 1)) {}
    ChildCache(const ChildCache&) = delete;
    ChildCache& operator=(const ChildCache&) = delete;
    ~ChildCache() { clear(); }

    template <class Make>
    QAccessibleInterface* get(std::int64_t key, Make make)
    {
        if (const auto it = entries_.find(key); it != entries_.end()) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second.id)) {
                used(key, it->second);
                return known;
            }
            forget(it);
        }
        QAccessibleInterface* made = make();
        Entry& entry = entries_[key];
        entry.id = QAccessible::registerAccessibleInterface(made);
        order_.push_front(key);
        entry.place = order_.begin();
        if (keeping_ > 0)
            keepEntry(key, entry);
        trim();
        return made;
    }

    // While one is alive, the parts handed out are kept until the next turn
    // of the event loop.
    class Keeping {
    public:
        explicit Keeping(ChildCache& cache) : cache_(cache) { ++cache_.keeping_; }
        ~Keeping() { --cache_.keeping_; }
        Keeping(const Keeping&) = delete;
        Keeping& operator=(const Keeping&) = delete;

    private:
        ChildCache& cache_;
    };

    // Keeps the part of `key`, if it is alive, until the next turn of the event loop.
    void keep(std::int64_t key)
    {
        if (const auto it = entries_.find(key); it != entries_.end())
            keepEntry(key, it->second);
    }

    void clear()
    {
        for (const auto& [key, entry] : entries_)
            QAccessible::deleteAccessibleInterface(entry.id);
        entries_.clear();
        order_.clear();
        kept_.clear();
    }

    std::size_t size() const { return entries_.size(); }
    std::size_t limit() const { return limit_; }

private:
    struct Entry {
        QAccessible::Id id = 0;
        bool kept = false;
        std::list<std::int64_t>::iterator place;  // in order_ while not kept
    };

    void used(std::int64_t key, Entry& entry)
    {
        if (keeping_ > 0) {
            keepEntry(key, entry);
        } else if (!entry.kept) {
            order_.splice(order_.begin(), order_, entry.place);
        }
    }

    void keepEntry(std::int64_t key, Entry& entry)
    {
        if (entry.kept)
            return;
        order_.erase(entry.place);
        entry.kept = true;
        kept_.push_back(key);
        if (!releasePending_) {
            releasePending_ = true;
            QMetaObject::invokeMethod(&turn_, [this] { release(); }, Qt::QueuedConnection);
        }
    }

    // The next turn of the event loop: the kept parts join the others as the
    // ones used last, in the order they were handed out.
    void release()
    {
        releasePending_ = false;
        for (const std::int64_t key : kept_) {
            if (const auto it = entries_.find(key); it != entries_.end() && it->second.kept) {
                it->second.kept = false;
                order_.push_front(key);
                it->second.place = order_.begin();
            }
        }
        kept_.clear();
        trim();
    }

    void forget(std::unordered_map<std::int64_t, Entry>::iterator it)
    {
        if (it->second.kept)
            kept_.erase(std::find(kept_.begin(), kept_.end(), it->first));
        else
            order_.erase(it->second.place);
        entries_.erase(it);
    }

    // The parts used longest ago go; kept ones never, nor the one used last.
    void trim()
    {
        while (entries_.size() > limit_ && order_.size() > 1) {
            const auto old = entries_.find(order_.back());
            order_.pop_back();
            QAccessible::deleteAccessibleInterface(old->second.id);
            entries_.erase(old);
        }
    }

    std::size_t limit_;
    std::unordered_map<std::int64_t, Entry> entries_;
    std::list<std::int64_t> order_;    // parts not kept, used last first
    std::vector<std::int64_t> kept_;   // parts kept until the next turn
    int keeping_ = 0;
    bool releasePending_ = false;
    QObject turn_;  // the next turn's release goes with the cache
};

inline QRect ToGlobal(const QWidget* widget, const QRect& local)
{
    if (local.isEmpty())
        return {};
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

inline int ClampToInt(std::int64_t n) { return int(std::clamp<std::int64_t>(n, 0, INT_MAX)); }

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// Adds `other` to `found` as `relation` when the question `match` asks for
// that relation and `other` has an interface.
inline void AddRelation(Relations& found, QAccessible::Relation match, QAccessible::Relation relation,
                        QObject* other)
{
    if (!(match & relation) || !other)
        return;
    if (QAccessibleInterface* related = QAccessible::queryAccessibleInterface(other))
        found.append({related, relation});
}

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

// A box of text: its own text and editable-text interface, as Qt's are.
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(QWidget* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Where the characters from `first` to `last`, both included, are on
    // screen: the union of their rectangles, as Qt's bridge to AT-SPI makes it
    // by asking for each. Characters outside the text have no place and are
    // not asked for; a box that knows which of its characters it shows asks
    // only for those.
    virtual QRect rangeRect(int first, int last) const
    {
        QRect united;
        const int to = std::min(last, characterCount() - 1);
        for (int i = std::max(first, 0); i <= to; ++i)
            united |= characterRect(i);
        return united;
    }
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
// Combo boxes:
QAccessibleInterface* MakeComboAccessible(QObject* object);
// Edit boxes and the text parts of combo boxes:
QAccessibleInterface* MakeTextAccessible(QObject* object);
// Multi-line text boxes:
QAccessibleInterface* MakeMemoAccessible(QObject* object);
// The labels and buttons of message boxes:
QAccessibleInterface* MakeMessageBoxAccessible(QObject* object);

// What Qt's bridge to AT-SPI leaves unsaid, said on its own connection: an
// object event `member` (StateChanged, SelectionChanged) with its detail.
// Nothing when no screen reader listens.
bool SendBusEvent(QAccessibleInterface* iface, const char* member, const QString& detail, int detail1);
// The visible state of a widget shown or hidden; a test's sink sees it as
// ObjectShow or ObjectHide.
void AnnounceVisible(QWidget* widget, bool visible);
// Has every widget that is shown or hidden announce its visible state.
void WatchVisibility();
// Has the extents of a range of a text box's characters found by the box
// itself whenever Qt's bridge to AT-SPI is on, instead of by the bridge's loop
// over every character of the range.
void FilterBridgeRequests();
// The tab chosen in a row of tabs: each tab's selected state, the row's
// selection, and the chosen tab as where the reader is (it takes no focus).
void AnnounceTabChosen(QAccessibleInterface* tabs);
// Hands an announcement to a test's sink; false when there is none.
bool SendToTestSink(QObject* object, QAccessible::Event change);

}  // namespace kit::accessibility
