#pragma once
#include <QImage>
#include <QMetaMethod>
#include <QWidget>

namespace kit {

// A picture control. Drawn at its natural size from the top-left corner, or
// stretched to the whole control; blended by its alpha channel. A left-button
// release inside it is a click.
class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    QImage image() const { return image_; }
    void setStretch(bool on);
    // Whether a click on it does anything (someone listens to clicked).
    bool actsOnClick() const { return isSignalConnected(QMetaMethod::fromSignal(&Picture::clicked)); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
    bool stretch_ = false;
    bool pressed_ = false;
};

}  // namespace kit
