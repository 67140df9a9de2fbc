#include "ui/charpage.h"

#include <QPainter>
#include <algorithm>
#include <QPaintEvent>

#include "core/codetable.h"
#include "core/cp1250.h"
#include "kit/controls/combobox.h"
#include "kit/window/dialogs.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/listbox.h"
#include "kit/controls/stringgrid.h"
#include "kit/text/text.h"

namespace ui {

namespace {

const QColor kGreen(0, 128, 0);

// The code table. Control characters draw nothing of their own, so the cells
// that hold one are drawn again with the character in caret notation ("^H" for
// Backspace, "^@" for code 0), as the history list shows them; the cells keep
// the real character.
class CodeGrid : public kit::StringGrid {
public:
    using StringGrid::StringGrid;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        StringGrid::paintEvent(event);
        QPainter p(viewport());
        p.setFont(font());
        const QRect sel = selection();
        const bool focused = hasFocus();
        for (int r = std::max(topRow(), fixedRows()); r < rowCount(); ++r) {
            const QRect box = cellRect(1, r);
            if (box.isEmpty())
                break;
            if (!box.intersects(event->rect()))
                continue;
            const QString text = cellText(1, r);
            const QString shown = kit::VisibleText(text);
            if (shown == text)
                continue;
            const bool current = col() == 1 && row() == r;
            const bool selected = sel.contains(1, r) && !(current && focused);
            p.fillRect(box, selected ? palette().color(QPalette::Active, QPalette::Highlight) : color());
            p.setPen(selected ? palette().color(QPalette::Active, QPalette::HighlightedText) : Qt::white);
            p.setClipRect(box);
            p.drawText(box.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, shown);
            p.setClipping(false);
            if (current && focused && !isEditing()) {
                p.setPen(QPen(Qt::white, 1, Qt::DotLine));
                p.drawRect(box.adjusted(0, 0, -1, -1));
            }
        }
    }
};

}  // namespace

CharPage::CharPage(QWidget* parent, kit::Dialogs& dialogs) : Page(parent), dialogs_(dialogs)
{
    resize(616, 303);

    StringGrid1 = new CodeGrid(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setGeometry(360, 5, 217, 292);
    StringGrid1->setColCount(2);
    StringGrid1->setRowCount(core::kCodeTableRows);
    StringGrid1->setFixedCols(0);
    StringGrid1->setFixedRows(1);
    StringGrid1->setColWidth(0, 43);
    StringGrid1->setColWidth(1, 146);
    StringGrid1->setDefaultRowHeight(24);
    StringGrid1->setColor(Qt::black);
    StringGrid1->setFixedColor(kGreen);
    StringGrid1->setTextColor(Qt::white);
    StringGrid1->setScrollBars(kit::StringGrid::ScrollBars::Vertical);
    StringGrid1->setOptions(kit::StringGrid::HorzLine | kit::StringGrid::VertLine | kit::StringGrid::RangeSelect);
    StringGrid1->setCurrentCell(0, 1);

    ComboBox1 = new kit::ComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setGeometry(137, 5, 217, 21);
    ComboBox1->setColors(Qt::black, Qt::white);
    ComboBox1->setText("Char Search - enter char to search");

    ListBox1 = new kit::ListBox(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setGeometry(137, 32, 217, 265);

    SpeedButton6 = new kit::FlatButton(this);
    SpeedButton6->setObjectName("SpeedButton6");
    SpeedButton6->setGeometry(19, 264, 105, 22);
    SpeedButton6->setCaption("Delete History");

    // No captions beside these on screen: a screen reader names them by what
    // they are for, in the words of the prompt and of the button that clears them.
    StringGrid1->setAccessibleName("Code table");
    ComboBox1->setAccessibleName("Char Search");
    ListBox1->setAccessibleName("History");

    QWidget::setTabOrder(StringGrid1, ComboBox1);
    QWidget::setTabOrder(ComboBox1, ListBox1);

    // Direct connection: the lookup runs before the box handles the character.
    connect(ComboBox1, &kit::ComboBox::characterReceived, this,
            [this](char32_t ch) { kit::Guard(dialogs_, [&] { LookupKey(ch); }); });
    connect(SpeedButton6, &kit::FlatButton::clicked, this, kit::Guarded(dialogs_, [this] { SpeedButton6Click(); }));
}

void CharPage::FillCodeTable()
{
    QStringList items;
    items.reserve(core::kLookupItemCount);
    for (int n = 0; n < core::kLookupItemCount; ++n)
        items.append(kit::ToQt(core::LookupItem(n)));
    ComboBox1->appendItems(items);
    for (int r = 1; r < core::kCodeTableRows; ++r) {
        StringGrid1->setCell(0, r, core::CodeTableNumber(r));
        StringGrid1->setCell(1, r, core::CodeTableCharacter(r));
    }
}

// A character the code page lacks is looked up as '?', the byte it would
// become in the program's text. Code 0 names the header row: it becomes
// current and the table goes back to its top.
void CharPage::LookupKey(char32_t ch)
{
    const unsigned char code = core::UnicodeToCp1250(ch);
    StringGrid1->setCurrentCell(StringGrid1->col(), code);
    ListBox1->addLine(kit::ToQt(core::KeyHistoryLine(code)));
}

void CharPage::SpeedButton6Click()
{
    if (deleteHistory_)
        deleteHistory_();
}

}  // namespace ui
