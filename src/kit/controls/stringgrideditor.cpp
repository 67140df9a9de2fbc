// The grid's in-place cell editor: a line edit laid over the current cell,
// opened by a typed character, F2, Enter or a double click, and closed by
// Enter, Esc, a vertical move or the loss of focus.
#include "kit/controls/stringgrid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace kit {

bool StringGrid::isEditing() const { return editor_ && editor_->isVisible(); }

void StringGrid::startEditing(const QString& text, bool selectAll)
{
    if (col_ < fixedCols_ || row_ < fixedRows_ || col_ >= colCount() || row_ >= rowCount())
        return;
    scrollToRow(row_);
    scrollToCol(col_);
    const QRect box = cellRect(col_, row_);
    if (box.isEmpty())
        return;
    if (!editor_) {
        editor_ = new QLineEdit(viewport());
        editor_->setObjectName("InplaceEditor");
        editor_->setFrame(false);
        editor_->installEventFilter(this);
    }
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Base, color_);
    pal.setColor(QPalette::Text, textColor_);
    editor_->setPalette(pal);
    editor_->setFont(font());
    editor_->setTextMargins(1, 1, 0, 0);
    editor_->setGeometry(box);
    editCol_ = col_;
    editRow_ = row_;
    editor_->setText(text);
    if (selectAll)
        editor_->selectAll();
    else
        editor_->end(false);
    editor_->show();
    editor_->setFocus();
}

void StringGrid::finishEditing(bool keep)
{
    if (!isEditing())
        return;
    const int c = editCol_;
    const int r = editRow_;
    const QString text = editor_->text();
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    editCol_ = editRow_ = -1;
    if (hadFocus)
        setFocus();
    if (keep) {
        setCellText(c, r, text);
        emit cellEdited(c, r);
    }
    viewport()->update();
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Escape:
                finishEditing(false);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                finishEditing(true);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                finishEditing(true);
                keyPressEvent(key);
                return true;
            default:
                if (keyInEditor_)
                    break;  // the delivery below: on to the editor
                // Delivered here with a mark, so that the grid knows the key
                // when the editor leaves it and Qt hands it up to the grid.
                {
                    const QScopedValueRollback mark(keyInEditor_, true);
                    QCoreApplication::sendEvent(editor_, key);
                }
                key->accept();  // that delivery took it up the chain once
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && isEditing()) {
            finishEditing(true);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace kit
