#include "kit/controls/memo.h"

#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <optional>

#include "kit/controls/accessible.h"
#include "kit/window/colors.h"
#include "kit/controls/edit.h"
#include "kit/text/fonts.h"
#include "kit/text/rowbreaker.h"

namespace kit {

namespace {

constexpr int kEdge = 2;  // the sunken 3-D edge

// A change of more characters than this is too large to hand a screen reader
// as text: a press of "Translate" on 10 MB puts some 50 MB into the box.
constexpr int kLargestAnnouncedChange = 64 * 1024;

}  // namespace

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent)
{
    setFont(DefaultFont());
    setFrameStyle(QFrame::NoFrame);
    setViewportMargins(kEdge, kEdge, kEdge, kEdge);
    document()->setDocumentMargin(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setColors(SystemColor(5), SystemColor(8));

    connect(document(), &QTextDocument::contentsChange, this, &Memo::announceChange);
    silenceQtTextEvents();
}

// Qt hands every change of the text to a listening screen reader with all of
// its text, however large; the box tells of its changes itself instead. Qt
// connects its handler again when new text is set as a whole, after this box's
// own, so the box cuts it off again before each change reaches it.
void Memo::silenceQtTextEvents()
{
    for (QObject* child : children())
        if (child->inherits("QWidgetTextControl"))
            QObject::disconnect(document(), SIGNAL(contentsChange(int, int, int)), child, nullptr);
}

// A change of typing size goes out at once with its text, as Qt would send
// it; a larger one goes out as a change of what the box shows, at most once a
// frame, and a screen reader reads the text from the box when it needs it.
void Memo::announceChange(int from, int removed, int added)
{
    if (!Announcing())
        return;
    silenceQtTextEvents();
    if (removed > kLargestAnnouncedChange || added > kLargestAnnouncedChange) {
        AnnounceSoon(this, QAccessible::VisibleDataChanged);
        return;
    }
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(std::min(document()->characterCount() - 1, from + added), QTextCursor::KeepAnchor);
    const QString inserted = range.selectedText();
    // The removed text is gone: its length is what counts.
    const QString gone(removed, QChar(' '));
    if (removed == 0) {
        QAccessibleTextInsertEvent event(this, from, inserted);
        AnnounceNow(event);
    } else if (added == 0) {
        QAccessibleTextRemoveEvent event(this, from, gone);
        AnnounceNow(event);
    } else {
        QAccessibleTextUpdateEvent event(this, from, gone, inserted);
        AnnounceNow(event);
    }
}

Memo::~Memo() = default;

void Memo::setColors(const QColor& background, const QColor& text) { SetBoxColors(*this, background, text); }

void Memo::forEachRow(const std::function<void(QStringView row)>& visit) const
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    // The box lays out only what it has shown; the rest is laid out here at the
    // box's width, exactly as it would show it.
    const QTextBlock first = document()->firstBlock();
    layout->ensureBlockLayout(first);
    const qreal rowWidth = first.layout()->lineAt(0).width();
    const QFont font = document()->defaultFont();
    if (!breaker_ || breaker_->rowWidth() != rowWidth || breaker_->font() != font)
        breaker_ = std::make_unique<RowBreaker>(font, rowWidth, document()->defaultTextOption().tabStopDistance());
    std::vector<RowBreaker::Row> pieces;

    // Empty rows wait until a row follows, since a last empty row is none.
    qsizetype emptyRows = 0;
    auto row = [&](QStringView text) {
        if (text.isEmpty()) {
            ++emptyRows;
            return;
        }
        for (; emptyRows > 0; --emptyRows)
            visit(QStringView());
        visit(text);
    };
    // Every block laid out here would tell the box that its size changed, and
    // the box would measure its last rows again each time: it hears it once, at the end.
    std::optional<QSignalBlocker> quiet(std::in_place, layout);
    bool laidOut = false;
    // The paragraphs are read off the document's text in one piece, each a view
    // up to the separator that ends it.
    const QString all = document()->toRawText();
    qsizetype at = 0;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QStringView text = QStringView(all).mid(at, block.length() - 1);
        at += block.length();
        // Most paragraphs are split by adding up widths; the rest are laid out.
        pieces.clear();
        if (breaker_->split(text, pieces)) {
            for (const RowBreaker::Row& piece : pieces)
                row(text.mid(piece.start, piece.length));
            continue;
        }
        laidOut |= block.layout()->lineCount() == 0;
        layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            QStringView piece = text.mid(line.textStart(), line.textLength());
            // A soft line break (from pasted text) ends its row; it is not a character of it.
            if (piece.endsWith(QChar::LineSeparator))
                piece.chop(1);
            row(piece);
        }
    }
    quiet.reset();
    if (laidOut)
        emit layout->documentSizeChanged(layout->documentSize());
    for (; emptyRows > 1; --emptyRows)
        visit(QStringView());
}

QStringList Memo::rows() const
{
    QStringList rows;
    forEachRow([&](QStringView row) { rows.append(row.toString()); });
    return rows;
}

Memo::Append::Append(Memo& memo) : memo_(memo), end_(memo.document())
{
    end_.movePosition(QTextCursor::End);
    end_.beginEditBlock();
}

Memo::Append::~Append()
{
    end_.endEditBlock();
    if (added_) {
        memo_.setTextCursor(end_);
        memo_.ensureCursorVisible();
    }
}

void Memo::Append::add(const QString& lines)
{
    if (lines.isEmpty())
        return;
    end_.insertText(lines);
    added_ = true;
}

void Memo::appendLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    QString text = lines.join(QChar('\n'));
    text.append(QChar('\n'));
    Append(*this).add(text);
}

bool Memo::event(QEvent* event)
{
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint)
        paintEdge();
    return handled;
}

// The box holds plain text, so a paste takes the clipboard's text alone. Qt's
// own paste is not used: given a clipboard with no data at all (no one owns
// it, as after a fresh start of the desktop) it crashes.
void Memo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    const QString text = source->text();
    if (!text.isEmpty())
        insertPlainText(text);
}

void Memo::paintEdge()
{
    // The same edge as the single-line edit box.
    QPainter p(this);
    DrawSunkenEdge(p, rect().adjusted(0, 0, -1, -1));
}

}  // namespace kit
