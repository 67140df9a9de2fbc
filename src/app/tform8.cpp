/*
 * Builds the main window and switches between its start page and five tool pages. The constructor
 * lays out the frame, the tab strip and the start page; the tool pages come from the factory,
 * either at once or when a launcher first needs them. Tiles and tabs meet in the same SpeedButton
 * handlers, which build the pages if necessary and pass a show/hide list and a tab index to
 * Launch. The tab numbers therefore tie together the strip's captions, TabSet1Click and the
 * handlers, and have to change together.
 */
#include "app/tform8.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "app/tfabout.h"
#include "kit/window/artwork.h"
#include "kit/window/dialogs.h"
#include "kit/controls/flatbutton.h"
#include "kit/text/fonts.h"
#include "kit/controls/label.h"
#include "kit/controls/picture.h"
#include "kit/window/shape.h"
#include "kit/controls/tabstrip.h"
#include "ui/page.h"

namespace {
const QColor kTeal(0, 128, 128);
constexpr int kWidth = 632;
constexpr int kHeight = 497;
constexpr int kCorner = kHeight / 4;  // a quarter of the shorter side, rounded down
constexpr int kHeaderGap = 6;  // between the header words
const char* const kBannerText =
    "This program include programs: Glyphon, DotlinProcessing,  Pixmora,  Spinzo (game), Bitrune. ";
}  // namespace

// The frame comes first because Qt stacks later siblings on top, so Start and the tool pages lie
// above Shape1. Start gets only a size here; FormShow gives it its colour and position.
TForm8::TForm8(kit::Dialogs& dialogs, const PagesFactory& makePages, PageBuild build)
    : KeyedWindow(QSize(kWidth, kHeight), kTeal), dialogs_(dialogs), makePages_(makePages)
{
    setObjectName("Form8");
    setWindowTitle("Orvex Tessaro");
    setFont(kit::DefaultFont());
    createFrame();
    Start = new ui::Page(this);
    Start->setObjectName("Start");
    Start->resize(616, 303);
    createStartPage();
    if (build == PageBuild::WithWindow)
        BuildPages();
}

// Uses the same size and corner as Shape1 in createFrame, so the map matches the outline only
// while both take these constants.
kit::OpacityMap TForm8::OutlineOpacity(qreal ratio)
{
    return kit::RoundedShapeOpacity(QSize(kWidth, kHeight), kCorner, ratio);
}

// Creation order is stacking order here. The green strip Image2 has to precede TtaT, which covers
// its right end: 61 + 514 and 498 + 77 both give 575.
void TForm8::createFrame()
{
    Shape1 = new kit::RoundedShape(this);
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(0, 0, kWidth, kHeight);
    Shape1->setCornerEllipse(kCorner);
    setOutline(Shape1);

    Image5 = new kit::Picture(this);
    Image5->setObjectName("Image5");
    Image5->setGeometry(445, 62, 161, 48);
    Image5->setImage(kit::Artwork(":/art/logo.png"));
    Image5->setStretch(true);
    Image5->setCursor(Qt::PointingHandCursor);
    // The logo shows only a picture: to a screen reader it is named by what it does.
    Image5->setAccessibleName("About Tessaro");
    connect(Image5, &kit::Picture::clicked, this, kit::Guarded(dialogs_, [this] { Image5Click(); }));

    createHeader();

    Image1 = new kit::Picture(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 51, 425, 78);
    Image1->setImage(kit::Artwork(":/art/green-strip.png"));
    Image1->setStretch(true);

    Label8 = new kit::Label(this, "Welcome to Tessaro");
    Label8->setObjectName("Label8");
    Label8->move(8, 58);

    Label9 = new kit::Label(this, kBannerText);
    Label9->setObjectName("Label9");
    Label9->setAutoSize(false);
    Label9->setWordWrap(true);
    Label9->setGeometry(40, 77, 385, 46);

    Image2 = new kit::Picture(this);
    Image2->setObjectName("Image2");
    Image2->setGeometry(61, 475, 514, 22);
    Image2->setImage(kit::Artwork(":/art/green-strip.png"));
    Image2->setStretch(true);

    TtaT = new kit::FlatButton(this);
    TtaT->setObjectName("TtaT");
    TtaT->setGeometry(498, 475, 77, 22);
    TtaT->setCaption("Close");
    TtaT->setGlyph(kit::Artwork(":/art/close.png"));
    connect(TtaT, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { TtaTClick(); }));

    Image3 = new kit::Picture(this);
    Image3->setObjectName("Image3");
    const QImage icon = kit::Artwork(":/art/icon.png");
    Image3->setGeometry(40, 12, icon.width(), icon.height());
    Image3->setImage(icon);

    TabSet1 = new kit::TabStrip(this);
    TabSet1->setObjectName("TabSet1");
    TabSet1->setGeometry(8, 129, 616, 19);
    // A caption's position is its page number: TabSet1Click switches on it and each handler passes
    // it to Launch. "Pixmora", for example, is index 3 in all three places.
    TabSet1->setTabs({"Start", "Glyphon", "DotlinProccessing", "Pixmora", "Utils", "Bitrune"});
    // Selected before the handler is connected: creating the window switches nothing.
    TabSet1->setTabIndex(0);
    connect(TabSet1, &kit::TabStrip::clicked, this, kit::Guarded(dialogs_, [this] { TabSet1Click(); }));
}

void TForm8::createHeader()
{
    // Created back to front; placed left to right by their measured widths.
    Label6 = new kit::Label(this, "2008");
    Label6->setObjectName("Label6");
    Label2 = new kit::Label(this, "Tessaro");
    Label2->setObjectName("Label2");
    Label2->setFont(kit::Tahoma(11, true));
    Label1 = new kit::Label(this, "Orvex");
    Label1->setObjectName("Label1");

    // The words are placed only after the texts and Label2's larger font are set, since each
    // position depends on the width before it. If Label1 were 40 wide, Label2 would start at 96 +
    // 40 + 6 = 142.
    Label1->move(96, 20);
    Label2->move(Label1->x() + Label1->width() + kHeaderGap, 20);
    Label6->move(Label2->x() + Label2->width() + kHeaderGap, 20);
}

// Later calls return at once. The factory runs before any member is assigned, so if it throws,
// pagesBuilt() stays false and the next launcher tries again.
void TForm8::BuildPages()
{
    if (pagesBuilt())
        return;
    const ToolPages pages = makePages_(this, dialogs_);
    auto place = [](ui::Page* page, const char* name, int width) {
        page->setObjectName(name);
        page->resize(width, 303);
        return page;
    };
    PNChar = place(pages.Char, "PNChar", 616);
    PNDotlin = place(pages.Dotlin, "PNDotlin", 590);
    PNPixmora = place(pages.Pixmora, "PNPixmora", 590);
    PNUtils = place(pages.Utils, "PNUtils", 590);
    PNBitrune = place(pages.Bitrune, "PNBitrune", 606);
    // Pages built after the first show have missed FormShow, so it runs again to hide, colour and
    // place them. Before the first show, showEvent takes care of that.
    if (formShown_)
        FormShow();
}

// The tiles' rectangles overlap at their corners: the first reaches x 274 and y 129, while the
// middle one starts at 248, 103. Creation order thus decides which tile lies on top there.
void TForm8::createStartPage()
{
    Label3 = new kit::Label(Start, "Choise progam:");
    Label3->setObjectName("Label3");
    Label3->move(8, 8);

    // Set out like the five spots on a die.
    SpeedButton3 = createLauncher(169, 24, "Glyphon 2008", ":/art/tile-glyphon.png", "Glyphon");
    SpeedButton3->setObjectName("SpeedButton3");
    SpeedButton4 = createLauncher(336, 24, "Pixmora", ":/art/tile-pixmora.png", "Pixmora");
    SpeedButton4->setObjectName("SpeedButton4");
    SpeedButton1 = createLauncher(248, 103, "Small Utilities", ":/art/tile-utils.png", "Utils");
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton2 = createLauncher(169, 183, "Bitrune 3", ":/art/tile-bitrune.png", "Bitrune");
    SpeedButton2->setObjectName("SpeedButton2");
    SpeedButton5 = createLauncher(336, 183, "Dotlin Processing 2008", ":/art/tile-dotlin.png", "DotlinProccessing");
    SpeedButton5->setObjectName("SpeedButton5");

    connect(SpeedButton1, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton5Click(); }));
}

// `tab` only goes into the accessible name and selects nothing. The page a tile opens depends on
// the handler the caller connects.
kit::FlatButton* TForm8::createLauncher(int left, int top, const char* hint, const char* picture, const char* tab)
{
    auto* button = new kit::FlatButton(Start);
    button->setGeometry(left, top, 105, 105);
    button->setGlyph(kit::Artwork(picture));
    button->setToolTip(hint);
    // A tile shows only a picture: a screen reader names it by the page it
    // opens, spelt as that page's tab, and reads the tooltip as its description.
    button->setAccessibleName(QStringLiteral("Open ") + tab);
    button->setAccessibleDescription(hint);
    return button;
}

void TForm8::showEvent(QShowEvent* event)
{
    // Runs once only, because show events also arrive when a window is restored or shown again.
    // FormShow hides all tool pages, so a second run would blank the open page while its tab
    // stayed selected.
    if (!formShown_) {
        formShown_ = true;
        FormShow();
    }
    KeyedWindow::showEvent(event);
}

void TForm8::closeEvent(QCloseEvent* event)
{
    // Nothing can refuse: closing the main window ends the program.
    event->accept();
    // The about window is a top-level window of its own and does not disappear with this one, so
    // it is hidden explicitly. The pointer is null if none was set or made.
    if (about_)
        about_->hide();
    QCoreApplication::quit();
}

void TForm8::FormShow()
{
    // Pages not built yet go through these steps when they are.
    for (ui::Page* page : {PNChar, PNDotlin, PNPixmora, PNUtils, PNBitrune}) {
        if (page)
            page->hide();
    }
    for (ui::Page* page : {Start, PNChar, PNDotlin, PNPixmora, PNUtils, PNBitrune}) {
        if (page) {
            page->setColor(Qt::black);
            // Each move changes one coordinate and keeps the other, so every page ends at (8,
            // 154). That is 6 pixels below the tab strip, whose bottom is 129 + 19 = 148.
            page->move(page->x(), 154);
            page->move(8, page->y());
        }
    }
}

void TForm8::TabSet1Click()
{
    switch (TabSet1->tabIndex()) {
    case 1: SpeedButton3Click(); break;
    case 2: SpeedButton5Click(); break;
    case 3: SpeedButton4Click(); break;
    case 4: SpeedButton1Click(); break;
    case 5: SpeedButton2Click(); break;
    // Index 0 lands here and returns to the start page, without entry hooks. The tool pages may
    // not exist yet, hence the checks before hiding them.
    default:
        releaseFocus(Start);
        if (pagesBuilt()) {
            PNChar->hide();
            PNDotlin->hide();
            PNPixmora->hide();
            PNUtils->hide();
        }
        Start->show();
        if (pagesBuilt())
            PNBitrune->hide();
        break;
    }
}

// From a tile on the start page the hooks run twice: EnterBeforeSwitch, then the nested launch
// with both hooks, then EnterAfterIndex. From a tab click the index is already set, so they run
// once. A page's hooks have to allow for both.
void TForm8::Launch(ui::Page* page, std::initializer_list<std::pair<QWidget*, bool>> steps, int index)
{
    page->EnterBeforeSwitch();
    releaseFocus(page);
    for (const auto& [widget, shown] : steps)
        widget->setVisible(shown);
    // A change of index runs TabSet1Click, and through it this launcher again,
    // before the setter returns.
    TabSet1->setTabIndex(index);
    page->EnterAfterIndex();
}

// Qt moves the focus off a control it hides only when another visible control
// can take it; with none (the start page has only flat buttons), a hidden box
// keeps it and goes on taking the keys. So the window takes it back before a
// switch, and the user clicks into the page now on show to type there.
void TForm8::releaseFocus(const QWidget* pageOnShow)
{
    QWidget* focus = focusWidget();
    // isAncestorOf is false for the widget itself, so focus on the page proper moves to the window
    // too, while a control inside the page keeps it.
    if (focus && focus != this && !pageOnShow->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

void TForm8::SpeedButton1Click()
{
    // Must come before Launch: the list copies the page pointers as they are at that moment, and
    // they are null until the pages are built.
    BuildPages();
    Launch(PNUtils, {{Start, false}, {PNDotlin, false}, {PNChar, false}, {PNPixmora, false}, {PNUtils, true},
                     {PNBitrune, false}}, 4);
}

void TForm8::SpeedButton2Click()
{
    BuildPages();
    Launch(PNBitrune, {{Start, false}, {PNChar, false}, {PNDotlin, false}, {PNPixmora, false}, {PNUtils, false},
                       {PNBitrune, true}}, 5);
}

void TForm8::SpeedButton3Click()
{
    BuildPages();
    Launch(PNChar, {{Start, false}, {PNDotlin, false}, {PNChar, true}, {PNPixmora, false}, {PNUtils, false},
                    {PNBitrune, false}}, 1);
}

void TForm8::SpeedButton4Click()
{
    BuildPages();
    Launch(PNPixmora, {{Start, false}, {PNChar, false}, {PNDotlin, false}, {PNPixmora, true}, {PNUtils, false},
                       {PNBitrune, false}}, 3);
}

// The handler's number is not its tab: this one opens tab 2, and TabSet1Click maps case 2 back to
// it. A different index here would make the nested launch open another page.
void TForm8::SpeedButton5Click()
{
    BuildPages();
    Launch(PNDotlin, {{Start, false}, {PNChar, false}, {PNDotlin, true}, {PNPixmora, false}, {PNUtils, false},
                      {PNBitrune, false}}, 2);
}

void TForm8::Image5Click()
{
    // A window that was set directly takes precedence over the maker. The result is kept for later
    // clicks; if the maker returns null, the next click calls it again.
    if (!about_ && makeAbout_)
        about_ = makeAbout_();
    if (about_)
        about_->ShowAbout();
}

void TForm8::TtaTClick()
{
    // Goes through closeEvent, so the button ends the program the same way as closing the window
    // from the desktop.
    close();
}
