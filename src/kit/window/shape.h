#pragma once
#include <QColor>
#include <QWidget>

#include "kit/window/keyedwindow.h"

class QPainter;

namespace kit {

// A filled rectangle with rounded corners, drawn without anti-aliasing so that
// every pixel is exactly the fill, the outline or untouched - the window's
// colour key depends on that.
class RoundedShape : public QWidget {
    Q_OBJECT
public:
    explicit RoundedShape(QWidget* parent = nullptr);

    void setColors(const QColor& fill, const QColor& outline);
    // Width and height of the ellipse that rounds each corner.
    void setCornerEllipse(int diameter);

    // Draws the shape of a widget of `size` on `p`, whose device has
    // `ratio` device pixels to a widget pixel; what the widget paints.
    static void paint(QPainter& p, QSize size, int diameter, qreal ratio, const QColor& fill,
                      const QColor& outline);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = Qt::black;
    QColor outline_ = Qt::black;
    int diameter_ = 0;
};

// The opacity map of a window whose outline is a RoundedShape of the default
// colours covering it: what the window finds rendering that outline at this
// ratio, made without either of them, on any thread.
OpacityMap RoundedShapeOpacity(QSize size, int diameter, qreal ratio);

}  // namespace kit
