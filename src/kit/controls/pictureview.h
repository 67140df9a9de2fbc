#pragma once
#include <QImage>
#include <QWidget>
#include <string>

#include "kit/pictures/graphic.h"

namespace kit {

// The picture area of the viewer: draws one Graphic, stretched to the whole
// area or at its own size from the top-left corner, as the picture asks. It
// draws nothing else, so where no picture covers it the parent shows through.
// A pending picture is decoded at its first drawing; a failure is announced
// once through decodeFailed, after the paint has ended (a box must not open
// inside a paint event).
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    void setGraphic(Graphic graphic);
    const Graphic& graphic() const { return graphic_; }

signals:
    // The program's message of a picture that could not be decoded.
    void decodeFailed(const std::string& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Graphic graphic_;
    // The stretched picture for the present size, so a repaint only copies.
    QImage stretched_;
};

}  // namespace kit
