#pragma once
#include <QLineEdit>

class QPainter;

namespace kit {

// A single-line edit box with the classic borders: none, a flat 1-pixel frame,
// or the sunken 3-D edge. Colours are set directly; text is whatever the user
// may type (conversion to the program's 8-bit text happens in the page).
// The classic sunken 2-pixel edge of an edit box, drawn inside `r`.
void DrawSunkenEdge(QPainter& painter, const QRect& r);

// The background and text colours of a text box, whether it has the focus or not.
void SetBoxColors(QWidget& box, const QColor& background, const QColor& text);

class Edit : public QLineEdit {
    Q_OBJECT
public:
    enum class Border { None, Flat, Sunken };

    explicit Edit(QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& text);
    void setBorder(Border border);
    Border border() const { return border_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    Border border_ = Border::Sunken;
};

}  // namespace kit
