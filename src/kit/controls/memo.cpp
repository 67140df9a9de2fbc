#include "kit/controls/memo.h"

#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>
#include <optional>

#include "kit/window/colors.h"
#include "kit/controls/edit.h"
#include "kit/text/fonts.h"
#include "kit/text/rowbreaker.h"

namespace kit {

namespace {

constexpr int kEdge = 2;  // the sunken 3-D edge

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
