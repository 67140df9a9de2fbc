#include "kit/controls/combobox.h"

#include <QAbstractItemView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyleOptionComboBox>

#include "kit/controls/accessible.h"
#include "kit/window/colors.h"
#include "kit/text/fonts.h"
#include "kit/controls/listbox.h"

namespace kit {

std::optional<char32_t> TypedCharacter(const QKeyEvent& event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        // Ctrl with @, A-Z, [, \, ], ^, _ gives the control character of the
        // same position; Qt reports the key, not always the character.
        if (key >= Qt::Key_At && key <= Qt::Key_Underscore)
            return char32_t(key - Qt::Key_At);
        return std::nullopt;
    }
    switch (key) {
    case Qt::Key_Backspace: return U'\b';
    case Qt::Key_Tab: return U'\t';
    case Qt::Key_Return:
    case Qt::Key_Enter: return U'\r';
    case Qt::Key_Escape: return U'\x1b';
    case Qt::Key_Delete: return std::nullopt;  // edits, but types no character
    default: break;
    }
    const QList<uint> text = event.text().toUcs4();
    if (text.isEmpty())
        return std::nullopt;
    const char32_t ch = text.front();
    if (ch < 0x20 || ch == 0x7F)
        return std::nullopt;  // a control character from a key not listed above
    return ch;
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    setFont(DefaultFont());
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completion is ours; Qt's completer would match differently.
    setCompleter(nullptr);
    setMaxVisibleItems(8);
    setFrame(false);
    auto* list = new QListView(this);
    list->setUniformItemSizes(true);
    setView(list);
    list->installEventFilter(this);
    setItemDelegate(new LineDelegate(13, this));
    lineEdit()->setFrame(false);
    setColors(Qt::black, Qt::white);
}

void ComboBox::setColors(const QColor& background, const QColor& text)
{
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, background);
        pal.setColor(group, QPalette::Window, background);
        pal.setColor(group, QPalette::Text, text);
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::Highlight, SystemColor(13));
        pal.setColor(group, QPalette::HighlightedText, SystemColor(14));
    }
    setPalette(pal);
    lineEdit()->setPalette(pal);
    view()->setPalette(pal);
    update();
}

void ComboBox::setItemHeight(int pixels) { setItemDelegate(new LineDelegate(pixels, this)); }

void ComboBox::setText(const QString& text) { lineEdit()->setText(text); }

void ComboBox::appendItems(const QStringList& items)
{
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const int selStart = edit->selectionStart();
    const int selLength = edit->selectedText().size();
    // The first item of an empty list would otherwise become current and
    // replace the text.
    addItems(items);
    if (edit->text() == text)
        return;
    edit->setText(text);
    if (selStart >= 0 && selLength > 0)
        edit->setSelection(selStart == cursor ? selStart + selLength : selStart, selStart == cursor ? -selLength : selLength);
    else
        edit->setCursorPosition(cursor);
}

void ComboBox::focusInEvent(QFocusEvent* event)
{
    // The box hands the focus on to its text part, which selects its text
    // before Qt says the box has the focus: assistive technology is to hear
    // of the focus first.
    HoldCaretUntilFocus(this);
    QComboBox::focusInEvent(event);
}

void ComboBox::keyPressEvent(QKeyEvent* event)
{
    const std::optional<char32_t> ch = TypedCharacter(*event);
    if (ch)
        emit characterReceived(*ch);
    if (ch && (*ch == U'\r')) {
        // Enter neither adds to the list nor picks an item by the text typed.
        event->ignore();
        return;
    }
    if (ch && *ch >= 0x20 && *ch != 0x7F && complete(*ch)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// Text composed by an input method arrives whole, not as key presses; each of
// its characters is handled as if typed.
void ComboBox::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty() || !event->preeditString().isEmpty() || event->replacementLength() != 0) {
        QComboBox::inputMethodEvent(event);
        return;
    }
    for (const char32_t ch : commit.toUcs4()) {
        emit characterReceived(ch);
        if (!complete(ch))
            lineEdit()->insert(QString::fromUcs4(&ch, 1));
    }
    event->accept();
}

// Dropping the list down selects the box's whole text, as the classic combo
// box does, so that typing then starts a new text.
void ComboBox::showPopup()
{
    QComboBox::showPopup();
    lineEdit()->selectAll();
}

// While the list is dropped down it has the keyboard, but typing still goes to
// the box: characters are handled as if typed into it, and the list follows
// the completion. Enter, Esc and Tab are reported and left to the list, which
// picks or closes with them.
bool ComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<char32_t> ch = TypedCharacter(*key);
        if (ch && *ch != U'\r' && *ch != U'\x1b' && *ch != U'\t') {
            keyPressEvent(key);
            if (currentIndex() >= 0)
                view()->setCurrentIndex(model()->index(currentIndex(), modelColumn(), rootModelIndex()));
            return true;
        }
        if (ch)
            emit characterReceived(*ch);
    }
    return QComboBox::eventFilter(watched, event);
}

bool ComboBox::complete(char32_t ch)
{
    QLineEdit* edit = lineEdit();
    QString formed = edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
    formed += QString::fromUcs4(&ch, 1);
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        if (!item.startsWith(formed, Qt::CaseInsensitive))
            continue;
        setCurrentIndex(i);
        const QString rest = item.mid(formed.size());
        edit->setText(formed + rest);
        // Anchor at the end of the typed part, caret at the end of the text.
        edit->setSelection(formed.size(), rest.size());
        return true;
    }
    return false;
}

// The button and the edit field are where the style puts them, so that a
// press on the button opens the list through QComboBox's own handling.
QRect ComboBox::buttonRect() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    return QRect(arrow.left(), 1, width() - 1 - arrow.left(), height() - 2);
}

void ComboBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Active, QPalette::Base));
    p.setPen(SystemColor(6));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The drop-down button: a face with a small black arrow, flat like the frame.
    const QRect b = buttonRect();
    p.fillRect(b, SystemColor(15));
    p.setPen(SystemColor(16));
    p.drawLine(b.topLeft(), b.bottomLeft());
    const QColor arrow = isEnabled() ? SystemColor(18) : SystemColor(17);
    const int cx = b.center().x() + 1;
    const int cy = b.center().y() - 1;
    p.setPen(arrow);
    for (int row = 0; row < 4; ++row)
        p.drawLine(cx - 3 + row, cy + row, cx + 3 - row, cy + row);
}

}  // namespace kit
