#pragma once
#include <QFont>
#include <QWidget>
#include <cstdint>

namespace kit {

// A panel with a caption centred in it and a raised 1-pixel bevel. Its
// background and caption colours are colour values (0x00BBGGRR, or a system
// colour for a negative value), kept as given so they can be read back
// unchanged; they are resolved to screen colours each time the panel paints,
// so a system colour follows the desktop.
class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr, const QString& caption = {});

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

    void setColorValue(std::int32_t value);
    std::int32_t colorValue() const { return color_; }
    void setFontColorValue(std::int32_t value);
    std::int32_t fontColorValue() const { return fontColor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    std::int32_t color_ = -16777201;  // button face
    std::int32_t fontColor_ = 0;      // black
};

}  // namespace kit
