#include "kit/memo.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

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
    OneRowTest(const QFont& font, qreal rowWidth) : metrics_(font), limit_(rowWidth - 4 - rowWidth / 100) {}

    bool fits(const QString& text)
    {
        qreal width = 0;
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            if (!plain(u))
                return false;
            auto it = advances_.constFind(u);
            if (it == advances_.cend())
                it = advances_.insert(u, metrics_.horizontalAdvance(ch));
            width += *it;
            if (width > limit_)
                return false;
        }
        return true;
    }

private:
    static bool plain(char16_t u)
    {
        return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x300 && u != 0xAD) || (u >= 0x2010 && u <= 0x2022) ||
               u == 0x2026 || u == 0x2030 || u == 0x2039 || u == 0x203A || u == 0x20AC || u == 0x2122;
    }

    QFontMetricsF metrics_;
    qreal limit_;
    QHash<char16_t, qreal> advances_;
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

QStringList Memo::rows() const
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    // The box lays out only what it has shown; the rest is laid out here at the
    // box's width, exactly as it would show it.
    const QTextBlock first = document()->firstBlock();
    layout->ensureBlockLayout(first);
    OneRowTest oneRow(document()->defaultFont(), first.layout()->lineAt(0).width());

    QStringList rows;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (oneRow.fits(text)) {
            rows.append(text);
            continue;
        }
        layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            QString row = text.mid(line.textStart(), line.textLength());
            // A soft line break (from pasted text) ends its row; it is not a character of it.
            if (row.endsWith(QChar::LineSeparator))
                row.chop(1);
            rows.append(row);
        }
    }
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

void Memo::appendLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    QString text = lines.join(QChar('\n'));
    text.append(QChar('\n'));
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    setTextCursor(end);
    ensureCursorVisible();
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
