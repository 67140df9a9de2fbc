#pragma once
#include <QWidget>

namespace ui {

// One page of the main window's page area: a plain black panel with no bevel.
// A page with an entry action overrides one of the two hooks; its launcher runs
// them around the page switch (before the switch, and after the tab index).
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);

    void setColor(const QColor& color);

    virtual void EnterBeforeSwitch() {}
    virtual void EnterAfterIndex() {}
};

}  // namespace ui
