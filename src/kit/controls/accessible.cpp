#include "kit/controls/accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/controls/combobox.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/groupbox.h"
#include "kit/controls/label.h"
#include "kit/controls/listbox.h"
#include "kit/controls/panel.h"
#include "kit/controls/picture.h"
#include "kit/controls/pictureview.h"
#include "kit/controls/sheetcontrol.h"
#include "kit/controls/stringgrid.h"
#include "kit/controls/tabstrip.h"
#include "kit/window/keyedwindow.h"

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
        for (const auto& [pending, kind] : pending_)
            if (pending == object && kind == change)
                return;
        pending_.emplace_back(object, change);
        if (!timer_.isActive())
            timer_.start();
    }

    void flush()
    {
        timer_.stop();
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
            // A tab chosen: each tab tells its selected state.
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface* tab = iface->child(i);
                if (!tab || tab->role() != QAccessible::PageTab)
                    continue;
                QAccessible::State selected;
                selected.selected = true;
                QAccessibleStateChangeEvent event(tab, selected);
                QAccessible::updateAccessibility(&event);
            }
            return;
        default: {
            QAccessibleEvent event(object, change);
            QAccessible::updateAccessibility(&event);
            return;
        }
        }
    }

public:

private:
    QTimer timer_;
    std::vector<std::pair<QPointer<QObject>, QAccessible::Event>> pending_;
};

QPointer<Announcer>& TheAnnouncer()
{
    static QPointer<Announcer> announcer;
    return announcer;
}

// ---- Children made when asked for --------------------------------------------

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

QRect ToGlobal(const QWidget* widget, const QRect& local)
{
    if (local.isEmpty())
        return {};
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

int ClampToInt(std::int64_t n) { return int(std::clamp<std::int64_t>(n, 0, INT_MAX)); }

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

// ---- Buttons ------------------------------------------------------------------

// A flat button: named by its caption unless it is given a name of its own (a
// button that shows only a picture says what it does); pressing it through
// assistive technology is a click.
class FlatButtonAccessible : public QAccessibleWidget {
public:
    explicit FlatButtonAccessible(FlatButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->caption();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // The click runs once the request has been answered: a click that opens a
    // modal box would otherwise hold the answer until the box closes, and the
    // screen reader would give up waiting for it.
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            QMetaObject::invokeMethod(button(), &FlatButton::click, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    FlatButton* button() const { return static_cast<FlatButton*>(widget()); }
};

// A picture: a graphic, or a button where a click on it does something (the
// logo), named by what it does.
class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(Picture* picture) : QAccessibleWidget(picture, QAccessible::Graphic) {}

    QAccessible::Role role() const override
    {
        return picture()->actsOnClick() ? QAccessible::Button : QAccessible::Graphic;
    }

    QStringList actionNames() const override
    {
        return picture()->actsOnClick() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        // After the answer, as a button's click.
        if (action == pressAction() && picture()->actsOnClick() && picture()->isEnabled())
            QMetaObject::invokeMethod(picture(), &Picture::clicked, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    Picture* picture() const { return static_cast<Picture*>(widget()); }
};

// ---- Captions -------------------------------------------------------------------

class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(Label* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(t);
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->labelFor()) {
            if (QAccessibleInterface* control = QAccessible::queryAccessibleInterface(label()->labelFor()))
                found.append({control, QAccessible::Labelled});
        }
        return found;
    }

private:
    Label* label() const { return static_cast<Label*>(widget()); }
};

// Group boxes and panels: named by their caption.
template <class Control>
class CaptionedAccessible : public QAccessibleWidget {
public:
    CaptionedAccessible(Control* control, QAccessible::Role role) : QAccessibleWidget(control, role) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<Control*>(widget())->caption();
        return QAccessibleWidget::text(t);
    }
};

// ---- Tabs ---------------------------------------------------------------------

class TabListAccessible;

class TabAccessible : public PartAccessible, public QAccessibleActionInterface {
public:
    TabAccessible(TabListAccessible* list, int index);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;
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
    ~TabListAccessible() override { tabs_.clear(); }

    QWidget* control() const { return widget(); }
    virtual int tabCount() const = 0;
    virtual QString tabCaption(int i) const = 0;
    virtual QRect tabRect(int i) const = 0;
    virtual int currentTab() const = 0;
    // What a press of the left button on the tab does.
    virtual void pressTab(int i) = 0;

    int childCount() const override { return tabCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int i) const override
    {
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
        return i < 0 ? -1 : i + tabCount();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < tabCount(); ++i)
            if (tabRect(i).contains(local))
                return child(i);
        for (int i = tabCount(); i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

private:
    mutable ChildCache tabs_;
};

TabAccessible::TabAccessible(TabListAccessible* list, int index) : PartAccessible(list), list_(list), index_(index) {}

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

// ---- The string grid ------------------------------------------------------------

class GridAccessible;

class CellAccessible : public PartAccessible, public QAccessibleTableCellInterface {
public:
    CellAccessible(GridAccessible* table, int row, int col);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return col_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    StringGrid* grid() const;

    GridAccessible* table_;
    int row_;
    int col_;
};

// A grid is a table of rows and columns, fixed rows being its column headers
// and fixed columns its row headers. Its children are its cells row by row;
// the number of them is what fits an int (a table of 2^30 rows of 31 columns
// has more cells than that, though every one of them can be asked for by row
// and column).
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(StringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override { cells_.clear(); }

    StringGrid* grid() const { return static_cast<StringGrid*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return ClampToInt(std::int64_t(rowCount()) * columnCount()); }
    QAccessibleInterface* child(int index) const override
    {
        const int cols = columnCount();
        if (index < 0 || cols <= 0)
            return nullptr;
        return cellAt(index / cols, index % cols);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = dynamic_cast<const CellAccessible*>(child);
        if (!cell || cell->table() != this || !cell->isValid())
            return -1;
        const std::int64_t index = std::int64_t(cell->rowIndex()) * columnCount() + cell->columnIndex();
        return index <= INT_MAX ? int(index) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = grid()->cellAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.x() < 0 ? nullptr : cellAt(at.y(), at.x());
    }
    // The current cell, while the grid has the focus.
    QAccessibleInterface* focusChild() const override
    {
        return grid()->hasFocus() ? cellAt(grid()->row(), grid()->col()) : nullptr;
    }

    // The table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        const std::int64_t key = std::int64_t(row) << 32 | std::uint32_t(column);
        return cells_.get(key, [&] { return new CellAccessible(const_cast<GridAccessible*>(this), row, column); });
    }
    int selectedCellCount() const override
    {
        const QRect s = grid()->selection();
        return ClampToInt(std::int64_t(s.width()) * s.height());
    }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        // A range may cover millions of cells: the first ones stand for it.
        constexpr int kListed = 256;
        QList<QAccessibleInterface*> cells;
        const QRect s = grid()->selection();
        for (int row = s.top(); row <= s.bottom() && cells.size() < kListed; ++row)
            for (int col = s.left(); col <= s.right() && cells.size() < kListed; ++col)
                if (QAccessibleInterface* cell = cellAt(row, col))
                    cells.append(cell);
        return cells;
    }
    int columnCount() const override { return grid()->colCount(); }
    int rowCount() const override { return grid()->rowCount(); }
    QString columnDescription(int column) const override
    {
        return grid()->fixedRows() > 0 ? grid()->cellText(column, 0) : QString();
    }
    QString rowDescription(int row) const override
    {
        return grid()->fixedCols() > 0 ? grid()->cellText(0, row) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (!(grid()->options() & StringGrid::RowSelect))
            return rows;
        const QRect s = grid()->selection();
        for (int row = s.top(); row <= s.bottom() && rows.size() < 256; ++row)
            rows.append(row);
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const QRect s = grid()->selection();
        return (grid()->options() & StringGrid::RowSelect) && row >= s.top() && row <= s.bottom();
    }
    // Selecting is the user's to do, with the mouse or the keys.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    std::size_t cachedCells() const { return cells_.size(); }

private:
    mutable ChildCache cells_;
};

CellAccessible::CellAccessible(GridAccessible* table, int row, int col)
    : PartAccessible(table), table_(table), row_(row), col_(col)
{
}

StringGrid* CellAccessible::grid() const { return table_->grid(); }

bool CellAccessible::isValid() const
{
    return table_->isValid() && row_ < grid()->rowCount() && col_ < grid()->colCount();
}

QString CellAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
        return {};
    return grid()->cellText(col_, row_);
}

QRect CellAccessible::rect() const
{
    return isValid() ? ToGlobal(grid()->viewport(), grid()->cellRect(col_, row_)) : QRect();
}

QAccessible::Role CellAccessible::role() const
{
    if (isValid() && row_ < grid()->fixedRows())
        return QAccessible::ColumnHeader;
    if (isValid() && col_ < grid()->fixedCols())
        return QAccessible::RowHeader;
    return QAccessible::Cell;
}

bool CellAccessible::isSelected() const
{
    if (!isValid() || row_ < grid()->fixedRows() || col_ < grid()->fixedCols())
        return false;
    return grid()->selection().contains(col_, row_);
}

QAccessible::State CellAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invisible = true;
        return s;
    }
    const StringGrid* g = grid();
    const bool current = g->col() == col_ && g->row() == row_;
    s.selectable = row_ >= g->fixedRows() && col_ >= g->fixedCols();
    s.selected = isSelected() || current;
    s.focusable = g->focusPolicy() != Qt::NoFocus;
    s.focused = current && g->hasFocus();
    s.readOnly = !(g->options() & StringGrid::Editing);
    s.invisible = !g->isVisible() || g->cellRect(col_, row_).isEmpty();
    s.offscreen = s.invisible;
    return s;
}

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    if (!isValid() || row_ < grid()->fixedRows())
        return headers;
    for (int row = 0; row < grid()->fixedRows(); ++row)
        headers.append(table_->cellAt(row, col_));
    return headers;
}

QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    if (!isValid() || col_ < grid()->fixedCols())
        return headers;
    for (int col = 0; col < grid()->fixedCols(); ++col)
        headers.append(table_->cellAt(row_, col));
    return headers;
}

QAccessibleInterface* CellAccessible::table() const { return table_; }

// ---- Lists ------------------------------------------------------------------------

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
class ItemListAccessible : public QAccessibleWidget {
public:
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

    int childCount() const override
    {
        const QAbstractItemModel* model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface* child(int row) const override
    {
        if (row < 0 || row >= childCount())
            return nullptr;
        return items_.get(row, [&] { return new ListItemAccessible(const_cast<ItemListAccessible*>(this), row); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* item = dynamic_cast<const ListItemAccessible*>(child);
        return item && item->list() == this && item->isValid() ? item->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }

private:
    mutable ChildCache items_{ChildCache::kUnlimited};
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

// ---- The factory ---------------------------------------------------------------------

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* button = qobject_cast<FlatButton*>(object))
        return new FlatButtonAccessible(button);
    if (auto* label = qobject_cast<Label*>(object))
        return new LabelAccessible(label);
    if (auto* strip = qobject_cast<TabStrip*>(object))
        return new TabStripAccessible(strip);
    if (auto* sheets = qobject_cast<SheetControl*>(object))
        return new SheetControlAccessible(sheets);
    if (auto* grid = qobject_cast<StringGrid*>(object))
        return new GridAccessible(grid);
    if (auto* picture = qobject_cast<Picture*>(object))
        return new PictureAccessible(picture);
    if (auto* view = qobject_cast<PictureView*>(object))
        return new QAccessibleWidget(view, QAccessible::Graphic);
    if (auto* group = qobject_cast<GroupBox*>(object))
        return new CaptionedAccessible<GroupBox>(group, QAccessible::Grouping);
    if (auto* panel = qobject_cast<Panel*>(object))
        return new CaptionedAccessible<Panel>(panel, QAccessible::Pane);
    if (auto* list = qobject_cast<QListView*>(object); list && (qobject_cast<ListBox*>(list) || ComboOf(list)))
        return new ItemListAccessible(list);
    // A plain widget shown as a window reads as a filler; the program's windows
    // are frames to a screen reader, as a window with a title bar would be.
    if (auto* window = qobject_cast<KeyedWindow*>(object); window && window->isWindow())
        return new QAccessibleWidget(window, QAccessible::Window);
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
    AnnouncePendingNow();
    AnnouncementSink() = std::move(sink);
}

void AnnouncePendingNow()
{
    if (QPointer<Announcer>& announcer = TheAnnouncer())
        announcer->flush();
}

}  // namespace kit
