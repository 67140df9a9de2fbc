#pragma once
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <memory>

namespace kit {

class RowBreaker;

// A multi-line edit box with the classic sunken edge. It wraps its text at the
// right edge (at a word boundary, or inside a word too long for a row), shows no
// scroll bars and passes Tab on to the next control. Colours are set directly.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);
    ~Memo() override;

    void setColors(const QColor& background, const QColor& text);

    // The rows as the box shows them, first to last: a line the box wraps gives
    // one row per piece, split where it wraps. A last row that is empty (an empty
    // box, or text ending in a line break) is not a row; empty rows elsewhere are.
    QStringList rows() const;
    // The same rows one at a time, for text too large to hold twice.
    void forEachRow(const std::function<void(QStringView row)>& visit) const;

    // For assistive technology, which reads what the box shows: the first
    // block it shows, and where it draws a block near it, in the viewport's
    // coordinates.
    QTextBlock firstShownBlock() const { return firstVisibleBlock(); }
    QRectF blockGeometry(const QTextBlock& block) const
    {
        return blockBoundingGeometry(block).translated(contentOffset());
    }

    // Sets the whole text, as setPlainText does: the caret at the start, the
    // view at the top, nothing to undo. A large text is made into a document
    // on another thread, which takes the old one's place once made (on a
    // later turn of the event loop); the old one is freed on a later turn
    // too. Until then the box shows, and is read as, the text it had. Any
    // edit, the user's keys and mouse, the rows, and an append wait for the
    // new text first; a text set whole before the last one is in place
    // takes that one's place, which is never shown.
    void setWholeText(const QString& text);
    bool makingText() const { return making_ != nullptr; }
    // Waits for a text still being made and puts it in place now.
    void finishText();
    // The same for every box.
    static void FinishAllTexts();

    // Adds the lines at the end of the text, each ended by a line break, as one
    // edit, and scrolls the end into view.
    void appendLines(const QStringList& lines);

    // The same in pieces: text added through one Append is one edit, and the
    // end is scrolled into view when it closes. Each piece is whole lines,
    // each ended by a line break.
    class Append {
    public:
        explicit Append(Memo& memo);
        ~Append();
        Append(const Append&) = delete;
        Append& operator=(const Append&) = delete;
        void add(const QString& lines);

    private:
        Memo& memo_;
        QTextCursor end_;
        bool added_ = false;
    };

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void paintEdge();
    void announceChange(int from, int removed, int added);
    void silenceQtTextEvents();
    struct Making;
    void abandonMaking();
    void putInPlace(const std::shared_ptr<Making>& making);
    void swapIn(QTextDocument* made);

    std::shared_ptr<Making> making_;  // the text set whole being made, if any

    mutable std::unique_ptr<RowBreaker> breaker_;  // for the present font and width
};

}  // namespace kit
