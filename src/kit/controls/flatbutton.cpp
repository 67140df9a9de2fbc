/*
 * Draws a flat push button out of a picture and a caption, and reduces the picture to its visible
 * pixels. Setting a picture stores a cut-out copy and drops the greyed one, which the next
 * disabled paint builds again. Setters and hover or enabled changes only request a repaint; the
 * paint code then reads the current state from the widget and picks picture, caption colours and
 * edge from it. The size hint and the paint code measure the caption with the same font and gap,
 * so the two must change together.
 */
#include "kit/controls/flatbutton.h"

#include <QEvent>
#include <QPainter>

#include "kit/window/colors.h"
#include "kit/text/fonts.h"

namespace kit {

namespace {
constexpr int kSpacing = 4;  // between picture and caption
}

QImage TransparentByCorner(const QImage& image)
{
    if (image.isNull())
        return image;
    // A 32-bit format with alpha lets each scan line be edited as QRgb values and gives the
    // removed pixels somewhere to store their transparency.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const int width = out.width();
    const int height = out.height();
    // Alpha is masked off here and in the comparison, so pixels match on red, green and blue
    // alone.
    const QRgb key = out.pixel(0, height - 1) & 0x00FFFFFF;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            if ((line[x] & 0x00FFFFFF) == key)
                line[x] = 0;
    }
    return out;
}

FlatButton::FlatButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt send the HoverEnter and HoverLeave events that event() turns into repaints.
    setAttribute(Qt::WA_Hover);
    setFont(DefaultFont());
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
}

void FlatButton::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void FlatButton::setGlyph(const QImage& glyph)
{
    glyph_ = TransparentByCorner(glyph);
    // Without this reset a disabled button would go on showing the grey version of the previous
    // picture.
    disabledGlyph_ = QImage();
    update();
}

const QImage& FlatButton::disabledGlyph()
{
    if (disabledGlyph_.isNull() && !glyph_.isNull()) {
        disabledGlyph_ = glyph_.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < disabledGlyph_.height(); ++y) {
            // The non-const scanLine() detaches the image from glyph_, so the coloured original
            // stays intact.
            auto* line = reinterpret_cast<QRgb*>(disabledGlyph_.scanLine(y));
            for (int x = 0; x < disabledGlyph_.width(); ++x) {
                // Squeezes grey into the middle range: black 0 becomes 64, white 255 becomes 127 +
                // 64 = 191. Alpha is kept, so cut-out pixels stay invisible.
                const int g = qGray(line[x]) / 2 + 64;
                line[x] = qRgba(g, g, g, qAlpha(line[x]));
            }
        }
    }
    return disabledGlyph_;
}

QSize FlatButton::sizeHint() const
{
    const QFontMetrics fm(TextFont(font(), caption_));
    const int textWidth = caption_.isEmpty() ? 0 : fm.horizontalAdvance(caption_);
    const int gap = (!glyph_.isNull() && textWidth > 0) ? kSpacing : 0;
    // A 16-pixel picture with a 30-pixel caption asks for 16 + 4 + 30 + 8 = 58 pixels across.
    return QSize(glyph_.width() + gap + textWidth + 8, qMax(glyph_.height(), fm.height()) + 6);
}

bool FlatButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::EnabledChange:
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool enabled = isEnabled();

    // Picture and caption are centred together; pressing shifts them by one pixel.
    const QFont textFont = TextFont(font(), caption_);
    const QFontMetrics fm(textFont);
    const int textWidth = caption_.isEmpty() ? 0 : fm.horizontalAdvance(caption_);
    const int gap = (!glyph_.isNull() && textWidth > 0) ? kSpacing : 0;
    const int total = glyph_.width() + gap + textWidth;
    const int shift = isDown() ? 1 : 0;
    int x = (r.width() - total) / 2 + shift;
    if (!glyph_.isNull()) {
        const int y = (r.height() - glyph_.height()) / 2 + shift;
        p.drawImage(x, y, enabled ? glyph_ : disabledGlyph());
        x += glyph_.width() + gap;
    }
    if (textWidth > 0) {
        p.setFont(textFont);
        // drawText() takes the baseline, not the top, hence the added ascent.
        const int baseline = (r.height() - fm.height()) / 2 + fm.ascent() + shift;
        if (enabled) {
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(x, baseline, caption_);
            if (NeedsSecondStroke(font()))
                p.drawText(x + 1, baseline, caption_);
        } else {
            // The classic engraved look of a disabled caption.
            p.setPen(SystemColor(20));
            // The light copy must come first, so that the darker text lies over it.
            p.drawText(x + 1, baseline + 1, caption_);
            p.setPen(SystemColor(16));
            p.drawText(x, baseline, caption_);
        }
    }

    if (!enabled)
        return;
    const bool down = isDown();
    const bool hot = underMouse();
    if (!down && !hot)
        return;
    const QColor light = SystemColor(20);
    const QColor shadow = SystemColor(16);
    const QColor topLeft = down ? shadow : light;
    const QColor bottomRight = down ? light : shadow;
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

}  // namespace kit
