#include "kit/controls/accessible_parts.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <vector>

#include "kit/controls/accessible.h"

#include "kit/controls/combobox.h"
#include "kit/controls/edit.h"

namespace kit::accessibility {

namespace {

// Where the pieces of one kind (characters, words, sentences) start in `text`,
// and its end: a piece runs from one start to the next. A word is read as a
// screen reader reads it, from its first letter to the next word's, the
// blanks after it included.
std::vector<int> PieceStarts(const QString& text, QAccessible::TextBoundaryType kind)
{
    std::vector<int> starts{0};
    if (kind == QAccessible::CharBoundary || kind == QAccessible::WordBoundary ||
        kind == QAccessible::SentenceBoundary) {
        const auto type = kind == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                          : kind == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                              : QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(type, text);
        // The finder answers -1 once it has passed the end: the loop stops
        // there, where Qt's own reading of a line edit's words never does.
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
            if (kind != QAccessible::WordBoundary || (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
                starts.push_back(int(at));
        }
    }
    // A line edit has one line, one paragraph: the whole text.
    starts.push_back(int(text.size()));
    return starts;
}

// The piece `shift` pieces away from the one that holds `offset` (the last
// one for the end of the text).
QString PieceNear(const QString& text, int offset, int shift, QAccessible::TextBoundaryType kind, int* start, int* end)
{
    *start = *end = -1;
    if (offset < 0 || offset > text.size())
        return {};
    if (text.isEmpty()) {
        *start = *end = 0;
        return {};
    }
    const std::vector<int> starts = PieceStarts(text, kind);
    const int pieces = int(starts.size()) - 1;
    int at = int(std::upper_bound(starts.begin(), starts.end() - 1, offset) - starts.begin()) - 1;
    at = std::min(at, pieces - 1) + shift;
    if (at < 0 || at >= pieces)
        return {};
    *start = starts[at];
    *end = starts[at + 1];
    return text.mid(*start, *end - *start);
}

// A single-line edit box, or the text part of a combo box. Qt's own interface
// for a line edit says its text has
// no attributes by an empty run at each offset: a screen reader that gathers
// the runs of a line ends it one character short (it read "255" as "25" and
// "4" as nothing), and asked for the word at an offset it never answers. Here
// the whole text is one run and every piece is found.
class EditAccessible : public TextBoxAccessible {
public:
    explicit EditAccessible(QLineEdit* edit) : TextBoxAccessible(edit) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->text();
        QString s = QAccessibleWidget::text(t);
        if (s.isEmpty() && t == QAccessible::Description)
            s = edit()->placeholderText();
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = edit()->isReadOnly();
        s.editable = !edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    // Text.
    QString text(int start, int end) const override
    {
        return start > end ? QString() : edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0 || !edit()->hasSelectedText())
            return;
        *start = edit()->selectionStart();
        *end = *start + int(edit()->selectedText().size());
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    // No attributes of its own, over the whole text.
    QString attributes(int offset, int* start, int* end) const override
    {
        if (offset < 0 || offset > characterCount()) {
            *start = *end = -1;
            return {};
        }
        *start = 0;
        *end = characterCount();
        return {};
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType kind, int* start, int* end) const override
    {
        return PieceNear(edit()->text(), resolve(offset), 0, kind, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int* start, int* end) const override
    {
        return PieceNear(edit()->text(), resolve(offset), -1, kind, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int* start, int* end) const override
    {
        return PieceNear(edit()->text(), resolve(offset), 1, kind, start, end);
    }
    QRect characterRect(int offset) const override
    {
        const QString all = edit()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        // Measured from the caret, which knows where the text is scrolled to.
        const QFontMetrics fm(edit()->font());
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int cursor = edit()->cursorPosition();
        const int x = caret.center().x() + fm.horizontalAdvance(all.left(offset)) - fm.horizontalAdvance(all.left(cursor));
        const QRect local(x, caret.top(), fm.horizontalAdvance(all.mid(offset, 1)), caret.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override { return edit()->cursorPositionAt(edit()->mapFromGlobal(point)); }
    void scrollToSubstring(int start, int end) override
    {
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }

    // Editable text: what a typed change does, short of typing.
    void deleteText(int start, int end) override
    {
        if (!edit()->isReadOnly())
            edit()->setText(edit()->text().remove(start, end - start));
    }
    void insertText(int offset, const QString& text) override
    {
        if (!edit()->isReadOnly())
            edit()->setText(edit()->text().insert(offset, text));
    }
    void replaceText(int start, int end, const QString& text) override
    {
        if (!edit()->isReadOnly())
            edit()->setText(edit()->text().replace(start, end - start, text));
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    // -1 is the end of the text, -2 the caret.
    int resolve(int offset) const { return offset == -1 ? characterCount() : offset == -2 ? cursorPosition() : offset; }
};

// ---- The focus told before the caret -----------------------------------------

// Between a box's taking the focus and Qt's word of it, every accessibility
// event passes through here; the caret and selection events of the box, or
// of its text part (a combo box's, which hands the focus on to it), wait.
struct CaretHold {
    struct Held {
        QPointer<QObject> source;  // the box or its text part
        QAccessible::Event kind;
        bool operator==(const Held&) const = default;
    };
    QPointer<QWidget> box;
    std::vector<Held> held;  // in the order they came
    QAccessible::UpdateHandler previous = nullptr;
    bool active = false;

    // The box itself, or a part of it that has the box take its focus.
    bool isOfBox(const QObject* object) const
    {
        const auto* widget = qobject_cast<const QWidget*>(object);
        for (; widget && box; widget = widget->focusProxy())
            if (widget == box)
                return true;
        return false;
    }
};

CaretHold& Hold()
{
    static CaretHold hold;
    return hold;
}

void HoldingHandler(QAccessibleEvent* event);

// What would have happened to the event without the hold.
void PassOn(QAccessibleEvent* event)
{
    if (QAccessible::UpdateHandler previous = Hold().previous) {
        previous(event);
        return;
    }
    // Qt offers no other way to its bridge than through no handler at all.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&HoldingHandler);
}

void ReleaseHold()
{
    CaretHold& hold = Hold();
    if (!hold.active)
        return;
    hold.active = false;
    QAccessible::installUpdateHandler(hold.previous);
    const std::vector<CaretHold::Held> held = std::exchange(hold.held, {});
    // Told as they are now, which is what the events said by the end.
    for (const auto& [source, kind] : held) {
        QAccessibleInterface* iface = source ? QAccessible::queryAccessibleInterface(source) : nullptr;
        QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
        if (!text)
            continue;
        if (kind == QAccessible::TextSelectionChanged) {
            int start = 0, end = 0;
            text->selection(0, &start, &end);
            QAccessibleTextSelectionEvent event(source, start, end);
            event.setCursorPosition(text->cursorPosition());
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextCursorEvent event(source, text->cursorPosition());
            QAccessible::updateAccessibility(&event);
        }
    }
}

void HoldingHandler(QAccessibleEvent* event)
{
    CaretHold& hold = Hold();
    const QAccessible::Event kind = event->type();
    if (hold.isOfBox(event->object()) &&
        (kind == QAccessible::TextCaretMoved || kind == QAccessible::TextSelectionChanged)) {
        const CaretHold::Held seen{event->object(), kind};
        if (std::find(hold.held.begin(), hold.held.end(), seen) == hold.held.end())
            hold.held.push_back(seen);
        return;
    }
    PassOn(event);
    if (kind == QAccessible::Focus && hold.isOfBox(event->object()))
        ReleaseHold();
}

}  // namespace

QAccessibleInterface* MakeTextAccessible(QObject* object)
{
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit && (qobject_cast<Edit*>(edit) || qobject_cast<ComboBox*>(edit->parentWidget())))
        return new EditAccessible(edit);
    return nullptr;
}

}  // namespace kit::accessibility

namespace kit {

void HoldCaretUntilFocus(QWidget* box)
{
    using namespace accessibility;
    CaretHold& hold = Hold();
    if (hold.active || !box || !QAccessible::isActive())
        return;
    hold.box = box;
    hold.held.clear();
    hold.active = true;
    hold.previous = QAccessible::installUpdateHandler(&HoldingHandler);
    // Should Qt not tell of the focus, what was held goes out all the same.
    QTimer::singleShot(0, QCoreApplication::instance(), &ReleaseHold);
}

}  // namespace kit
