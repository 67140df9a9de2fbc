#include "app/tform8.h"
#include "ui/page.h"

// The page of each tool. A tool whose page is not built yet shows an empty
// black panel.
ui::Page* MakeToolPage(PageId id, QWidget* parent, kit::Dialogs& /*dialogs*/)
{
    switch (id) {
    case PageId::Char:
    case PageId::Dotlin:
    case PageId::Pixmora:
    case PageId::Utils:
    case PageId::Bitrune:
        break;
    }
    return new ui::Page(parent);
}
