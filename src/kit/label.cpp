#include "kit/label.h"

#include <QEvent>
#include <QPainter>

#include "kit/fonts.h"

namespace kit {

Label::Label(QWidget* parent, const QString& text) : QWidget(parent), text_(text)
{
    QWidget::setFont(DefaultFont());
    measureFont();
    adjust();
}

void Label::measureFont()
{
    metrics_ = ClassicLineMetrics(font());
    secondStroke_ = NeedsSecondStroke(font());
}

void Label::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        measureFont();
    QWidget::changeEvent(event);
}

void Label::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    adjust();
    update();
}

void Label::setTextColor(const QColor& color)
{
    color_ = color;
    update();
}

void Label::setBackground(const QColor& color)
{
    background_ = color;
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
    // A single character is measured without shaping a whole text run: the
    // reels change theirs a thousand times a second.
    const QFontMetrics fm = fontMetrics();
    const int width = text_.size() == 1 ? fm.horizontalAdvance(text_.front()) : fm.horizontalAdvance(text_);
    // An unchanged size is not set again: even a resize to the same size
    // makes Qt recompute which widgets cover which at the next paint.
    if (size() != QSize(width, metrics_.height()))
        resize(width, metrics_.height());
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (background_.isValid())
        p.fillRect(rect(), background_);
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

}  // namespace kit
