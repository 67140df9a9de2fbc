#pragma once
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace kit {

// Where a window of this size goes the first time it is shown: the centre of
// the desktop measured from (0, 0), fractions dropped, never negative.
QPoint CenterOnDesktop(QSize window, QSize desktop);

// A fixed-size top-level window with no frame whose pixels painted exactly in
// the key colour are fully transparent. It works without a compositor: after
// each repaint the window shape (an X shape mask) is recomputed from the freshly
// painted area, so a control that later paints in the key colour becomes
// see-through too. The window centres itself on the desktop when first shown.
class KeyedWindow : public QWidget {
    Q_OBJECT
public:
    KeyedWindow(QSize size, const QColor& key, QWidget* parent = nullptr,
                Qt::WindowFlags extraFlags = {});
    ~KeyedWindow() override;

    QColor keyColor() const { return key_; }
    // The visible part of the window as last computed (window coordinates).
    QRegion visibleRegion() const { return shape_; }
    // Repaints the whole window off screen and recomputes the shape now.
    void refreshShape();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateShape(const QRegion& dirty);

    QColor key_;
    QImage opaque_;     // one byte a pixel: 1 where the window shows
    QRegion shape_;
    QRegion dirty_;     // painted since the shape was last brought up to date
    QTimer shapeTimer_;
    bool placed_ = false;
    bool rendering_ = false;
};

}  // namespace kit
