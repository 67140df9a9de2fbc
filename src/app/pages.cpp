#include "app/tform8.h"
#include "ui/bitrunepage.h"
#include "ui/charpage.h"
#include "ui/dotlinpage.h"
#include "ui/page.h"
#include "ui/pixmorapage.h"
#include "ui/spinzosheet.h"
#include "ui/utilspage.h"

// The pages of the tools, created in tab order. A tool whose page is not built
// yet shows an empty black panel.
ToolPages MakeToolPages(QWidget* parent, kit::Dialogs& dialogs)
{
    ToolPages pages{};
    auto* charPage = new ui::CharPage(parent, dialogs);
    pages.Char = charPage;
    pages.Dotlin = new ui::DotlinPage(parent, dialogs);
    pages.Pixmora = new ui::PixmoraPage(parent, dialogs);
    pages.Utils = new ui::UtilsPage(parent, dialogs);
    pages.Bitrune = new ui::BitrunePage(parent, dialogs);
    // "Delete History" on the character page runs the colour tool's Apply.
    charPage->setDeleteHistoryAction([utils = static_cast<ui::UtilsPage*>(pages.Utils)] { utils->SpeedButton6Click(); });
    // The game's sheet lives on the utilities page and logs into the character page's history list.
    new ui::SpinzoSheet(static_cast<ui::UtilsPage*>(pages.Utils)->spinzoSheet(), dialogs, *charPage->ListBox1);
    return pages;
}
