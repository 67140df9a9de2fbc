#include "kit/controls/accessible_parts.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <unordered_map>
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
    // Only the characters the box shows have a place, as in a multi-line box:
    // a request for a range of a long text asks for a box's width of them.
    QRect characterRect(int offset) const override
    {
        const Places& at = places();
        const auto it = at.from(offset);
        return it != at.shown.end() && it->offset == offset ? at.rect(*it) : QRect();
    }
    QRect rangeRect(int first, int last) const override
    {
        const Places& at = places();
        QRect united;
        for (auto it = at.from(first); it != at.shown.end() && it->offset <= last; ++it)
            united |= at.rect(*it);
        return united;
    }
    int offsetAtPoint(const QPoint& point) const override { return edit()->cursorPositionAt(edit()->mapFromGlobal(point)); }
    void scrollToSubstring(int start, int end) override
    {
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }

    // Editable text: what a typed change does, short of typing. An offset past
    // the end is the end: a string would be padded with blanks up to it.
    void deleteText(int start, int end) override
    {
        if (!edit()->isReadOnly())
            edit()->setText(edit()->text().remove(clamp(start), clamp(end) - clamp(start)));
    }
    void insertText(int offset, const QString& text) override
    {
        if (!edit()->isReadOnly())
            edit()->setText(edit()->text().insert(clamp(offset), text));
    }
    void replaceText(int start, int end, const QString& text) override
    {
        if (!edit()->isReadOnly())
            edit()->setText(edit()->text().replace(clamp(start), std::max(0, clamp(end) - clamp(start)), text));
    }

private:
    // Where the box draws the characters it shows: the text laid out in one
    // line in the box's font, as the box lays it out, placed by the caret,
    // which knows where the text is scrolled to. A screen reader asks for
    // many characters in a row (Qt's bridge asks for each of a range): what
    // is found is kept while the box, its text and its caret stay as they are.
    struct Places {
        QString text;
        QFont font;
        int cursor = -1;
        QRect caret;
        QRect inside;   // the box's inner rectangle
        QPoint origin;  // the box's top left on the screen
        struct Place {
            int offset;
            int left;  // where the character starts, in the box
            int width;
        };
        std::vector<Place> shown;  // the characters shown, in the text's order

        std::vector<Place>::const_iterator from(int offset) const
        {
            return std::lower_bound(shown.begin(), shown.end(), offset,
                                    [](const Place& p, int o) { return p.offset < o; });
        }
        // Keeps the place of a character that meets the box's inside.
        void keepIfShown(int offset, int left, int width)
        {
            if (left + width > inside.left() && left <= inside.right())
                shown.push_back({offset, left, width});
        }
        QRect rect(const Place& p) const
        {
            return QRect(origin + QPoint(p.left, caret.top()), QSize(p.width, caret.height()));
        }
    };
    const Places& places() const;
    mutable Places places_;

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    int clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }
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

// Which way a line of the text runs. Text with no letter of a right-to-left
// script runs left to right; text of right-to-left letters, blanks and marks,
// with no letter of a left-to-right script, no digit (digits run left to
// right within it) and no embedding, runs right to left throughout. Anything
// else runs both ways: the characters shown are then no single stretch of it.
enum class Way { LeftToRight, RightToLeft, BothWays };

Way WayOf(const QString& text)
{
    bool right = false;
    bool other = false;
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
            right = true;
            break;
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            right = other = true;
            break;
        case QChar::DirWS:
        case QChar::DirON:
        case QChar::DirB:
        case QChar::DirS:
        case QChar::DirNSM:
        case QChar::DirBN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
            break;
        default:
            other = true;
            break;
        }
    }
    return !right ? Way::LeftToRight : !other ? Way::RightToLeft : Way::BothWays;
}

// The first offset from `from` up to `to` for which `before` is false, where
// it is true up to some offset and false from there on; `to` if none.
template <class Test>
int FirstNotBefore(int from, int to, Test before)
{
    while (from < to) {
        const int middle = from + (to - from) / 2;
        if (before(middle))
            from = middle + 1;
        else
            to = middle;
    }
    return from;
}

const EditAccessible::Places& EditAccessible::places() const
{
    const QLineEdit* box = edit();
    const QRect caret = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint origin = box->mapToGlobal(QPoint(0, 0));
    const QRect inside = box->contentsRect();
    Places& at = places_;
    if (at.cursor == box->cursorPosition() && at.caret == caret && at.origin == origin && at.inside == inside &&
        at.font == box->font() && at.text == box->text())
        return at;
    at.text = box->text();
    at.font = box->font();
    at.cursor = box->cursorPosition();
    at.caret = caret;
    at.origin = origin;
    at.inside = inside;
    QTextLayout layout(at.text, at.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QFontMetrics metrics(at.font);
    const int n = int(at.text.size());
    at.shown.clear();
    if (!line.isValid())
        return at;
    // The caret's place gives where the text starts in the box.
    const int start = caret.center().x() - qRound(line.cursorToX(at.cursor));
    auto left = [&](int i) { return start + qRound(line.cursorToX(i)); };
    auto width = [&](int i) { return metrics.horizontalAdvance(at.text[i]); };
    const Way way = WayOf(at.text);
    if (way != Way::BothWays) {
        // Along a line that runs one way, the shown characters are found by
        // halving the text: the first that is not wholly beyond the edge the
        // text comes in from, then the first wholly beyond the other edge.
        auto beforeLeft = [&](int i) { return left(i) + width(i) <= inside.left(); };
        auto beyondRight = [&](int i) { return left(i) > inside.right(); };
        const bool rightward = way == Way::LeftToRight;
        const int first = FirstNotBefore(0, n, [&](int i) { return rightward ? beforeLeft(i) : beyondRight(i); });
        const int end = FirstNotBefore(first, n, [&](int i) { return rightward ? !beyondRight(i) : !beforeLeft(i); });
        // A narrow character beside a wide one can end before the wide one
        // does: the stretch's ends are judged one by one, a few more each way.
        for (int i = std::max(first - 2, 0); i < std::min(end + 2, n); ++i)
            at.keepIfShown(i, left(i), width(i));
        return at;
    }
    // Along a line that runs both ways, placing every character would take a
    // pass along the line for each. The line is walked instead, a character
    // at a time, from a few characters' widths before the box to as far past
    // it: the line's hit test gives the character at a place, and the far
    // side of that character the next place. Only the characters met, and
    // their neighbours in the text, are placed and judged as above.
    std::unordered_map<int, int> known;  // offset -> where the caret there stands, in the box
    auto place = [&](int i) {
        const auto [it, added] = known.try_emplace(i, 0);
        if (added)
            it->second = left(i);
        return it->second;
    };
    const int reach = 2 * std::max(metrics.maxWidth(), metrics.height());
    std::vector<int> near;
    for (int x = inside.left() - reach; x <= inside.right() + reach;) {
        const int under = std::clamp(line.xToCursor(x - start, QTextLine::CursorOnCharacter), 0, n - 1);
        for (int i = std::max(under - 2, 0); i <= std::min(under + 1, n - 1); ++i)
            near.push_back(i);
        // The far side of that character is where the caret stands on one
        // side of it or the other, whichever is the nearer beyond `x`, and no
        // farther than the character is wide: on a change of way the caret's
        // place on the other side lies far off.
        int far = x + std::max(1, width(under));
        for (const int side : {under, under + 1})
            if (side <= n && place(side) > x)
                far = std::min(far, place(side));
        x = far;
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (const int i : near)
        at.keepIfShown(i, place(i), width(i));
    return at;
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
