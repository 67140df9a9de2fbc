/*
 * Builds a page with two tabbed sheets and runs the colour tool on the first: a sample panel whose
 * background and font colours are picked in a dialog or typed as a number. The panel holds the
 * current colours, and the two boxes beside the pick buttons only display them, since no handler
 * here reads them back. A pick updates the panel and its box together, while a typed value reaches
 * the panel alone. The second sheet gets no controls here.
 */
#include "ui/utilspage.h"

#include <QRadioButton>

#include "core/intconv.h"
#include "kit/window/colors.h"
#include "kit/window/dialogs.h"
#include "kit/controls/edit.h"
#include "kit/controls/flatbutton.h"
#include "kit/text/fonts.h"
#include "kit/controls/groupbox.h"
#include "kit/controls/label.h"
#include "kit/controls/panel.h"
#include "kit/controls/sheetcontrol.h"
#include "kit/text/text.h"

namespace ui {

namespace {

// Colour values are signed 32-bit integers, so a valid one can be negative, as this one is.
constexpr std::int32_t kButtonFace = -16777201;
constexpr std::int32_t kRed = 255;
const QColor kGreen(0, 128, 0);

// Returns the pointer with its own type, so a control can be created, named and stored in its
// member in one expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

kit::FlatButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* button = Named(new kit::FlatButton(parent), name);
    button->setCaption(caption);
    button->setGeometry(geometry);
    return button;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* radio = Named(new QRadioButton(caption, parent), name);
    radio->setGeometry(geometry);
    radio->setFont(kit::MsSansSerif(11));
    // The widget's palette is read-only, so a copy is changed and set back; the other roles keep
    // their colours.
    QPalette pal = radio->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    radio->setPalette(pal);
    return radio;
}

}  // namespace

UtilsPage::UtilsPage(QWidget* parent, kit::Dialogs& dialogs) : Page(parent), dialogs_(dialogs)
{
    resize(590, 303);
    PageControl1 = Named(new kit::SheetControl(this), "PageControl1");
    PageControl1->setGeometry(0, 0, 590, 303);
    TabSheet1 = Named(PageControl1->addSheet("Color Integer"), "TabSheet1");
    TabSheet2 = Named(PageControl1->addSheet("Spinzo"), "TabSheet2");
    PageControl1->setCurrentIndex(0);
    createColorSheet();
}

// Needs TabSheet1 to exist already, because both group boxes are its children. Edit3 and Edit4 are
// given no text here; ShowPanelColors or a pick fills them.
void UtilsPage::createColorSheet()
{
    GroupBox1 = Named(new kit::GroupBox(TabSheet1, "Colors"), "GroupBox1");
    GroupBox1->setGeometry(3, 3, 566, 162);

    Panel1 = Named(new kit::Panel(GroupBox1, "This is sample text"), "Panel1");
    Panel1->setGeometry(24, 24, 529, 65);
    Panel1->setFont(kit::MsSansSerif(11, true));
    Panel1->setColorValue(kButtonFace);
    Panel1->setFontColorValue(kRed);

    Label5 = Named(new kit::Label(GroupBox1, "Background Color Integer:"), "Label5");
    Label5->move(32, 104);
    Edit3 = Named(new kit::Edit(GroupBox1), "Edit3");
    Edit3->setGeometry(165, 104, 121, 19);
    Edit3->setColors(kGreen, Qt::white);
    SpeedButton9 = MakeButton(GroupBox1, "SpeedButton9", "Background color", QRect(292, 104, 97, 22));

    Label10 = Named(new kit::Label(GroupBox1, "Font Color Integer:"), "Label10");
    Label10->move(32, 136);
    Edit4 = Named(new kit::Edit(GroupBox1), "Edit4");
    Edit4->setGeometry(165, 136, 121, 19);
    Edit4->setColors(kGreen, Qt::white);
    SpeedButton10 = MakeButton(GroupBox1, "SpeedButton10", "Font color", QRect(292, 132, 81, 22));

    GroupBox3 = Named(new kit::GroupBox(TabSheet1, "Manual color calibration"), "GroupBox3");
    GroupBox3->setGeometry(3, 171, 563, 73);
    BG = MakeRadio(GroupBox3, "BG", "BACKGROUND", QRect(8, 24, 97, 17));
    // Both radio buttons share GroupBox3 as parent, so Qt keeps them exclusive. Checking one from
    // the start means Apply has a target even if the user never touches them.
    BG->setChecked(true);
    FT = MakeRadio(GroupBox3, "FT", "FONT", QRect(8, 48, 57, 17));
    Edit2 = Named(new kit::Edit(GroupBox3), "Edit2");
    Edit2->setGeometry(336, 18, 217, 19);
    Edit2->setFont(kit::MsSansSerif(11));
    Edit2->setColors(kit::SystemColor(5), Qt::black);
    Edit2->setText("$00000000");
    SpeedButton8 = Named(new kit::FlatButton(GroupBox3), "SpeedButton8");
    SpeedButton8->setCaption("Apply");
    SpeedButton8->setGeometry(488, 43, 65, 22);
    SpeedButton8->setFont(kit::MsSansSerif(11, true));

    Label5->setLabelFor(Edit3);
    Label10->setLabelFor(Edit4);
    // The calibration box has no label of its own; its group's caption names it.
    Edit2->setAccessibleName(GroupBox3->caption());

    // Each call puts its second widget right after its first, so the calls must follow the chain
    // from Edit3 to Edit2.
    QWidget::setTabOrder(Edit3, Edit4);
    QWidget::setTabOrder(Edit4, BG);
    QWidget::setTabOrder(BG, FT);
    QWidget::setTabOrder(FT, Edit2);

    connect(SpeedButton9, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton9Click(); }));
    connect(SpeedButton10, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton10Click(); }));
    connect(SpeedButton8, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton6Click(); }));
}

// Takes both numbers from the panel, overwriting whatever the boxes held, which brings them back
// in step after an Apply.
void UtilsPage::ShowPanelColors()
{
    Edit3->setText(kit::ToQt(core::IntToStr(Panel1->colorValue())));
    Edit4->setText(kit::ToQt(core::IntToStr(Panel1->fontColorValue())));
}

// Both pick buttons share the one remembered colour: a pick for the background is what the dialog
// is handed next, even when that is for the font. A cancelled dialog gives an empty result and
// leaves the memory as it was.
std::optional<std::int32_t> UtilsPage::pickColor()
{
    const std::optional<std::int32_t> chosen = dialogs_.ChooseColor(ColorDialog1.Color);
    if (chosen)
        ColorDialog1.Color = *chosen;
    return chosen;
}

void UtilsPage::SpeedButton9Click()
{
    // The test is for a choice having been made, not for a nonzero colour: a pick of 0 is still
    // applied and shown as "0".
    if (const auto color = pickColor()) {
        Panel1->setColorValue(*color);
        Edit3->setText(kit::ToQt(core::IntToStr(*color)));
    }
}

void UtilsPage::SpeedButton10Click()
{
    if (const auto color = pickColor()) {
        Panel1->setFontColorValue(*color);
        Edit4->setText(kit::ToQt(core::IntToStr(*color)));
    }
}

// Apply: the typed value, taken whole as a colour value, goes to the selected
// target. The shown values are left alone until the page is entered again.
void UtilsPage::SpeedButton6Click()
{
    // The conversion comes before either colour is touched, so text that fails to convert ends the
    // handler with the panel unchanged.
    const std::int32_t value = core::StrToInt(kit::FromQt(Edit2->text()));
    if (BG->isChecked())
        Panel1->setColorValue(value);
    if (FT->isChecked())
        Panel1->setFontColorValue(value);
}

}  // namespace ui
