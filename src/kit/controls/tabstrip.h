#pragma once
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace kit {

// A flat strip of tabs. Changing the selected index - by a press of the left
// button on a tab or by setTabIndex - first stores the new index, then emits
// clicked() synchronously, then redraws. Setting the index it already has does
// nothing at all: no signal, no redraw. A double click counts as one press, and
// other buttons are ignored. The strip takes no keyboard focus.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    void setTabs(const QStringList& captions);
    QStringList tabs() const { return tabs_; }

    int tabIndex() const { return index_; }
    // -1 selects no tab; values outside -1 .. count-1 are ignored.
    void setTabIndex(int index);

    // The rectangle of tab i, or an empty one. Tabs start 2 pixels from the
    // left end and are as wide as their caption plus a margin on each side.
    QRect tabRect(int i) const;
    int tabAt(const QPoint& pos) const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void press(QMouseEvent* event);
    // Each caption's font (see TextFont) and width, worked out again after the
    // captions or the font changed.
    void measure() const;

    QStringList tabs_;
    mutable QList<QFont> fonts_;
    mutable QList<int> widths_;
    int index_ = -1;
};

}  // namespace kit
