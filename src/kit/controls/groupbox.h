#pragma once
#include <QWidget>

namespace kit {

// A group box with a flat frame: a 1-pixel line in the window-frame colour
// around its area, broken at the top left by its caption, drawn over the
// colour of whatever lies beneath. Controls placed in it are its children,
// positioned from its top-left corner.
class GroupBox : public QWidget {
    Q_OBJECT
public:
    explicit GroupBox(QWidget* parent = nullptr, const QString& caption = {});

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setTextColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    QColor textColor_ = Qt::white;
};

}  // namespace kit
