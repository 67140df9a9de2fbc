// The multi-line text box as a screen reader reads it. The box may hold tens
// of megabytes (a translation of a large text); Qt's own interface copies the
// whole text for its value and for any range asked for, and lays out the
// blocks it moves a cursor through. Here every answer is made from the blocks
// it touches:
// - a range of text is answered up to kTextWindow characters from its start
//   and cut off there; what a screen reader reads (a character, word, line or
//   sentence around the caret) is far shorter and is answered whole, exactly
//   as Qt's text cursor finds it, from the one block that holds it;
// - the value is the first kTextWindow characters;
// - the character count and the caret are read off the document;
// - a character the box shows has its place where it is drawn; the others
//   have one in the text's order, as rows of a scroll view would, a row's
//   height for each row between them and the shown rows, but counted from the
//   edge of the box's window, not the view's: a screen reader searches the
//   places of single characters for the rows on show, and reads every row it
//   finds inside the window, over the controls below or above the box. A
//   point finds a character only inside the box.
// Words are found from the characters near the offset, kContext at most either
// way. A paragraph longer than kLongBlock characters (a large paste with no
// line break) is never copied or laid out whole for a question: its sentences
// are found in a window of kContext characters either side of the offset, its
// lines from the layout the box made to show it (without one, the paragraph's
// window stands for the line), and it is answered as a paragraph by the window
// around the offset.
// A value set whole is set as the box's own setWholeText sets it: a large one
// is made apart and shown once made; every edit and move of the caret waits
// for it, while what is read meanwhile is the text the box still shows.
#include "kit/controls/accessible_parts.h"

#include <QAccessibleWidget>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QFontMetricsF>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kit/controls/memo.h"

namespace kit::accessibility {

// The most characters one request for text answers with: 64 Ki, 128 KB.
constexpr int kTextWindow = 64 * 1024;

namespace {

constexpr int kLongBlock = 64 * 1024;
constexpr int kContext = 4 * 1024;

class MemoAccessible : public TextBoxAccessible {
public:
    explicit MemoAccessible(Memo* memo) : TextBoxAccessible(memo) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.multiLine = true;
        if (memo()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return slice(0, kTextWindow);
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::setText(t, text);
        if (!memo()->isReadOnly())
            memo()->setWholeText(text);
    }

    // ---- Text ----------------------------------------------------------------
    QString text(int startOffset, int endOffset) const override { return slice(startOffset, endOffset); }
    int characterCount() const override { return document()->characterCount() - 1; }
    int cursorPosition() const override { return memo()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        memo()->finishText();
        QTextCursor cursor = memo()->textCursor();
        cursor.setPosition(clamp(position));
        memo()->setTextCursor(cursor);
    }
    int selectionCount() const override { return memo()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = memo()->textCursor();
        if (selectionIndex != 0 || !cursor.hasSelection())
            return;
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        memo()->finishText();
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = memo()->textCursor();
        cursor.clearSelection();
        memo()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        memo()->finishText();
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = memo()->textCursor();
        cursor.setPosition(clamp(startOffset));
        cursor.setPosition(clamp(endOffset), QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        return answer(bounds(clamp(offset), type), startOffset, endOffset);
    }
    // As Qt does: the unit that holds the character before this unit's start,
    // or this one at the very start.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        offset = clamp(offset);
        const Range at = bounds(offset, type);
        return answer(bounds(at.first > 0 ? at.first - 1 : offset, type), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        return answer(bounds(bounds(clamp(offset), type).second, type), startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        const Shown& on = shown();
        if (offset >= on.first && offset < on.end)
            return shownCharacterRect(offset);
        return outOfViewRect(offset);
    }
    // The union of the places of the characters from `first` to `last`. Only
    // the shown ones are asked for one by one: a range over the whole text of
    // a translation asks for a few rows' worth of them, not millions. Those
    // out of view all stand at the same left edge, one pixel wide, lower the
    // later they come: the first and last of a stretch above or below the
    // view span it.
    QRect rangeRect(int first, int last) const override
    {
        const Shown& on = shown();
        QRect united;
        first = std::max(first, 0);
        last = std::min(last, characterCount() - 1);
        if (on.blocks.empty() || first > last)
            return united;
        const int to = std::min(last, on.end - 1);
        for (int i = std::max(first, on.first); i <= to; ++i)
            united |= shownCharacterRect(i);
        if (first < on.first)
            united |= outOfViewRect(first) | outOfViewRect(std::min(last, on.first - 1));
        if (last >= on.end)
            united |= outOfViewRect(std::max(first, on.end)) | outOfViewRect(last);
        return united;
    }
    int offsetAtPoint(const QPoint& point) const override;
    // As Qt's own plain-text box: the box is not scrolled for a screen reader.
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // ---- Editing: as the user's keys would, never in a read-only box -----------
    // A cut through the bus copies the text it removes as it reads a range, up
    // to the window: more is not removed, so that nothing is lost.
    void deleteText(int startOffset, int endOffset) override
    {
        memo()->finishText();
        if (std::abs(clamp(endOffset) - clamp(startOffset)) <= kTextWindow)
            replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        memo()->finishText();
        if (memo()->isReadOnly())
            return;
        QTextCursor cursor(document());
        cursor.setPosition(clamp(startOffset));
        cursor.setPosition(clamp(endOffset), QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

private:
    using Range = std::pair<int, int>;

    Memo* memo() const { return static_cast<Memo*>(widget()); }
    QTextDocument* document() const { return memo()->document(); }
    int clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }

    QString answer(Range range, int* startOffset, int* endOffset) const
    {
        *startOffset = range.first;
        *endOffset = range.second;
        return slice(range.first, range.second);
    }

    QString slice(int from, int to) const;
    Range bounds(int offset, QAccessible::TextBoundaryType type) const;
    Range finderBounds(const QTextBlock& block, int offset, QTextBoundaryFinder::BoundaryType type) const;
    Range lineBounds(const QTextBlock& block, int offset) const;
    Range charBounds(const QTextBlock& block, int offset) const;
    int wordStart(const QTextBlock& block, int offset) const;
    int wordEnd(const QTextBlock& block, int from) const;
    Range windowOf(const QTextBlock& block, int offset, int reach) const
    {
        const int start = block.position();
        const int end = start + block.length() - 1;
        const int from = std::max(start, offset - reach);
        return {from, std::min(end, std::max(offset, from) + reach)};
    }

    // Where the box's shown text begins and ends. A screen reader that asks
    // for the extents of a range asks for each of its characters in turn, all
    // in one request, during which nothing can scroll or change the box: the
    // ends are found once and kept until the request has been answered.
    struct Shown {
        int first = 0;
        int end = 0;
        std::vector<std::pair<int, QRectF>> blocks;  // the shown blocks' positions and places
        int firstNumber = 0;                         // the first and last shown blocks' numbers
        int lastNumber = 0;
        int firstRow = 0;                            // the first shown row of the first, the last of the last
        int lastRow = 0;
        qreal rowHeight = 0;                         // the first shown row's
        // The text they were found in: a text set whole takes the place of
        // the document, which may come between a request and the next.
        const QTextDocument* document = nullptr;
        int revision = -1;
    };
    const Shown& shown() const;
    QRect shownCharacterRect(int offset) const;
    QRect outOfViewRect(int offset) const;
    mutable Shown shown_;
    std::shared_ptr<bool> shownKnown_ = std::make_shared<bool>(false);
};

// The characters from `from` up to `to`, at most kTextWindow of them, with a
// line break for each paragraph's end, as the box's text has it.
QString MemoAccessible::slice(int from, int to) const
{
    const QTextDocument* doc = document();
    from = clamp(from);
    to = std::min(clamp(to), from + kTextWindow);
    QString text;
    if (to <= from)
        return text;
    text.reserve(to - from);
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        const int start = block.position();
        const int separator = start + block.length() - 1;  // the block's ending
        const int a = std::max(from, start);
        const int b = std::min(to, separator);
        if (b > a) {
            if (block.length() <= kLongBlock) {
                text += QStringView(block.text()).mid(a - start, b - a);
            } else {
                for (int i = a; i < b; ++i)
                    text += doc->characterAt(i);
            }
        }
        if (to > separator)
            text += QChar('\n');
    }
    return text;
}

// The unit of `type` that holds `offset`, found as Qt finds it, within the
// block that holds the offset.
MemoAccessible::Range MemoAccessible::bounds(int offset, QAccessible::TextBoundaryType type) const
{
    const QTextBlock block = document()->findBlock(offset);
    const int start = block.position();
    const int end = start + block.length() - 1;
    switch (type) {
    case QAccessible::NoBoundary:
        return windowOf(block, offset, kTextWindow / 2);
    case QAccessible::ParagraphBoundary:
        if (end - start <= kTextWindow)
            return {start, end};
        return windowOf(block, offset, kTextWindow / 2);
    case QAccessible::SentenceBoundary:
        return finderBounds(block, offset, QTextBoundaryFinder::Sentence);
    case QAccessible::LineBoundary:
        return lineBounds(block, offset);
    case QAccessible::CharBoundary:
        return charBounds(block, offset);
    case QAccessible::WordBoundary:
        break;
    }
    const int first = wordStart(block, offset);
    return {first, wordEnd(block, first)};
}

// One character, or the few that draw as one; a paragraph's end is one too.
MemoAccessible::Range MemoAccessible::charBounds(const QTextBlock& block, int offset) const
{
    const int end = block.position() + block.length() - 1;
    if (offset >= characterCount())
        return {offset, offset};
    if (offset == end)
        return {offset, offset + 1};
    const QString near = slice(offset, std::min(end, offset + 64));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, near);
    const int next = finder.toNextBoundary();
    return {offset, offset + (next > 0 ? next : 1)};
}

// Qt's words: a run of characters that are neither blanks nor its word
// separators, or a run of separators; a cursor's move to the start of the word
// and then to its end, as Qt's text cursor makes them. They depend on the
// characters near the offset alone, so they are found by looking at those,
// kContext of them at most either way.
bool IsWordSeparator(QChar c)
{
    return QStringView(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").contains(c);
}

int MemoAccessible::wordStart(const QTextBlock& block, int offset) const
{
    const QTextDocument* doc = document();
    const int start = block.position();
    const int end = start + block.length() - 1;
    if (offset == start)
        return offset;
    auto blank = [&](int at) { return doc->characterAt(at).isSpace(); };
    auto separator = [&](int at) { return IsWordSeparator(doc->characterAt(at)); };
    if (offset == end && (blank(offset - 1) || separator(offset - 1)))
        return offset;
    int at = offset < end ? offset + 1 : offset;
    const int limit = std::max(start, offset - kContext);
    while (at > limit && blank(at - 1))
        --at;
    if (at > limit && separator(at - 1)) {
        --at;
        while (at > limit && separator(at - 1))
            --at;
    } else {
        while (at > limit && !blank(at - 1) && !separator(at - 1))
            --at;
    }
    return at;
}

int MemoAccessible::wordEnd(const QTextBlock& block, int from) const
{
    const QTextDocument* doc = document();
    const int end = block.position() + block.length() - 1;
    if (from >= end)
        return from;
    const int limit = std::min(end, from + kContext);
    int at = from;
    if (IsWordSeparator(doc->characterAt(at))) {
        ++at;
        while (at < limit && IsWordSeparator(doc->characterAt(at)))
            ++at;
    } else {
        while (at < limit && !doc->characterAt(at).isSpace() && !IsWordSeparator(doc->characterAt(at)))
            ++at;
    }
    return at;
}

// Qt finds sentences in the block's text with a boundary finder; the same
// here, in a window of the block around the offset.
MemoAccessible::Range MemoAccessible::finderBounds(const QTextBlock& block, int offset,
                                                   QTextBoundaryFinder::BoundaryType type) const
{
    const Range window = block.length() > kLongBlock ? windowOf(block, offset, kContext)
                                                     : Range{block.position(), block.position() + block.length() - 1};
    const QString text = slice(window.first, window.second);
    const int within = offset - window.first;
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(within);
    Range result = window;
    int previous = within;
    if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        previous = finder.toPreviousBoundary();
    const int next = finder.toNextBoundary();
    if (next != -1)
        result.second = window.first + next;
    if (previous != -1)
        result.first = window.first + previous;
    return result;
}

// The last row of a laid-out block that starts at or before `within`.
int RowOf(const QTextLayout* layout, int within)
{
    int low = 0;
    int high = layout->lineCount() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (layout->lineAt(middle).textStart() <= within)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// A line is a row of the box: from the row's first character to its end, less
// the blank it wrapped at, as Qt's cursor finds the ends of a line. A block the
// box has not laid out is laid out as the box would show it.
MemoAccessible::Range MemoAccessible::lineBounds(const QTextBlock& block, int offset) const
{
    const int start = block.position();
    const int end = start + block.length() - 1;
    QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0 && block.length() <= kLongBlock) {
        if (auto* plain = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout()))
            plain->ensureBlockLayout(block);
    }
    if (layout->lineCount() == 0)
        return block.length() > kLongBlock ? windowOf(block, offset, kTextWindow / 2) : Range{start, end};
    const int low = RowOf(layout, offset - start);
    const QTextLine line = layout->lineAt(low);
    if (line.textLength() == 0)
        return {start + line.textStart(), end};
    int last = std::min(end, start + line.textStart() + line.textLength());
    if (low < layout->lineCount() - 1 && document()->characterAt(last - 1).isSpace())
        --last;
    return {start + line.textStart(), last};
}

// The first row of a laid-out block whose bottom lies below `y`, in the
// block's coordinates; the last row if none does.
int RowBelow(const QTextLayout* layout, qreal y)
{
    int low = 0;
    int high = layout->lineCount() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTextLine line = layout->lineAt(middle);
        if (line.y() + line.height() > y)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// Where the characters of a row of a long paragraph stand, measured from the
// font: the box's layout would shape the whole paragraph to say.
class RowMeasure {
public:
    RowMeasure(const QFont& font, qreal tabDistance) : metrics_(font), tab_(tabDistance > 0 ? tabDistance : 80) {}
    // The width of `c` when it starts at `x`, from the row's left.
    qreal advance(QChar c, qreal x) const
    {
        if (c == QChar('\t'))
            return (std::floor(x / tab_) + 1) * tab_ - x;
        return metrics_.horizontalAdvance(c);
    }

private:
    QFontMetricsF metrics_;
    qreal tab_;
};

const MemoAccessible::Shown& MemoAccessible::shown() const
{
    if (*shownKnown_ && shown_.document == document() && shown_.revision == document()->revision())
        return shown_;
    shown_ = {};
    if (memo()->isVisible()) {
        // The rows from the first that reaches into view to the last that starts in it.
        const int height = memo()->viewport()->height();
        bool found = false;
        for (QTextBlock block = memo()->firstShownBlock(); block.isValid(); block = block.next()) {
            const QRectF where = memo()->blockGeometry(block);
            if (where.top() >= height)
                break;
            const QTextLayout* layout = block.layout();
            if (!block.isVisible() || layout->lineCount() == 0)
                continue;
            shown_.blocks.emplace_back(block.position(), where);
            for (int row = RowBelow(layout, -where.top()); row < layout->lineCount(); ++row) {
                const QTextLine line = layout->lineAt(row);
                if (where.top() + line.y() >= height)
                    break;
                const int start = block.position() + line.textStart();
                if (!found) {
                    shown_.first = start;
                    shown_.firstRow = row;
                }
                shown_.lastRow = row;
                found = true;
                shown_.end = row == layout->lineCount() - 1 ? block.position() + block.length()
                                                            : start + line.textLength();
            }
        }
        shown_.end = std::min(shown_.end, characterCount());
        if (found) {
            const QTextBlock first = document()->findBlock(shown_.blocks.front().first);
            shown_.firstNumber = first.blockNumber();
            shown_.lastNumber = document()->findBlock(shown_.blocks.back().first).blockNumber();
            shown_.rowHeight = first.layout()->lineAt(0).height();
        } else {
            shown_ = {};
        }
    }
    shown_.document = document();
    shown_.revision = document()->revision();
    *shownKnown_ = true;
    QMetaObject::invokeMethod(
        memo(), [known = std::weak_ptr<bool>(shownKnown_)] {
            if (const auto flag = known.lock())
                *flag = false;
        },
        Qt::QueuedConnection);
    return shown_;
}

// On screen, where the box shows the character; nothing for one it does not
// show. A row of a long paragraph is measured, not shaped.
QRect MemoAccessible::shownCharacterRect(int offset) const
{
    const Shown& on = shown();
    if (offset < on.first || offset >= on.end)
        return {};
    const QTextBlock block = document()->findBlock(offset);
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0)
        return {};
    const int within = offset - block.position();
    const QTextLine line = layout->lineAt(RowOf(layout, within));
    const bool inRow = within < line.textStart() + line.textLength();
    qreal x = 0;
    qreal width = 0;
    if (block.length() <= kLongBlock) {
        x = line.cursorToX(within);
        if (inRow)
            width = line.cursorToX(within + 1) - x;
    } else {
        const RowMeasure measure(document()->defaultFont(), document()->defaultTextOption().tabStopDistance());
        const QString before = slice(block.position() + line.textStart(), offset);
        for (const QChar c : before)
            x += measure.advance(c, x);
        if (inRow)
            width = measure.advance(document()->characterAt(offset), x);
        x += line.x();
    }
    const auto shownBlock = std::find_if(on.blocks.begin(), on.blocks.end(),
                                         [&](const auto& known) { return known.first == block.position(); });
    if (shownBlock == on.blocks.end())
        return {};
    const QRectF& where = shownBlock->second;
    const QRectF local(where.left() + x, where.top() + line.y(), std::max<qreal>(width, 1), line.height());
    return ToGlobal(memo()->viewport(), local.toAlignedRect());
}

// The place of a character the box does not show: as many rows above the
// box's window as it comes rows before the first shown one, or below it as it
// comes after the last, at the left edge of the text. A row of a shown
// paragraph counts as a row, any other paragraph as one: nothing is laid out
// or measured for it. Nothing has a place while the box shows nothing.
QRect MemoAccessible::outOfViewRect(int offset) const
{
    const Shown& on = shown();
    if (on.blocks.empty() || offset < 0 || offset >= characterCount())
        return {};
    const QTextBlock block = document()->findBlock(offset);
    const QWidget* window = memo()->window();
    const QRect edges(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QTextBlock first = document()->findBlock(on.blocks.front().first);
    const QTextBlock last = document()->findBlock(on.blocks.back().first);
    auto rowIn = [&](const QTextBlock& b) { return RowOf(b.layout(), offset - b.position()); };
    const int height = std::max(1, int(std::ceil(on.rowHeight)));
    int top = 0;
    if (offset < on.first) {
        const qint64 rows = block == first ? on.firstRow - rowIn(first)
                                           : on.firstRow + qint64(on.firstNumber - block.blockNumber());
        top = int(std::max<qint64>(INT_MIN / 2, edges.top() - 1 - rows * height));
    } else {
        const qint64 rows = block == last ? rowIn(last) - on.lastRow
                                          : last.layout()->lineCount() - 1 - on.lastRow +
                                                qint64(block.blockNumber() - on.lastNumber);
        top = int(std::min<qint64>(INT_MAX / 2, edges.top() + edges.height() + 1 + (rows - 1) * height));
    }
    const int left = memo()->viewport()->mapToGlobal(on.blocks.front().second.topLeft().toPoint()).x();
    return QRect(left, top, 1, height);
}

// The character under a point of the box, found among the rows it shows.
int MemoAccessible::offsetAtPoint(const QPoint& point) const
{
    const QWidget* viewport = memo()->viewport();
    const QPointF local = viewport->mapFromGlobal(point);
    if (!viewport->rect().contains(local.toPoint()) || !memo()->isVisible())
        return -1;
    for (QTextBlock block = memo()->firstShownBlock(); block.isValid(); block = block.next()) {
        const QRectF where = memo()->blockGeometry(block);
        if (where.top() > local.y())
            break;
        const QTextLayout* layout = block.layout();
        if (local.y() >= where.bottom() || !block.isVisible() || layout->lineCount() == 0)
            continue;
        const QTextLine line = layout->lineAt(RowBelow(layout, local.y() - where.top()));
        const qreal x = local.x() - where.left();
        if (block.length() <= kLongBlock)
            return block.position() + line.xToCursor(x, QTextLine::CursorOnCharacter);
        const RowMeasure measure(document()->defaultFont(), document()->defaultTextOption().tabStopDistance());
        const int start = block.position() + line.textStart();
        const QString row = slice(start, start + line.textLength());
        qreal at = line.x();
        for (int i = 0; i < row.size(); ++i) {
            at += measure.advance(row[i], at - line.x());
            if (x < at)
                return start + i;
        }
        return start + std::max<int>(0, int(row.size()) - 1);
    }
    return -1;
}

// The format of the stretch of one paragraph that holds the offset, in the
// names screen readers know (as Qt's own text boxes give them).
QString MemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const int count = characterCount();
    if (offset == -2)
        offset = cursorPosition();
    if (offset == -1 || offset == count)
        offset = count - 1;
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const QTextBlock block = document()->findBlock(offset);
    const int blockEnd = block.position() + block.length();
    QTextCharFormat format = block.charFormat();
    *startOffset = block.position();
    *endOffset = blockEnd;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(offset)) {
            format = fragment.charFormat();
            *startOffset = std::max(fragment.position(), block.position());
            *endOffset = std::min(fragment.position() + fragment.length(), blockEnd);
            break;
        }
    }
    const QFont font = format.font();
    QString result;
    QString family = font.family();
    for (const QChar special : {QChar('\\'), QChar(':'), QChar(','), QChar('='), QChar(';'), QChar('"')})
        family.replace(special, QString("\\") + special);
    if (!family.isEmpty())
        result += QString("font-family:\"%1\";").arg(family);
    if (const int size = int(font.pointSize()); size > 0)
        result += QString("font-size:%1pt;").arg(size);
    result += QString("font-style:%1;").arg(font.style() == QFont::StyleItalic    ? "italic"
                                             : font.style() == QFont::StyleOblique ? "oblique"
                                                                                   : "normal");
    result += QString("font-weight:%1;").arg(font.weight() > QFont::Normal ? "bold" : "normal");
    result += "text-position:baseline;";
    return result;
}

}  // namespace

QAccessibleInterface* MakeMemoAccessible(QObject* object)
{
    if (auto* memo = qobject_cast<Memo*>(object))
        return new MemoAccessible(memo);
    return nullptr;
}

}  // namespace kit::accessibility
