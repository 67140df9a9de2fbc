#include "kit/controls/accessible_parts.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QLineEdit>

#include "kit/controls/combobox.h"
#include "kit/controls/label.h"

namespace kit::accessibility {

namespace {

// The caption that labels `box`, if one does.
Label* LabelOf(const QWidget* box)
{
    for (Label* label : box->window()->findChildren<Label*>())
        if (label->labelFor() == box)
            return label;
    return nullptr;
}

// A combo box, read as Qt reads one, but named by what it is for: Qt's own
// interface on this platform gives the box's text as its name, so a screen
// reader said the text where the box's label belongs and then said the text
// again as the box's value. Here the name is the accessible name the caption
// sets (with the label and labelled-by relations both ways), and the text is
// the value alone.
//
// The children are Qt's: the drop-down list, shown only while it is open, and
// the text part. The box also reads as the text it shows, that of its text
// part: a screen reader reviewing the screen takes a combo box whole, and
// reads a box without text by its name, which would give the label twice and
// the text never.
class ComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboAccessible(ComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && shown())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return QAccessibleWidget::text(t);
        case QAccessible::Value:
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    // A point on the text part is the text part; the rest of the box (its
    // button, its frame) is the box itself.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QLineEdit* edit = box()->lineEdit();
        if (edit && edit->isVisible() && ToGlobal(edit, edit->rect()).contains(x, y))
            return child(1);
        return nullptr;
    }

    Relations relations(QAccessible::Relation match) const override
    {
        Relations found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label)
            AddRelation(found, match, QAccessible::Label, LabelOf(box()));
        return found;
    }

    // Both open the list, or close it when it is open, as Qt's do.
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    QString localizedActionDescription(const QString& action) const override
    {
        if (action == showMenuAction() || action == pressAction())
            return QComboBox::tr("Open the combo box selection popup");
        return {};
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Text: the text part's, read only.
    QString text(int start, int end) const override { return shown() ? shown()->text(start, end) : QString(); }
    int characterCount() const override { return shown() ? shown()->characterCount() : 0; }
    int cursorPosition() const override { return shown() ? shown()->cursorPosition() : 0; }
    void setCursorPosition(int position) override
    {
        if (shown())
            shown()->setCursorPosition(position);
    }
    int selectionCount() const override { return shown() ? shown()->selectionCount() : 0; }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (shown())
            shown()->selection(index, start, end);
    }
    void addSelection(int start, int end) override
    {
        if (shown())
            shown()->addSelection(start, end);
    }
    void removeSelection(int index) override
    {
        if (shown())
            shown()->removeSelection(index);
    }
    void setSelection(int index, int start, int end) override
    {
        if (shown())
            shown()->setSelection(index, start, end);
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = -1;
        return shown() ? shown()->attributes(offset, start, end) : QString();
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType kind, int* start, int* end) const override
    {
        *start = *end = -1;
        return shown() ? shown()->textAtOffset(offset, kind, start, end) : QString();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int* start, int* end) const override
    {
        *start = *end = -1;
        return shown() ? shown()->textBeforeOffset(offset, kind, start, end) : QString();
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int* start, int* end) const override
    {
        *start = *end = -1;
        return shown() ? shown()->textAfterOffset(offset, kind, start, end) : QString();
    }
    QRect characterRect(int offset) const override { return shown() ? shown()->characterRect(offset) : QRect(); }
    int offsetAtPoint(const QPoint& point) const override { return shown() ? shown()->offsetAtPoint(point) : -1; }
    void scrollToSubstring(int start, int end) override
    {
        if (shown())
            shown()->scrollToSubstring(start, end);
    }

private:
    ComboBox* box() const { return static_cast<ComboBox*>(widget()); }
    // The text the box shows: its text part's.
    QAccessibleTextInterface* shown() const
    {
        if (!box()->isEditable() || !box()->lineEdit())
            return nullptr;
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(box()->lineEdit());
        return part ? part->textInterface() : nullptr;
    }
};

}  // namespace

QAccessibleInterface* MakeComboAccessible(QObject* object)
{
    if (auto* box = qobject_cast<ComboBox*>(object))
        return new ComboAccessible(box);
    return nullptr;
}

}  // namespace kit::accessibility
