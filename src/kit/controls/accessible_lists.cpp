#include "kit/controls/accessible_parts.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QListView>

#include "kit/controls/listbox.h"

namespace kit::accessibility {

namespace {


// The combo box whose drop-down list `view` is, or none. The list lives in a
// pop-up container whose parent is the box; a list the box makes itself is
// the box's own child until the box puts it there.
QComboBox* ComboOf(QObject* view)
{
    QObject* parent = view->parent();
    if (!parent)
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(parent))
        return combo;
    return qobject_cast<QComboBox*>(parent->parent());
}

class ItemListAccessible;

class ListItemAccessible : public PartAccessible {
public:
    ListItemAccessible(ItemListAccessible* list, int row);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }

    const ItemListAccessible* list() const { return list_; }
    int row() const { return row_; }

private:
    QAbstractItemView* view() const;
    QModelIndex index() const;

    ItemListAccessible* list_;
    int row_;
};

// A list box or the drop-down list of a combo box: a list of its lines. A line
// shows only while the list is on screen and the line is in view in it.
//
// Its children are its lines, child i being line i. A client may ask for all
// children in one request, and a list that grows without end (the lookup
// box's, by 257 lines at each filling) must not make that request cost more
// than a moment: a list counts no more than kListedLines children, its first
// lines. Every line stays reachable by its row as its index, as Qt's own list
// events name it (the line that gets the focus, say).
class ItemListAccessible : public QAccessibleWidget {
public:
    static constexpr int kListedLines = 4096;

    explicit ItemListAccessible(QListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~ItemListAccessible() override { items_.clear(); }

    QListView* view() const { return static_cast<QListView*>(widget()); }

    // A drop-down list belongs to its combo box, not to the pop-up it shows in.
    QAccessibleInterface* parent() const override
    {
        if (auto* combo = ComboOf(view()))
            return QAccessible::queryAccessibleInterface(combo);
        return QAccessibleWidget::parent();
    }

    QModelIndex index(int row) const
    {
        const QAbstractItemModel* model = view()->model();
        return model ? model->index(row, view()->modelColumn(), view()->rootIndex()) : QModelIndex();
    }

    int childCount() const override { return std::min(lineCount(), kListedLines); }
    QAccessibleInterface* child(int row) const override
    {
        return row >= 0 && row < lineCount() ? line(row) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* item = dynamic_cast<const ListItemAccessible*>(child);
        return item && item->list() == this && item->isValid() ? item->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? line(at.row()) : nullptr;
    }

private:
    int lineCount() const
    {
        const QAbstractItemModel* model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface* line(int row) const
    {
        return items_.get(row, [&] { return new ListItemAccessible(const_cast<ItemListAccessible*>(this), row); });
    }

    mutable ChildCache items_{2 * kListedLines};
};

ListItemAccessible::ListItemAccessible(ItemListAccessible* list, int row) : PartAccessible(list), list_(list), row_(row)
{
}

QAbstractItemView* ListItemAccessible::view() const { return list_->view(); }
QModelIndex ListItemAccessible::index() const { return list_->index(row_); }

bool ListItemAccessible::isValid() const { return list_->isValid() && index().isValid(); }

QString ListItemAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return {};
    return index().data(Qt::DisplayRole).toString();
}

QRect ListItemAccessible::rect() const
{
    return isValid() ? ToGlobal(view()->viewport(), view()->visualRect(index())) : QRect();
}

QAccessible::State ListItemAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invisible = true;
        return s;
    }
    const QModelIndex i = index();
    s.selectable = true;
    s.selected = view()->selectionModel() && view()->selectionModel()->isSelected(i);
    s.focusable = view()->focusPolicy() != Qt::NoFocus;
    s.focused = view()->hasFocus() && view()->currentIndex() == i;
    s.invisible = !view()->isVisible() || !view()->viewport()->rect().intersects(view()->visualRect(i));
    s.offscreen = s.invisible;
    return s;
}


}  // namespace

QAccessibleInterface* MakeItemListAccessible(QObject* object)
{
    if (auto* list = qobject_cast<QListView*>(object); list && (qobject_cast<ListBox*>(list) || ComboOf(list)))
        return new ItemListAccessible(list);
    return nullptr;
}

}  // namespace kit::accessibility
