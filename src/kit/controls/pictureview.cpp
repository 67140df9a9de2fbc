#include "kit/controls/pictureview.h"

#include <QPainter>
#include <QTimer>

namespace kit {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

void PictureView::setGraphic(Graphic graphic)
{
    graphic_ = std::move(graphic);
    stretched_ = QImage();
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    if (auto failure = graphic_.Decode(size())) {
        QTimer::singleShot(0, this, [this, message = *failure] { emit decodeFailed(message); });
    }
    if (graphic_.state() != Graphic::State::Decoded)
        return;
    const QImage& image = graphic_.image();
    QPainter p(this);
    if (graphic_.fit() == Graphic::Fit::NaturalSize) {
        p.drawImage(0, 0, image);
        return;
    }
    if (stretched_.size() != size()) {
        // Smooth where the picture shrinks; plain where it grows, so a small
        // bitmap shows its pixels as blocks rather than a blur.
        const bool shrinks = image.width() > width() || image.height() > height();
        stretched_ = image.scaled(size(), Qt::IgnoreAspectRatio,
                                  shrinks ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    p.drawImage(0, 0, stretched_);
}

}  // namespace kit
