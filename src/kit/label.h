#pragma once
#include <QColor>
#include <QWidget>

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
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_ = Qt::white;
    QColor background_;
    bool autoSize_ = true;
    bool wordWrap_ = false;
};

}  // namespace kit
