#include "kit/controls/accessible_parts.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

namespace kit::accessibility {

namespace {

// A message box's message is the label of the button the box opens on. A
// screen reader then says the message with that button, once: when it heard
// the box open it says the box by its title and leaves the message to the
// button, since a label of another control is none of the box's own text; when
// it took the box in late (handling a click of its own after the box was up)
// it says only the focused button, and the message with it.
//
// Which label holds the message and which button the box opens on are looked
// up each time they are asked for: the box may be told its text and its
// default button after its parts' interfaces are made.

QMessageBox* BoxOf(const QWidget* part) { return qobject_cast<QMessageBox*>(part->window()); }

// The button that has the focus when the box opens.
QAbstractButton* OpeningButton(const QMessageBox* box)
{
    if (QAbstractButton* chosen = box->defaultButton())
        return chosen;
    return box->buttons().value(0);
}

QLabel* MessageLabel(const QMessageBox* box)
{
    if (box->text().isEmpty())
        return nullptr;
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text() == box->text())
            return label;
    return nullptr;
}

// `found` with the one relation between a box's parts, seen from either end:
// the message labels the opening button, the opening button is labelled by
// the message.
Relations WithBoxRelation(Relations found, QAccessible::Relation match, const QWidget* part)
{
    if (const QMessageBox* box = BoxOf(part)) {
        QLabel* message = MessageLabel(box);
        QAbstractButton* opening = OpeningButton(box);
        if (part == message)
            AddRelation(found, match, QAccessible::Labelled, opening);
        else if (part == opening)
            AddRelation(found, match, QAccessible::Label, message);
    }
    return found;
}

QString WithoutMnemonic(const QString& caption)
{
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;  // "&Yes" reads "Yes", "&&" reads "&"
        plain += caption[i];
    }
    return plain;
}

// A label of a message box: its message, its icon or its further text, read
// as Qt reads a label.
class BoxLabelAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit BoxLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The icon's picture.
    QString imageDescription() const override { return label()->toolTip(); }
    QSize imageSize() const override { return label()->pixmap().size(); }
    QPoint imagePosition() const override
    {
        return label()->pixmap().isNull() ? QPoint() : label()->mapToGlobal(QPoint(0, 0));
    }

    QAccessible::Role role() const override
    {
        return label()->text().isEmpty() && !label()->pixmap().isNull() ? QAccessible::Graphic
                                                                          : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !label()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        QString shown = label()->text();
        if (label()->textFormat() == Qt::RichText ||
            (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        return shown;
    }
    Relations relations(QAccessible::Relation match) const override
    {
        return WithBoxRelation(QAccessibleWidget::relations(match), match, widget());
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

// A push button of a message box, read and pressed as Qt's own; the one the
// box opens on is labelled by the message.
class BoxButtonAccessible : public QAccessibleWidget {
public:
    explicit BoxButtonAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return WithoutMnemonic(button()->text());
        if (t == QAccessible::Accelerator) {
            if (button()->isDefault())
                return QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
            return QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        s.defaultButton = button()->isDefault();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // A click that comes later, as Qt's own buttons' press does: the
        // request is answered before the box closes.
        if (button()->isEnabled())
            button()->animateClick();
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction() && !button()->shortcut().isEmpty())
            return {button()->shortcut().toString(QKeySequence::NativeText)};
        return {};
    }
    Relations relations(QAccessible::Relation match) const override
    {
        return WithBoxRelation(QAccessibleWidget::relations(match), match, widget());
    }

private:
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
};

}  // namespace

QAccessibleInterface* MakeMessageBoxAccessible(QObject* object)
{
    // Only Qt's own labels and buttons that a box is built of.
    const QMetaObject* kind = object->metaObject();
    if (kind != &QLabel::staticMetaObject && kind != &QPushButton::staticMetaObject)
        return nullptr;
    auto* part = static_cast<QWidget*>(object);
    if (!BoxOf(part))
        return nullptr;
    if (kind == &QLabel::staticMetaObject)
        return new BoxLabelAccessible(static_cast<QLabel*>(part));
    return new BoxButtonAccessible(static_cast<QPushButton*>(part));
}

}  // namespace kit::accessibility
