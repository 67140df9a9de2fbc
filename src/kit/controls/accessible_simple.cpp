#include "kit/controls/accessible_parts.h"

#include <QAccessibleWidget>

#include "kit/controls/flatbutton.h"
#include "kit/controls/groupbox.h"
#include "kit/controls/label.h"
#include "kit/controls/panel.h"
#include "kit/controls/picture.h"
#include "kit/controls/pictureview.h"
#include "kit/window/keyedwindow.h"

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
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

}  // namespace kit::accessibility
