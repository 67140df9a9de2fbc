#pragma once
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <array>

class QPainter;

#include "kit/text/fonts.h"

namespace kit {

// A static text. With auto size (the default) it is exactly as wide as its
// characters and one line high; otherwise it keeps its box and, with word wrap,
// breaks the text inside it. Transparent by default: it draws only its letters.
class Label : public QWidget {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr, const QString& text = {});

    void setText(const QString& text);
    QString text() const { return text_; }

    // The control this label names, for assistive technology: the control
    // takes the label's caption as its name, and keeps it as it changes.
    void setLabelFor(QWidget* control);
    QWidget* labelFor() const { return labelFor_; }

    void setTextColor(const QColor& color);
    QColor textColor() const { return color_; }
    // An invalid colour (the default) means a transparent background.
    void setBackground(const QColor& color);

    void setAutoSize(bool on);
    void setWordWrap(bool on);
    void setFont(const QFont& font);

    // Fits the box to the text when auto size is on.
    void adjust();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the font gives the layout, worked out once per font: a reel that
    // changes its digit a thousand times a second asks for it every time.
    void measureFont();
    void drawText(QPainter& p) const;
    int textWidth() const;
    void repaintSoon();
    // The font the text is measured and drawn in (see TextFont).
    const QFont& textFont() const { return alone_ ? aloneFont_ : font(); }
    bool drawsAlone(const QString& text) const;

    LineMetrics metrics_{0, 0};
    // Advances of single ASCII characters in this font, -1 until measured.
    mutable std::array<short, 128> advances_;
    // Whether the font alone draws a single ASCII character: -1 until known.
    mutable std::array<signed char, 128> aloneChars_;
    // An update asked for while shown and not yet painted: asking again adds
    // nothing.
    bool paintPending_ = false;
    bool secondStroke_ = false;
    QFont aloneFont_;
    bool alone_ = false;  // whether aloneFont_ draws all of the text
    QString text_;
    QPointer<QWidget> labelFor_;
    QColor color_ = Qt::white;
    QColor background_;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    QString look_;  // the key of this label's look among the shared text pictures
    qreal lookScale_ = 0;
};

}  // namespace kit
