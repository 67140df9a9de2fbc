#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tfabout.h"
#include "app/tform8.h"
#include "kit/controls/accessible.h"
#include "kit/window/shape.h"
#include "scripted_dialogs.h"
#include "ui/page.h"
#include "accessible_press.h"

namespace {

using testing_support::ScriptedDialogs;

const char* const kBanner =
    "This program include programs: Glyphon, DotlinProcessing,  Pixmora,  Spinzo (game), Bitrune. ";

// Every interface below `root`, depth first, as a screen reader walks the tree.
// Tables and lists are read only so far as their first lines: their lines are
// asked for by place, never all of them.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit, int depth = 0)
{
    ASSERT_LT(depth, 40) << "a cycle in the tree";
    visit(root);
    const bool lines = root->role() == QAccessible::Table || root->role() == QAccessible::List;
    const int count = lines ? std::min(root->childCount(), 20) : root->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = root->child(i);
        ASSERT_NE(child, nullptr) << "child " << i << " of " << root->text(QAccessible::Name).toStdString();
        EXPECT_EQ(child->parent(), root) << "role " << child->role() << " "
                                         << child->text(QAccessible::Name).toStdString() << " in "
                                         << root->text(QAccessible::Name).toStdString();
        Walk(child, visit, depth + 1);
    }
}

QAccessibleInterface* Find(QAccessibleInterface* root, QAccessible::Role role, const QString& name)
{
    QAccessibleInterface* found = nullptr;
    Walk(root, [&](QAccessibleInterface* iface) {
        if (!found && iface->role() == role && iface->text(QAccessible::Name) == name)
            found = iface;
    });
    return found;
}

bool Showing(QAccessibleInterface* iface) { return !iface->state().invisible; }

using testing_support::Press;

// Installed before any control is made, as the program does: Qt makes a
// control's interface as soon as the control names itself, and keeps it.
struct Installed {
    Installed() { kit::InstallAccessibility(); }
};

class ScreenReader : public ::testing::Test, private Installed {
protected:
    ScreenReader()
    {
        form.setAboutWindow([this] {
            about = std::make_unique<Tfabout>();
            about->setMainWindow(&form);
            return about.get();
        });
        form.show();
        root = QAccessible::queryAccessibleInterface(&form);
    }
    QAccessibleInterface* find(QAccessible::Role role, const QString& name) { return Find(root, role, name); }

    ScriptedDialogs dialogs;
    TForm8 form{dialogs, MakeToolPages, PageBuild::WithWindow};
    std::unique_ptr<Tfabout> about;
    QAccessibleInterface* root = nullptr;
};

TEST_F(ScreenReader, StartPageControlsAreNamedByWhatTheyDo)
{
    struct Launcher {
        const char* name;
        const char* description;
        int tab;
    };
    const Launcher launchers[] = {
        {"Open Glyphon", "Glyphon 2008", 1},
        {"Open DotlinProccessing", "Dotlin Processing 2008", 2},
        {"Open Pixmora", "Pixmora", 3},
        {"Open Utils", "Small Utilities", 4},
        {"Open Bitrune", "Bitrune 3", 5},
    };
    QAccessibleInterface* tabs = find(QAccessible::PageTabList, "");
    ASSERT_NE(tabs, nullptr);
    ASSERT_GE(tabs->childCount(), 6);
    for (const Launcher& l : launchers) {
        SCOPED_TRACE(l.name);
        QAccessibleInterface* tile = find(QAccessible::Button, l.name);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->text(QAccessible::Description), l.description);
        EXPECT_TRUE(Showing(tile));
        // Each tile does what its click does: the page opens and its tab is selected.
        Press(tile);
        for (const auto& shown : dialogs.shown)
            ADD_FAILURE() << shown.kind << ": " << shown.text;
        EXPECT_TRUE(tabs->child(l.tab)->state().selected);
        EXPECT_FALSE(Showing(tile)) << "the start page is hidden now";
        Press(tabs->child(0));
        EXPECT_TRUE(form.Start->isVisible());
    }

    QAccessibleInterface* logo = find(QAccessible::Button, "About Tessaro");
    ASSERT_NE(logo, nullptr);
    Press(logo);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    QAccessibleInterface* aboutRoot = QAccessible::queryAccessibleInterface(about.get());
    // Both windows read as windows, the main one by the program's title, the
    // about window by its header.
    EXPECT_EQ(root->role(), QAccessible::Window);
    EXPECT_EQ(root->text(QAccessible::Name), "Orvex Tessaro");
    EXPECT_EQ(aboutRoot->role(), QAccessible::Window);
    EXPECT_EQ(aboutRoot->text(QAccessible::Name), "About Tessaro");
    for (const char* fact : {"Manufacturer", "ORVEX", "MIT License", "About program"})
        EXPECT_NE(Find(aboutRoot, QAccessible::StaticText, fact), nullptr) << fact;
    Press(Find(aboutRoot, QAccessible::Button, "Close"));
    EXPECT_FALSE(about->isVisible());
    EXPECT_FALSE(Showing(Find(aboutRoot, QAccessible::StaticText, "ORVEX"))) << "the about window is hidden";
}

// What a screen reader reads: every object it reaches has a name, but for the
// containers that only hold others and the pictures that only decorate.
TEST_F(ScreenReader, EveryReachableObjectIsNamedOrADeliberateContainer)
{
    for (int page = 0; page < 6; ++page) {
        Press(find(QAccessible::PageTabList, "")->child(page));
        Walk(root, [&](QAccessibleInterface* iface) {
            if (!iface->text(QAccessible::Name).isEmpty())
                return;
            switch (iface->role()) {
            case QAccessible::Client:       // the pages, the sheets
            case QAccessible::PageTabList:  // its tabs carry the names
            case QAccessible::Graphic:      // the green strips and the icon
            case QAccessible::ScrollBar:
            case QAccessible::List:         // a combo box's drop-down list
            case QAccessible::Cell:         // an empty cell
            case QAccessible::ListItem:     // an empty history line
            case QAccessible::ColumnHeader: // the code table's empty header
                return;
            case QAccessible::EditableText:  // the text part of a combo box: the box bears the name
                if (iface->parent()->role() == QAccessible::ComboBox)
                    return;
                break;
            default:
                break;
            }
            ADD_FAILURE() << "unnamed role " << iface->role() << " in "
                          << iface->parent()->text(QAccessible::Name).toStdString();
        });
    }
    for (const auto& [role, name] : std::vector<std::pair<QAccessible::Role, QString>>{
             {QAccessible::EditableText, "k\u00f3d"},
             {QAccessible::EditableText, "z"},
             {QAccessible::EditableText, "Text to translate"},
             {QAccessible::EditableText, "Translated Text"},
             {QAccessible::EditableText, "Image file:"},
             {QAccessible::EditableText, "Background Color Integer:"},
             {QAccessible::EditableText, "Font Color Integer:"},
             {QAccessible::ComboBox, "Rychlost"},  // a combo box is named by its label, not its text
             {QAccessible::ComboBox, "Char Search"},
             {QAccessible::Table, "Code table"},
             {QAccessible::Table, "Words"},
             {QAccessible::StaticText, "Body:"},
             {QAccessible::Button, "Vygenerovat"},
             {QAccessible::Button, "Close"},
             {QAccessible::RadioButton, "BACKGROUND"},
             {QAccessible::Grouping, "Colors"},
             {QAccessible::PageTab, "Spinzo"},
         })
        EXPECT_NE(find(role, name), nullptr) << name.toStdString();
}

// The object under a point, found both ways a screen reader looks: from the
// window down through each object's child at the point (as AT-SPI's
// GetAccessibleAtPoint does), and by taking the first child on show that
// holds the point, in the children's order (as Orca's mouse review does).
QAccessibleInterface* DeepestAt(QAccessibleInterface* root, QPoint p)
{
    QAccessibleInterface* found = nullptr;
    for (QAccessibleInterface* at = root->childAt(p.x(), p.y()); at; at = at->childAt(p.x(), p.y()))
        found = at;
    return found;
}

QAccessibleInterface* FirstShowingAt(QAccessibleInterface* root, QPoint p)
{
    if (!Showing(root))
        return nullptr;
    if (root->role() == QAccessible::Table)
        return root->rect().contains(p) ? root : nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = FirstShowingAt(root->child(i), p))
            return found;
    return root->childCount() == 0 && root->rect().contains(p) ? root : nullptr;
}

TEST_F(ScreenReader, ThePointFindsTheControlDrawnThere)
{
    // Each window's decorations are no object of it: its outline, which lies
    // under everything, the strips under the banner's texts and under Close.
    for (int i = 0; i < root->childCount(); ++i)
        EXPECT_NE(root->child(i)->object(), form.Shape1) << "the outline is among the window's children";
    EXPECT_EQ(root->indexOfChild(QAccessible::queryAccessibleInterface(form.Shape1)), -1);

    struct Case {
        int tab;       // the page on show
        QPoint point;  // in the window
        QAccessible::Role role;
        QString name;  // empty with no role: nothing there
    };
    const Case cases[] = {
        {0, {530, 485}, QAccessible::Button, "Close"},
        {0, {100, 62}, QAccessible::StaticText, "Welcome to Tessaro"},
        {0, {200, 100}, QAccessible::StaticText, QString(kBanner)},
        {0, {500, 80}, QAccessible::Button, "About Tessaro"},
        {0, {8 + 169 + 50, 154 + 24 + 50}, QAccessible::Button, "Open Glyphon"},
        {0, {30, 137}, QAccessible::PageTab, "Start"},
        {0, {20, 490}, QAccessible::NoRole, ""},  // the window's body between the bars
        // The same place with the launcher hidden: the picture area, empty.
        {3, {8 + 169 + 50, 154 + 24 + 50}, QAccessible::Graphic, ""},
        {4, {530, 485}, QAccessible::Button, "Close"},
    };
    QAccessibleInterface* tabs = find(QAccessible::PageTabList, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " on page " + std::to_string(c.tab));
        if (tabs->child(c.tab) && !tabs->child(c.tab)->state().selected)
            Press(tabs->child(c.tab));
        const QPoint global = form.mapToGlobal(c.point);
        for (QAccessibleInterface* found : {DeepestAt(root, global), FirstShowingAt(root, global)}) {
            if (c.role == QAccessible::NoRole) {
                // Nothing, or only a container (the page, the window) that holds the point.
                if (found) {
                    EXPECT_TRUE(found->role() == QAccessible::Client || found == root)
                        << found->role() << " " << found->text(QAccessible::Name).toStdString();
                }
                continue;
            }
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->role(), c.role) << found->text(QAccessible::Name).toStdString();
            EXPECT_EQ(found->text(QAccessible::Name), c.name);
            EXPECT_TRUE(Showing(found));
        }
    }
}

// Only what is on screen is showing: the controls of hidden pages, and the
// lines of the Spinzo speed box while the utilities page is hidden.
TEST_F(ScreenReader, HiddenPagesAreNotShowing)
{
    QAccessibleInterface* tabs = find(QAccessible::PageTabList, "");
    Press(tabs->child(4));  // Utils
    QAccessibleInterface* spinzoTab = find(QAccessible::PageTab, "Spinzo");
    ASSERT_NE(spinzoTab, nullptr);
    Press(spinzoTab);
    QAccessibleInterface* speed = find(QAccessible::ComboBox, "Rychlost");
    ASSERT_NE(speed, nullptr);
    EXPECT_TRUE(Showing(speed));

    Press(tabs->child(0));
    EXPECT_FALSE(Showing(speed));
    int lines = 0;
    Walk(speed, [&](QAccessibleInterface* iface) {
        lines += iface->role() == QAccessible::ListItem;
        EXPECT_FALSE(Showing(iface)) << iface->text(QAccessible::Name).toStdString();
    });
    EXPECT_EQ(lines, 5);
    for (ui::Page* page : {form.PNChar, form.PNDotlin, form.PNPixmora, form.PNUtils, form.PNBitrune})
        Walk(QAccessible::queryAccessibleInterface(page), [&](QAccessibleInterface* iface) {
            EXPECT_FALSE(Showing(iface)) << iface->text(QAccessible::Name).toStdString();
        });
}

// "Vygenerovat" pressed by a screen reader asks what a click asks, and the
// billion-row table it fills answers at once with counts that fit an int
// and the cells in view as its children.
TEST_F(ScreenReader, GeneratingAsksItsQuestionAndTheTableAnswersAtAnySize)
{
    Press(find(QAccessible::Button, "Open Bitrune"));
    QAccessibleInterface* bits = find(QAccessible::EditableText, "z");
    ASSERT_NE(bits, nullptr);
    ASSERT_NE(bits->editableTextInterface(), nullptr);
    bits->editableTextInterface()->replaceText(0, bits->textInterface()->characterCount(), "30");
    ASSERT_EQ(bits->textInterface()->text(0, 2), "30");
    dialogs.answers = {true};
    Press(find(QAccessible::Button, "Vygenerovat"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "confirm");

    QAccessibleInterface* words = find(QAccessible::Table, "Words");
    ASSERT_NE(words, nullptr);
    QAccessibleTableInterface* table = words->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 1 << 30);
    EXPECT_EQ(table->columnCount(), 31) << "thirty digits and the mark";
    // Its children are only the cells in view.
    EXPECT_GT(words->childCount(), 0);
    EXPECT_LE(words->childCount(), 31 * 20);
    // The last word is thirty ones; the first, thirty zeros.
    EXPECT_EQ(table->cellAt((1 << 30) - 1, 0)->text(QAccessible::Name), "1");
    EXPECT_EQ(table->cellAt(0, 29)->text(QAccessible::Name), "0");

    // The Glyphon code table has its header row.
    Press(find(QAccessible::Button, "Open Glyphon"));
    QAccessibleTableInterface* codes = find(QAccessible::Table, "Code table")->tableInterface();
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->cellAt(0, 0)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(codes->cellAt(65, 0)->text(QAccessible::Name), "65");
    EXPECT_EQ(codes->cellAt(65, 1)->text(QAccessible::Name), "A");
    ASSERT_EQ(codes->cellAt(65, 1)->tableCellInterface()->columnHeaderCells().size(), 1);
}

TEST_F(ScreenReader, ThePictureAreaIsNamedByItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("sunset.bmp");
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path, "BMP"));
    const QString folder = QDir::currentPath();

    Press(find(QAccessible::Button, "Open Pixmora"));
    dialogs.files = {path};
    Press(find(QAccessible::Button, "Open"));
    QDir::setCurrent(folder);
    QAccessibleInterface* area = find(QAccessible::Graphic, "sunset.bmp");
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(Showing(area));
    QAccessibleInterface* name = find(QAccessible::EditableText, "Image file:");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->textInterface()->text(0, name->textInterface()->characterCount()), path);
}

TEST_F(ScreenReader, CloseEndsTheProgramWithCodeZero)
{
    QAccessibleInterface* close = find(QAccessible::Button, "Close");
    ASSERT_NE(close, nullptr);
    QTimer::singleShot(0, [close] { Press(close); });
    QTimer failed;  // ends the loop only if Close did not
    failed.setSingleShot(true);
    QObject::connect(&failed, &QTimer::timeout, [] { QApplication::exit(99); });
    failed.start(30000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
