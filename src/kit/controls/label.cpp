#include "kit/controls/label.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/controls/accessible.h"
#include "kit/text/fonts.h"

namespace kit {

Label::Label(QWidget* parent, const QString& text) : QWidget(parent), text_(text)
{
    QWidget::setFont(DefaultFont());
    measureFont();
    adjust();
}

void Label::measureFont()
{
    look_.clear();
    advances_.fill(-1);
    aloneChars_.fill(-1);
    metrics_ = ClassicLineMetrics(font());
    secondStroke_ = NeedsSecondStroke(font());
    aloneFont_ = FontAlone(font());
    alone_ = drawsAlone(text_);
}

// The reels set a single character a thousand times a second: whether their
// font draws it alone is worked out once per character.
bool Label::drawsAlone(const QString& text) const
{
    if (text.size() != 1 || text.front().unicode() >= aloneChars_.size())
        return DrawsAlone(aloneFont_, text);
    signed char& known = aloneChars_[text.front().unicode()];
    if (known < 0)
        known = DrawsAlone(aloneFont_, text) ? 1 : 0;
    return known == 1;
}

void Label::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        measureFont();
    QWidget::changeEvent(event);
}

void Label::repaintSoon()
{
    if (paintPending_)
        return;
    update();
    paintPending_ = isVisible();
}

void Label::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    alone_ = drawsAlone(text_);
    adjust();
    repaintSoon();
    if (labelFor_)
        labelFor_->setAccessibleName(text_);
    AnnounceSoon(this);
}

void Label::setLabelFor(QWidget* control)
{
    labelFor_ = control;
    if (control)
        control->setAccessibleName(text_);
}

void Label::setTextColor(const QColor& color)
{
    color_ = color;
    look_.clear();
    update();
}

void Label::setBackground(const QColor& color)
{
    background_ = color;
    look_.clear();
    update();
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    adjust();
}

void Label::setWordWrap(bool on)
{
    wordWrap_ = on;
    update();
}

void Label::setFont(const QFont& font)
{
    QWidget::setFont(font);
    measureFont();
    adjust();
}

void Label::adjust()
{
    if (!autoSize_)
        return;
    const int width = textWidth();
    // An unchanged size is not set again: even a resize to the same size
    // makes Qt recompute which widgets cover which at the next paint.
    if (size() != QSize(width, metrics_.height()))
        resize(width, metrics_.height());
}

// A single character is measured once and then looked up: the reels change
// theirs a thousand times a second.
int Label::textWidth() const
{
    const QFontMetrics fm(textFont());
    if (text_.size() != 1)
        return fm.horizontalAdvance(text_);
    const char16_t c = text_.front().unicode();
    if (c >= advances_.size())
        return fm.horizontalAdvance(text_.front());
    short& advance = advances_[c];
    if (advance < 0)
        advance = static_cast<short>(fm.horizontalAdvance(text_.front()));
    return advance;
}

namespace {

// Pictures of single-line texts on an opaque background, shared by every label
// that draws the same text the same way. A label whose text changes far faster
// than the screen shows (a reel turning every millisecond) then copies a
// picture at each frame instead of shaping and blending its letters again.
class TextPictures {
public:
    static TextPictures& shared()
    {
        static TextPictures pictures;
        return pictures;
    }

    // The picture of `text` in the label's look, drawn by `draw` when missing.
    template <typename Draw>
    const QImage& get(const QString& key, QSize device, Draw draw)
    {
        for (Entry& entry : entries_) {
            if (entry.key == key && entry.picture.size() == device) {
                entry.used = ++clock_;
                return entry.picture;
            }
        }
        if (entries_.size() >= kMost) {
            auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                           [](const Entry& a, const Entry& b) { return a.used < b.used; });
            entries_.erase(oldest);
        }
        entries_.push_back({key, draw(), ++clock_});
        return entries_.back().picture;
    }

private:
    static constexpr std::size_t kMost = 32;
    struct Entry {
        QString key;
        QImage picture;
        quint64 used;
    };
    std::vector<Entry> entries_;
    quint64 clock_ = 0;
};

}  // namespace

void Label::drawText(QPainter& p) const
{
    if (background_.isValid())
        p.fillRect(rect(), background_);
    p.setFont(textFont());
    p.setPen(color_);
    if (wordWrap_) {
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
    } else {
        const int baseline = metrics_.ascent;
        p.drawText(0, baseline, text_);
        if (secondStroke_)
            p.drawText(1, baseline, text_);
    }
}

void Label::paintEvent(QPaintEvent*)
{
    paintPending_ = false;
    QPainter p(this);
    // A picture is copied only where it lands on whole device pixels; at a
    // fractional scale the letters are drawn where they fall.
    const qreal dpr = devicePixelRatioF();
    const bool pictured = !wordWrap_ && background_.isValid() && background_.alpha() == 255 && dpr == std::round(dpr);
    if (!pictured) {
        drawText(p);
        return;
    }
    const QSize device = size() * static_cast<int>(dpr);
    // What the picture depends on besides the text; worked out again only after
    // one of those changed.
    if (look_.isEmpty() || lookScale_ != dpr) {
        look_ = QLatin1String("%1|%2|%3|%4|%5|")
                    .arg(font().key(), color_.name(QColor::HexArgb), background_.name(QColor::HexArgb))
                    .arg(dpr)
                    .arg(secondStroke_);
        lookScale_ = dpr;
    }
    const QString key = look_ + text_;
    const QImage& picture = TextPictures::shared().get(key, device, [&] {
        QImage image(device, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        QPainter painter(&image);
        drawText(painter);
        return image;
    });
    p.drawImage(QPoint(0, 0), picture);
}

}  // namespace kit
