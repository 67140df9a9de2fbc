#include "ui/dotlinpage.h"

#include <QCheckBox>
#include <QPushButton>
#include <string>

#include "core/morse.h"
#include "kit/window/colors.h"
#include "kit/window/dialogs.h"
#include "kit/text/fonts.h"
#include "kit/controls/label.h"
#include "kit/controls/memo.h"
#include "kit/text/text.h"

namespace ui {

DotlinPage::DotlinPage(QWidget* parent, kit::Dialogs& dialogs) : Page(parent), dialogs_(dialogs)
{
    resize(590, 303);

    T = new kit::Label(this, "Text to translate");
    T->setObjectName("T");
    T->move(56, 8);

    Memo1 = new kit::Memo(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(56, 32, 513, 69);
    Memo1->setFont(kit::Tahoma(11));
    Memo1->setColors(kit::SystemColor(5), Qt::black);

    Label4 = new kit::Label(this, "Translated Text");
    Label4->setObjectName("Label4");
    Label4->move(56, 112);

    Memo2 = new kit::Memo(this);
    Memo2->setObjectName("Memo2");
    Memo2->setGeometry(56, 136, 513, 161);
    Memo2->setFont(kit::Tahoma(11, true));
    Memo2->setColors(kit::SystemColor(5), QColor(0, 128, 0));
    Memo2->setReadOnly(true);
    // Read-only, yet the text can be selected by mouse and keys and copied.
    Memo2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing is ever taken back, so there is nothing to undo either.
    Memo2->setUndoRedoEnabled(false);

    Button1 = new QPushButton("Translate", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(490, 4, 75, 25);

    // Shown for its caption only: nothing enables it.
    CheckBox1 = new QCheckBox("Back Translate", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(384, 8, 97, 17);
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);

    T->setLabelFor(Memo1);
    Label4->setLabelFor(Memo2);

    setTabOrder(Memo1, Memo2);
    setTabOrder(Memo2, Button1);
    setTabOrder(Button1, CheckBox1);

    connect(Button1, &QPushButton::clicked, this, kit::Guarded(dialogs_, [this] { Button1Click(); }));
}

void DotlinPage::Button1Click()
{
    // The output reaches the box in pieces, so that no second copy of the
    // whole of it is ever held.
    constexpr std::size_t kPiece = 256 << 10;
    kit::Memo::Append output(*Memo2);
    std::string morse;
    morse.reserve(kPiece + 4096);
    auto flush = [&] {
        output.add(kit::ToQt(morse));
        morse.clear();
    };
    std::string line;
    Memo1->forEachRow([&](QStringView row) {
        kit::FromQt(row, line);
        core::AppendMorseLine(line, morse);
        morse.push_back('\n');
        if (morse.size() >= kPiece)
            flush();
    });
    morse.append(core::kMorseSeparator);
    morse.push_back('\n');
    flush();
}

}  // namespace ui
