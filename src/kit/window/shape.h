#pragma once
#include <QColor>
#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = Qt::black;
    QColor outline_ = Qt::black;
    int diameter_ = 0;
};

}  // namespace kit
