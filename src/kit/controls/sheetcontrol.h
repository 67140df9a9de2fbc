#pragma once
#include <QStringList>
#include <QWidget>

namespace kit {

// A set of sheets of which one shows at a time, chosen by a row of tabs drawn
// as push buttons along the top: the active sheet's button is pressed in, the
// others stand out. A press of the left button on a tab activates its sheet;
// activating the sheet already active does nothing. The row of tabs takes no
// keyboard focus. Each sheet is a plain client widget that owns its controls.
class SheetControl : public QWidget {
    Q_OBJECT
public:
    explicit SheetControl(QWidget* parent = nullptr);

    // Adds a sheet with this tab caption and returns its client widget.
    QWidget* addSheet(const QString& caption);
    int count() const { return static_cast<int>(sheets_.size()); }
    QWidget* sheet(int i) const;
    QString caption(int i) const;

    int currentIndex() const { return current_; }
    // Activates sheet i; an index out of range or the active one changes nothing.
    void setCurrentIndex(int i);

    QRect tabRect(int i) const;
    int tabAt(const QPoint& pos) const;
    // Where the sheets go, in the control's coordinates.
    QRect sheetRect() const;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*> sheets_;
    QStringList captions_;
    int current_ = -1;
};

}  // namespace kit
