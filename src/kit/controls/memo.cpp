#include "kit/controls/memo.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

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

// A text set whole of more characters than this is made on another thread:
// the box would be frozen for some 70 ms a megabyte making it here. One this
// size takes some 20 ms.
constexpr qsizetype kMadeApart = 256 * 1024;

// The box's layout, made on another thread for a text set whole. The layout
// looks at each change of its document: a document of one paragraph it would
// lay out whole at once, shaping all of it (seconds and hundreds of megabytes
// for megabytes of text) only for the box to lay it out again when it takes
// the document. It stays quiet while the document is made and is then told
// of its paragraphs at once, as it would be of a text pasted in. Nothing is
// laid out on that thread: a layout keeps the fonts of the thread it was
// made on.
class QuietLayout : public QPlainTextDocumentLayout {
public:
    explicit QuietLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

    // The box clears the layout of every paragraph as it takes the document,
    // making each paragraph's layout object as it goes: that is done here.
    void wake()
    {
        quiet_ = false;
        if (document()->blockCount() > 1)
            QPlainTextDocumentLayout::documentChanged(0, 0, document()->characterCount());
        for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
            block.layout();
    }

    // The box places the caret as it takes the document, before it gives the
    // layout its width: the caret's paragraph would be laid out whole at no
    // width, one row as long as all of it, and again once the width is known.
    // Until the box gives the width (and has every paragraph's layout
    // cleared, which it tells by asking for all to be drawn again) no
    // paragraph is laid out for its place.
    void holdUntilWidth()
    {
        held_ = true;
        connect(this, &QAbstractTextDocumentLayout::update, this, [this] { held_ = false; },
                Qt::SingleShotConnection);
    }
    void release() { held_ = false; }

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (held_)
            return QRectF(0, 0, 1, 1);
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

protected:
    void documentChanged(int from, int removed, int added) override
    {
        if (!quiet_)
            QPlainTextDocumentLayout::documentChanged(from, removed, added);
    }

private:
    bool quiet_ = true;
    bool held_ = false;
};

// What a document of the box has that setPlainText keeps: read off the box's
// document, given to the one made for it.
struct DocumentSettings {
    QFont font;
    QTextOption option;
    qreal margin = 0;
    qreal indentWidth = 0;
    int maximumBlockCount = 0;
    bool undoRedo = true;
    bool designMetrics = false;
    Qt::CursorMoveStyle cursorMoveStyle = Qt::LogicalMoveStyle;
    QTextCharFormat format;  // the caret's, which setPlainText gives the whole text
    int cursorWidth = 1;

    static DocumentSettings Of(const QPlainTextEdit& box)
    {
        const QTextDocument* doc = box.document();
        DocumentSettings s;
        s.font = doc->defaultFont();
        s.option = doc->defaultTextOption();
        s.margin = doc->documentMargin();
        s.indentWidth = doc->indentWidth();
        s.maximumBlockCount = doc->maximumBlockCount();
        s.undoRedo = doc->isUndoRedoEnabled();
        s.designMetrics = doc->useDesignMetrics();
        s.cursorMoveStyle = doc->defaultCursorMoveStyle();
        s.format = box.textCursor().charFormat();
        s.cursorWidth = box.cursorWidth();
        return s;
    }
};

// The document setPlainText would leave in the box, made on this thread.
QTextDocument* MakeDocument(const QString& text, const DocumentSettings& s)
{
    auto* doc = new QTextDocument;
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(s.font);
    doc->setDefaultTextOption(s.option);
    doc->setDocumentMargin(s.margin);
    doc->setIndentWidth(s.indentWidth);
    doc->setMaximumBlockCount(s.maximumBlockCount);
    doc->setUseDesignMetrics(s.designMetrics);
    doc->setDefaultCursorMoveStyle(s.cursorMoveStyle);
    {
        QTextCursor whole(doc);
        whole.beginEditBlock();
        doc->setPlainText(text);
        whole.select(QTextCursor::Document);
        whole.setCharFormat(s.format);
        whole.endEditBlock();
    }
    doc->setUndoRedoEnabled(s.undoRedo);
    doc->setModified(false);
    // The layout comes last, as the text's own moves of a cursor would lay out
    // the paragraph it is in.
    auto* layout = new QuietLayout(doc);
    layout->setCursorWidth(s.cursorWidth);
    doc->setDocumentLayout(layout);
    layout->wake();
    return doc;
}

// Frees a made document that was never shown on another thread: the blocks
// of megabytes of text take a while to free.
void FreeApart(QTextDocument* doc)
{
    doc->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([doc] { delete doc; });
}

// The boxes with a text being made, for a request that must find them made.
std::vector<QPointer<Memo>>& BoxesMaking()
{
    static std::vector<QPointer<Memo>> boxes;
    return boxes;
}

// What the user does to the box: it acts on the text set last, so that one
// is put in place first. A mere move of the pointer over it does nothing.
bool IsInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

}  // namespace

// A text being made: the thread that makes it hands it over under the lock,
// or frees it itself once the box has given it up.
struct Memo::Making {
    std::mutex mutex;
    std::condition_variable made;
    bool done = false;
    bool abandoned = false;
    QTextDocument* document = nullptr;  // once done, on the box's thread, until taken
};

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

Memo::~Memo() { abandonMaking(); }

void Memo::setWholeText(const QString& text)
{
    abandonMaking();
    if (text.size() <= kMadeApart) {
        setPlainText(text);
        return;
    }
    auto making = std::make_shared<Making>();
    making_ = making;
    BoxesMaking().emplace_back(this);
    QThreadPool::globalInstance()->start(
        [making, text, settings = DocumentSettings::Of(*this), home = thread(), box = this] {
            QTextDocument* doc = nullptr;
            try {
                doc = MakeDocument(text, settings);
            } catch (...) {
                // Out of memory: the box keeps the text it has.
            }
            const std::lock_guard lock(making->mutex);
            making->done = true;
            making->made.notify_all();
            if (making->abandoned || !doc) {
                delete doc;
                return;
            }
            doc->moveToThread(home);
            making->document = doc;
            // The box is still there: it would have given the text up first.
            QMetaObject::invokeMethod(box, [box, making] { box->putInPlace(making); }, Qt::QueuedConnection);
        });
}

// Gives up the text being made: the thread making it frees it, or it is freed
// here if made already.
void Memo::abandonMaking()
{
    if (!making_)
        return;
    QTextDocument* made = nullptr;
    {
        const std::lock_guard lock(making_->mutex);
        making_->abandoned = true;
        std::swap(made, making_->document);
    }
    making_.reset();
    std::erase_if(BoxesMaking(), [this](const QPointer<Memo>& box) { return !box || box == this; });
    if (made)
        FreeApart(made);
}

void Memo::finishText()
{
    if (!making_)
        return;
    {
        std::unique_lock lock(making_->mutex);
        making_->made.wait(lock, [this] { return making_->done; });
    }
    putInPlace(making_);
}

void Memo::FinishAllTexts()
{
    const std::vector<QPointer<Memo>> boxes = BoxesMaking();
    for (const QPointer<Memo>& box : boxes)
        if (box)
            box->finishText();
}

void Memo::putInPlace(const std::shared_ptr<Making>& making)
{
    if (making != making_)
        return;
    QTextDocument* made = nullptr;
    {
        const std::lock_guard lock(making->mutex);
        std::swap(made, making->document);
    }
    making_.reset();
    std::erase_if(BoxesMaking(), [this](const QPointer<Memo>& box) { return !box || box == this; });
    if (made)
        swapIn(made);
}

// The made document takes the old one's place, with what setPlainText would
// have told, in its order: the undo history gone, the old text removed and
// the new one inserted, the text modified, the selection gone, the paragraph
// count, the new text, no longer modified, the caret at the start. The box's
// own signals on taking a document come in another order: they are held and
// sent here.
void Memo::swapIn(QTextDocument* made)
{
    QTextDocument* old = document();
    const int blocks = old->blockCount();
    const bool selected = textCursor().hasSelection();
    made->documentLayout()->setPaintDevice(old->documentLayout()->paintDevice());
    if (old->isUndoAvailable())
        emit undoAvailable(false);
    if (old->isRedoAvailable())
        emit redoAvailable(false);
    announceChange(0, old->characterCount(), 0);
    announceChange(0, 0, made->characterCount());
    emit modificationChanged(true);
    if (selected)
        emit selectionChanged();
    if (made->blockCount() != blocks)
        emit blockCountChanged(made->blockCount());
    // The box would delete its own document when another takes its place.
    old->setParent(nullptr);
    disconnect(old, nullptr, this, nullptr);
    auto* layout = static_cast<QuietLayout*>(made->documentLayout());
    layout->holdUntilWidth();
    {
        const QSignalBlocker held(this);
        setDocument(made);
        layout->release();
        // The view goes to the top, where the caret is, as for a text set at
        // once; the box showed the caret before it knew the layout's width.
        ensureCursorVisible();
    }
    made->setParent(this);
    connect(made, &QTextDocument::contentsChange, this, &Memo::announceChange);
    silenceQtTextEvents();
    emit textChanged();
    emit modificationChanged(false);
    emit cursorPositionChanged();
    // The old text is freed here, on a later turn: Qt's text control may
    // still hold cursors into it (the word a double click chose), and a
    // cursor let go of on this thread while another frees its document
    // would race with it. Until then it is the box's, so that it goes with
    // the box.
    old->setParent(this);
    QTimer::singleShot(0, this, [old] { delete old; });
}

void Memo::setColors(const QColor& background, const QColor& text) { SetBoxColors(*this, background, text); }

void Memo::forEachRow(const std::function<void(QStringView row)>& visit) const
{
    const_cast<Memo*>(this)->finishText();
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

Memo::Append::Append(Memo& memo) : memo_(memo)
{
    memo_.finishText();
    end_ = QTextCursor(memo_.document());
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
    if (making_ && IsInput(event))
        finishText();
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

bool Memo::viewportEvent(QEvent* event)
{
    if (making_ && IsInput(event))
        finishText();
    return QPlainTextEdit::viewportEvent(event);
}

void Memo::paintEdge()
{
    // The same edge as the single-line edit box.
    QPainter p(this);
    DrawSunkenEdge(p, rect().adjusted(0, 0, -1, -1));
}

}  // namespace kit
