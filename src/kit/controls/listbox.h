#pragma once
#include <QListWidget>
#include <QStyledItemDelegate>

namespace kit {

// The text a line shows for the characters that draw nothing: each C0 control
// and DEL in caret notation ("^@", "^H", "^[", "^?"), each C1 control as "^" and
// its two hex digits ("^81"). Everything else is drawn as it is. The stored text
// keeps the real characters; only the drawing changes, so that a line holding a
// Backspace shows "[^H]" rather than "[]".
QString VisibleText(const QString& text);

// Draws one line of a list: text in the view's font and colours, highlight when
// selected, fixed item height, control characters made visible.
class LineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LineDelegate(int itemHeight, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int itemHeight_;
};

// A list of text lines, appended at the end. Black, no border, white text in
// 13-pixel lines; a vertical scroll bar appears only when the lines overflow,
// and there is never a horizontal one. Appending never scrolls: the view stays
// where the user left it. One line at a time can be selected.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    void addLine(const QString& line);
    QString line(int i) const;
    QStringList lines() const;
    // count() and clear() come from QListWidget.

    void setColors(const QColor& background, const QColor& text);
};

}  // namespace kit
