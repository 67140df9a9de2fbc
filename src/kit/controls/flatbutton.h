#pragma once
#include <QAbstractButton>
#include <QImage>

namespace kit {

// A button with no frame or fill of its own: caption and picture are drawn over
// whatever lies beneath. It shows a thin raised edge while the pointer is over
// it and a sunken edge while pressed, acts (clicked) on release of the left
// button inside it, and never takes the keyboard focus. The caption is kept
// apart from QAbstractButton::text so that no '&' ever becomes a shortcut.
class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FlatButton(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

    // The picture left of the caption. Like a classic glyph, the colour of its
    // bottom-left pixel is drawn as transparent.
    void setGlyph(const QImage& glyph);
    QImage glyph() const { return glyph_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The greyed picture a disabled button shows, made when first shown.
    const QImage& disabledGlyph();

    QString caption_;
    QImage glyph_;
    QImage disabledGlyph_;
};

// The picture with every pixel of its bottom-left pixel's colour made transparent.
QImage TransparentByCorner(const QImage& image);

}  // namespace kit
