#pragma once
#include <QComboBox>
#include <optional>

class QKeyEvent;

namespace kit {

// The character a key press delivers to a text box, as a classic keyboard
// produces it: the printable character typed, or a control character -
// Backspace 8, Tab 9, Enter 13, Esc 27, Ctrl+A .. Ctrl+Z 1 .. 26, Ctrl+@ 0,
// Ctrl+[ \ ] ^ _ 27 .. 31. Keys that move or edit without typing (arrows,
// Delete, Home, function keys) and bare modifiers deliver none.
std::optional<char32_t> TypedCharacter(const QKeyEvent& event);

// An editable drop-down list with type-ahead completion against its own items.
// For every character the box receives from the keyboard, characterReceived()
// is emitted first, synchronously, before the box does anything with it. Then
// a printable character completes: the box forms the text it would hold (its
// text up to the start of the selection, or its whole text when nothing is
// selected, followed by the character, in the case it was typed); the first
// item in list order that begins with it, compared without regard to case,
// becomes the current item, the box shows the formed text followed by the rest
// of that item with the rest selected. With no such item the character is
// inserted at the caret as in any edit box. Backspace deletes the selection or
// the character before the caret; Enter changes nothing. Choosing an item from
// the drop-down list puts its text in the box and emits nothing but Qt's own
// signals. Typed text is never added to the list. Dropping the list down
// selects the whole text, and typing while it is down still goes to the box.
//
// Drawn flat: the box's colours, a 1-pixel frame, and a drop-down button.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& text);
    // List items are this many pixels high (13 by default).
    void setItemHeight(int pixels);

    // Adds items at the end of the list. Unlike addItem, the box's text,
    // caret and selection stay as they are, also when the list was empty.
    void appendItems(const QStringList& items);

    QString text() const { return currentText(); }
    void setText(const QString& text);

    void showPopup() override;

signals:
    // A character the box received, before its own handling.
    void characterReceived(char32_t ch);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool complete(char32_t ch);
    QRect buttonRect() const;
};

}  // namespace kit
