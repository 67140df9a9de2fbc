#include "kit/controls/accessible_parts.h"

#include <QAccessibleWidget>

#include "kit/controls/flatbutton.h"
#include "kit/controls/groupbox.h"
#include "kit/controls/label.h"
#include "kit/controls/panel.h"
#include "kit/controls/picture.h"
#include "kit/controls/pictureview.h"
#include "kit/window/keyedwindow.h"
#include "kit/window/shape.h"

namespace kit::accessibility {

namespace {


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
    Relations relations(QAccessible::Relation match) const override
    {
        Relations found = QAccessibleWidget::relations(match);
        AddRelation(found, match, QAccessible::Labelled, label()->labelFor());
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

// What only decorates a window: its outline, which lies under everything, a
// layer the mouse passes through (the one that keys the window's colour out,
// over everything), and the pictures that neither say nor do anything (the
// banner and the bottom bar under their texts and buttons, the icon).
bool IsDecoration(const QWidget* widget)
{
    if (qobject_cast<const RoundedShape*>(widget) || widget->testAttribute(Qt::WA_TransparentForMouseEvents))
        return true;
    const auto* picture = qobject_cast<const Picture*>(widget);
    return picture && !picture->actsOnClick() && picture->accessibleName().isEmpty();
}

// One of the program's windows. Its decorations are not among its children: a
// screen reader that looks for what lies under the pointer takes the first
// child there, and the outline, which lies under every control, would be the
// only thing it ever found. The object at a point is the frontmost part on show.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(KeyedWindow* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface* child(int i) const override
    {
        const QList<QWidget*> all = parts();
        return i >= 0 && i < all.size() ? QAccessible::queryAccessibleInterface(all[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QList<QWidget*> all = parts();
        // The children stand in their stacking order: the last is drawn on top.
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (!(*it)->isVisible())
                continue;
            QAccessibleInterface* part = QAccessible::queryAccessibleInterface(*it);
            if (part && part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }

private:
    QList<QWidget*> parts() const
    {
        QList<QWidget*> found;
        for (QObject* child : widget()->children()) {
            auto* part = qobject_cast<QWidget*>(child);
            if (part && !part->isWindow() && !IsDecoration(part))
                found.append(part);
        }
        return found;
    }
};

}  // namespace

QAccessibleInterface* MakeSimpleAccessible(QObject* object)
{
    if (auto* button = qobject_cast<FlatButton*>(object))
        return new FlatButtonAccessible(button);
    if (auto* label = qobject_cast<Label*>(object))
        return new LabelAccessible(label);
    if (auto* picture = qobject_cast<Picture*>(object))
        return new PictureAccessible(picture);
    if (auto* view = qobject_cast<PictureView*>(object))
        return new QAccessibleWidget(view, QAccessible::Graphic);
    if (auto* group = qobject_cast<GroupBox*>(object))
        return new CaptionedAccessible<GroupBox>(group, QAccessible::Grouping);
    if (auto* panel = qobject_cast<Panel*>(object))
        return new CaptionedAccessible<Panel>(panel, QAccessible::Pane);
    // A plain widget shown as a window reads as a filler; the program's windows
    // are frames to a screen reader, as a window with a title bar would be.
    if (auto* window = qobject_cast<KeyedWindow*>(object); window && window->isWindow())
        return new WindowAccessible(window);
    return nullptr;
}

}  // namespace kit::accessibility
