#pragma once
#include <functional>
#include <initializer_list>
#include <utility>

#include "kit/window/keyedwindow.h"

namespace kit {
class Dialogs;
class FlatButton;
class Label;
class Picture;
class RoundedShape;
class TabStrip;
}  // namespace kit
namespace ui {
class Page;
}

class Tfabout;

// The five tool pages, children of the main window. Each page supplies its own
// entry actions through ui::Page's hooks; the factory also wires what the pages
// share (the history list, the colour action behind "Delete History").
struct ToolPages {
    ui::Page* Char;
    ui::Page* Dotlin;
    ui::Page* Pixmora;
    ui::Page* Utils;
    ui::Page* Bitrune;
};
using PagesFactory = std::function<ToolPages(QWidget* parent, kit::Dialogs&)>;
ToolPages MakeToolPages(QWidget* parent, kit::Dialogs& dialogs);

// When the tool pages are built: with the window, or when a launcher or a tab
// first opens one of them (all five together: they share the history list),
// so that a start does not pay for pages the user may never open.
enum class PageBuild { WithWindow, OnFirstUse };

// The main window: a black rounded body with the header, the banner, the tab
// strip, the six pages and the bottom bar with "Close".
class TForm8 : public kit::KeyedWindow {
    Q_OBJECT
public:
    explicit TForm8(kit::Dialogs& dialogs, const PagesFactory& makePages = MakeToolPages,
                    PageBuild build = PageBuild::WithWindow);

    // Builds the tool pages if they are not built yet; pages built after the
    // window was first shown go through the first show's steps then.
    void BuildPages();
    bool pagesBuilt() const { return PNChar != nullptr; }

    // The opacity map of the window's outline at a device pixel ratio, made
    // without the window, on any thread.
    static kit::OpacityMap OutlineOpacity(qreal ratio);

    void setAboutWindow(Tfabout* about) { about_ = about; }
    // The same, made the first time the logo is clicked.
    void setAboutWindow(std::function<Tfabout*()> make) { makeAbout_ = std::move(make); }

    // Handlers.
    void FormShow();
    void TabSet1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void Image5Click();
    void TtaTClick();

    // Controls, back to front.
    kit::RoundedShape* Shape1;
    kit::Picture* Image5;
    kit::Label* Label6;
    kit::Label* Label2;
    kit::Label* Label1;
    kit::Picture* Image1;
    kit::Label* Label8;
    kit::Label* Label9;
    kit::Picture* Image2;
    kit::FlatButton* TtaT;
    kit::Picture* Image3;
    kit::TabStrip* TabSet1;

    ui::Page* Start;
    ui::Page* PNChar = nullptr;
    ui::Page* PNDotlin = nullptr;
    ui::Page* PNPixmora = nullptr;
    ui::Page* PNUtils = nullptr;
    ui::Page* PNBitrune = nullptr;

    // The start page's contents.
    kit::Label* Label3;
    kit::FlatButton* SpeedButton1;
    kit::FlatButton* SpeedButton2;
    kit::FlatButton* SpeedButton3;
    kit::FlatButton* SpeedButton4;
    kit::FlatButton* SpeedButton5;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createFrame();
    void createHeader();
    void createStartPage();
    kit::FlatButton* createLauncher(int left, int top, const char* hint, const char* picture, const char* tab);

    // A launcher's steps: the page's entry action before the switch, the pages
    // hidden and shown in the given order, the tab index, the entry action after.
    void Launch(ui::Page* page, std::initializer_list<std::pair<QWidget*, bool>> steps, int index);
    // Takes the keyboard focus from every control outside `pageOnShow`.
    void releaseFocus(const QWidget* pageOnShow);

    kit::Dialogs& dialogs_;
    PagesFactory makePages_;
    Tfabout* about_ = nullptr;
    std::function<Tfabout*()> makeAbout_;
    bool formShown_ = false;
};
