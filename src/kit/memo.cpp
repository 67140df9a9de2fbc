#include "kit/memo.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>
#include <array>
#include <optional>

#include "kit/colors.h"
#include "kit/edit.h"
#include "kit/fonts.h"

namespace kit {

namespace {

constexpr int kEdge = 2;  // the sunken 3-D edge

// Laying out a paragraph costs far more than adding up its characters' widths, so
// a paragraph that plainly fits on one row is taken whole. Only characters that
// shaping draws at their own width qualify (Latin letters and signs and common
// punctuation), and the sum must stay clear of the row's width by a margin that
// covers kerning; anything else is laid out as the box lays it out.
class OneRowTest {
public:
    OneRowTest(const QFont& font, qreal rowWidth) : metrics_(font), limit_(rowWidth - 4 - rowWidth / 100)
    {
        advances_.fill(-1);
    }

    bool fits(const QString& text)
    {
        qreal width = 0;
        for (QChar ch : text) {
            const int slot = slotOf(ch.unicode());
            if (slot < 0)
                return false;
            qreal& advance = advances_[slot];
            if (advance < 0)
                advance = metrics_.horizontalAdvance(ch);
            width += advance;
            if (width > limit_)
                return false;
        }
        return true;
    }

private:
    // Plain characters have a slot in the table of advances, others none: the
    // first 0x300 codes, then the signs from U+2010 on.
    static constexpr int kSigns = 0x300;
    static int slotOf(char16_t u)
    {
        if (u < 0x300)
            return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u != 0xAD) ? u : -1;
        if ((u >= 0x2010 && u <= 0x2022) || u == 0x2026 || u == 0x2030 || u == 0x2039 || u == 0x203A ||
            u == 0x20AC || u == 0x2122)
            return kSigns + (u - 0x2010);
        return -1;
    }

    QFontMetricsF metrics_;
    qreal limit_;
    std::array<qreal, kSigns + (0x2122 - 0x2010) + 1> advances_;
};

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

void Memo::setColors(const QColor& background, const QColor& text) { SetBoxColors(*this, background, text); }

void Memo::forEachRow(const std::function<void(QStringView row)>& visit) const
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    // The box lays out only what it has shown; the rest is laid out here at the
    // box's width, exactly as it would show it.
    const QTextBlock first = document()->firstBlock();
    layout->ensureBlockLayout(first);
    OneRowTest oneRow(document()->defaultFont(), first.layout()->lineAt(0).width());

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
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (oneRow.fits(text)) {
            row(text);
            continue;
        }
        laidOut |= block.layout()->lineCount() == 0;
        layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            QStringView piece = QStringView(text).mid(line.textStart(), line.textLength());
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

void Memo::paintEdge()
{
    // The same edge as the single-line edit box.
    QPainter p(this);
    DrawSunkenEdge(p, rect().adjusted(0, 0, -1, -1));
}

}  // namespace kit
