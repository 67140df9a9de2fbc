/*
 * Exercises what the kit's controls answer through Qt's accessibility interfaces, asked inside the
 * process rather than over a bus. The tests build controls on a window, fetch their interfaces
 * through Of, and compare roles, names, states, relations, children and actions with the state of
 * the widgets themselves. Actions take effect through posted events, so a test either goes through
 * Press or turns the event loop before it looks at the result. What would be announced to a screen
 * reader is caught by Listener, which routes the announcements into one static record for as long
 * as it lives.
 */
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "kit/controls/accessible.h"
#include "kit/controls/combobox.h"
#include "kit/controls/edit.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/groupbox.h"
#include "kit/controls/label.h"
#include "kit/controls/listbox.h"
#include "kit/controls/memo.h"
#include "kit/controls/panel.h"
#include "kit/controls/picture.h"
#include "kit/controls/pictureview.h"
#include "kit/controls/sheetcontrol.h"
#include "kit/controls/stringgrid.h"
#include "kit/controls/tabstrip.h"
#include "accessible_press.h"

namespace {

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

QString Name(QAccessibleInterface* iface) { return iface ? iface->text(QAccessible::Name) : QString("<none>"); }

using testing_support::Press;

// The framework builds a new fixture for each test, so a test starts with an empty window and
// nothing carries over in the widgets.
class Accessible : public ::testing::Test {
protected:
    // Accessibility is installed before the test body creates its first control, and again for
    // each test, so the call has to bear being repeated in one process.
    Accessible()
    {
        kit::InstallAccessibility();
        window.resize(640, 480);
    }
    // Parent, directly or through another widget, of the controls the tests create with plain new;
    // its destructor frees them after the test body ends. It stays hidden until a test shows it,
    // which matters wherever visibility is checked.
    QWidget window;
};

// What would reach a screen reader, recorded while one is pretended to listen
// (the headless platform has none).
class Listener {
public:
    // The record is emptied before the callback goes in, so a listener starts from nothing. The
    // name is read at the moment of the event and stored, so an entry keeps the caption that went
    // out even if the control changes again later.
    Listener()
    {
        events().clear();
        kit::AnnounceToForTests([](QObject* object, QAccessible::Event type) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
            events().push_back({object, type, iface ? iface->text(QAccessible::Name) : QString()});
        });
    }
    // An empty callback ends the pretence that somebody listens. The record is cleared too,
    // because it outlives the listener and would go on holding pointers to widgets that are about
    // to be destroyed.
    ~Listener()
    {
        kit::AnnounceToForTests({});
        events().clear();
    }
    struct Seen {
        // Compared by address and not dereferenced after the event was recorded.
        QObject* object;
        QAccessible::Event type;
        QString name;
    };
    // The callback captures nothing and reaches the record through this function. The record is
    // shared by the whole process, so two listeners alive together would mix their entries and the
    // first one destroyed would cut off the other: let one end before the next begins.
    static std::vector<Seen>& events()
    {
        static std::vector<Seen> seen;
        return seen;
    }
    static int count(QObject* object, QAccessible::Event type)
    {
        int n = 0;
        // Adds one for an entry where both the object and the type match, since a bool counts as 0
        // or 1 in the sum.
        for (const Seen& e : events())
            n += e.object == object && e.type == type;
        return n;
    }
};

// Sets up controls of different kinds and runs one table of expected roles and names over them.
// The names come from different sources: a caption, an accessible name set by hand, or the text of
// a label attached to the control.
TEST_F(Accessible, EveryControlHasItsRoleAndName)
{
    auto* button = new kit::FlatButton(&window);
    button->setCaption("Delete History");
    auto* tile = new kit::FlatButton(&window);  // a picture only, named by what it does
    tile->setAccessibleName("Open Glyphon");
    tile->setToolTip("Glyphon 2008");
    auto* label = new kit::Label(&window, "Text to translate");
    auto* group = new kit::GroupBox(&window, "Colors");
    // The panel's parent is the group box, so the group must read as "Colors" and not pick up the
    // text of the panel inside it.
    auto* panel = new kit::Panel(group, "This is sample text");
    auto* decoration = new kit::Picture(&window);
    auto* logo = new kit::Picture(&window);
    logo->setAccessibleName("About Tessaro");
    // The connection alone turns this picture into a button: the decoration above is of the same
    // class, has nobody connected to its clicked signal, and is expected to read as a graphic
    // without actions.
    QObject::connect(logo, &kit::Picture::clicked, [] {});
    auto* view = new kit::PictureView(&window);
    view->setAccessibleName("photo.jpg");
    auto* strip = new kit::TabStrip(&window);
    auto* grid = new kit::StringGrid(&window);
    auto* list = new kit::ListBox(&window);
    auto* edit = new kit::Edit(&window);
    auto* memo = new kit::Memo(&window);
    // From here on the label's text is the memo's name; the memo has no accessible name of its
    // own.
    label->setLabelFor(memo);
    auto* editLabel = new kit::Label(&window, "k\u00f3d");
    editLabel->setLabelFor(edit);

    struct Case {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
    };
    const Case cases[] = {
        {button, QAccessible::Button, "Delete History"},
        {tile, QAccessible::Button, "Open Glyphon"},
        {label, QAccessible::StaticText, "Text to translate"},
        {group, QAccessible::Grouping, "Colors"},
        {panel, QAccessible::Pane, "This is sample text"},
        {decoration, QAccessible::Graphic, ""},
        {logo, QAccessible::Button, "About Tessaro"},
        {view, QAccessible::Graphic, "photo.jpg"},
        {strip, QAccessible::PageTabList, ""},
        {grid, QAccessible::Table, ""},
        {list, QAccessible::List, ""},
        {edit, QAccessible::EditableText, "k\u00f3d"},
        {memo, QAccessible::EditableText, "Text to translate"},
    };
    for (const Case& c : cases) {
        // Names the class in a failure message. FlatButton and Picture occur twice in the table,
        // so the expected name is needed to tell those rows apart.
        SCOPED_TRACE(c.widget->metaObject()->className());
        QAccessibleInterface* iface = Of(c.widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    }
    EXPECT_EQ(Of(tile)->text(QAccessible::Description), "Glyphon 2008");
    // Both ways of offering nothing are accepted: no action interface, or one whose list of
    // actions is empty. The null test has to come first.
    EXPECT_TRUE(Of(decoration)->actionInterface() == nullptr ||
                Of(decoration)->actionInterface()->actionNames().isEmpty())
        << "a picture nobody listens to does nothing when pressed";

    // A label says which control it names, and the name follows its caption.
    const auto labelled = Of(editLabel)->relations(QAccessible::Labelled);
    // Stops the test here if the relation is missing, as the next line reads the first element.
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled[0].first, Of(edit));
    editLabel->setText("z");
    EXPECT_EQ(Name(Of(edit)), "z");
}

// Counts the three button signals to show that one accessible press amounts to one whole click,
// and compares the focus before and after it.
TEST_F(Accessible, PressingAButtonIsAClickAndTakesNoFocus)
{
    auto* edit = new kit::Edit(&window);
    auto* button = new kit::FlatButton(&window);
    button->setCaption("Close");
    window.show();
    edit->setFocus();
    // May be null where the platform activates no window. The later comparison still holds then,
    // as it asks for the same answer and not for the edit box.
    QWidget* const focus = QApplication::focusWidget();
    QSignalSpy pressed(button, &QAbstractButton::pressed);
    QSignalSpy released(button, &QAbstractButton::released);
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    // The signals are counted right after this call, so Press must not return before the posted
    // click has been delivered.
    Press(Of(button));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
    // The button must be let go again: a press without its release would leave it drawn as pushed
    // in.
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(QApplication::focusWidget(), focus) << "the focus stays where it was";
    EXPECT_FALSE(button->hasFocus());
    // No key is offered for the press, in keeping with a button that cannot take the focus.
    EXPECT_TRUE(Of(button)->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()).isEmpty());
    EXPECT_FALSE(Of(button)->state().focusable);

    button->setEnabled(false);
    Press(Of(button));
    // The spy still holds the click from before, so a total of 1 means that the second press added
    // none.
    EXPECT_EQ(clicked.count(), 1) << "a disabled button cannot be clicked";

    auto* logo = new kit::Picture(&window);
    int clicks = 0;
    QObject::connect(logo, &kit::Picture::clicked, [&] { ++clicks; });
    Press(Of(logo));
    EXPECT_EQ(clicks, 1);
}

// A press is answered before it acts: a click that opens a modal box would
// otherwise hold the screen reader's answer until the box is closed.
TEST_F(Accessible, APressIsAnsweredBeforeTheClick)
{
    auto* button = new kit::FlatButton(&window);
    button->setCaption("Vygenerovat");
    auto* logo = new kit::Picture(&window);
    int logoClicks = 0;
    QObject::connect(logo, &kit::Picture::clicked, [&] { ++logoClicks; });
    window.show();
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    // Calls doAction directly instead of Press, because the point is the moment between the
    // request and its effect. Both counters must still be 0 when the two calls have returned.
    Of(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Of(logo)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(logoClicks, 0);
    // Delivers what both controls have posted, in one go and without waiting; after it each has
    // been clicked once.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(logoClicks, 1);
}

// A row of tabs and a sheet control: a page tab list, its tabs named by their
// captions, the current one selected, pressing one what a press on it does.
TEST_F(Accessible, TabsAreAPageTabList)
{
    auto* strip = new kit::TabStrip(&window);
    strip->setGeometry(0, 0, 616, 19);
    strip->setTabs({"Start", "Glyphon", "DotlinProccessing", "Pixmora", "Utils", "Bitrune"});
    strip->setTabIndex(0);
    auto* sheets = new kit::SheetControl(&window);
    sheets->setGeometry(0, 40, 590, 303);
    // The returned widgets are the pages themselves, kept to tell a sheet from its tab when the
    // children are compared below.
    QWidget* colours = sheets->addSheet("Color Integer");
    QWidget* spinzo = sheets->addSheet("Spinzo");
    sheets->setCurrentIndex(0);
    window.show();

    QAccessibleInterface* list = Of(strip);
    ASSERT_EQ(list->childCount(), 6);
    // Stores the index current at the time of the signal, so the list shows both how often clicked
    // came and whether the tab had already changed by then.
    std::vector<int> notified;
    QObject::connect(strip, &kit::TabStrip::clicked, [&] { notified.push_back(strip->tabIndex()); });
    for (int i = 0; i < 6; ++i) {
        QAccessibleInterface* tab = list->child(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), strip->tabs()[i]);
        EXPECT_EQ(tab->state().selected, i == 0);
        EXPECT_FALSE(tab->state().invisible);
        EXPECT_EQ(tab->parent(), list);
        EXPECT_EQ(list->indexOfChild(tab), i);
        // An accessible rectangle is in screen coordinates while tabRect is relative to the strip,
        // so the corner is mapped to the screen and the size taken over as it is.
        EXPECT_EQ(tab->rect(), QRect(strip->mapToGlobal(strip->tabRect(i).topLeft()), strip->tabRect(i).size()));
    }
    // The reverse way: the screen point at the middle of tab 3 must lead back to the very
    // interface that child(3) gives.
    EXPECT_EQ(list->childAt(strip->mapToGlobal(strip->tabRect(3).center()).x(),
                            strip->mapToGlobal(strip->tabRect(3).center()).y()),
              list->child(3));
    Press(list->child(3));
    Press(list->child(3));  // the tab already selected: no change, as with the mouse
    // Two presses, one entry: the first moves the strip from tab 0 to tab 3 and notifies, the
    // second finds tab 3 current and stays silent.
    EXPECT_EQ(notified, std::vector<int>{3});
    EXPECT_TRUE(list->child(3)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);

    QAccessibleInterface* sheetList = Of(sheets);
    // Tabs come first and pages after them, so with two sheets the indexes are 0 and 1 for the
    // tabs, 2 for the first page and 3 for the second. Adding a sheet would shift the indexes of
    // the pages.
    ASSERT_EQ(sheetList->childCount(), 4) << "two tabs, then the two sheets";
    EXPECT_EQ(Name(sheetList->child(0)), "Color Integer");
    EXPECT_EQ(Name(sheetList->child(1)), "Spinzo");
    EXPECT_EQ(sheetList->child(3)->object(), spinzo);
    EXPECT_EQ(sheetList->indexOfChild(Of(colours)), 2);
    Press(sheetList->child(1));
    EXPECT_EQ(sheets->currentIndex(), 1);
    EXPECT_TRUE(spinzo->isVisible());
    // The page left behind still has its interface and its place among the children; it only reads
    // as invisible.
    EXPECT_TRUE(Of(colours)->state().invisible);

    window.hide();
    EXPECT_TRUE(list->child(3)->state().invisible) << "a hidden strip's tabs are not showing";
}

// Covers an edit box, a memo and a read-only memo, which must give their text alike but differ in
// the states that tell a reader whether typing is possible.
TEST_F(Accessible, TextBoxesGiveTheirTextCaretAndSelection)
{
    auto* edit = new kit::Edit(&window);
    edit->setText("$00000000");
    // Takes a start and a length, while the text interface reports a start and an end. Four
    // characters from position 1 are 1 to 4, so the reported pair is 1 and 5, with the caret at 5.
    edit->setSelection(1, 4);
    auto* memo = new kit::Memo(&window);
    memo->setPlainText("first\nsecond");
    auto* output = new kit::Memo(&window);
    output->setReadOnly(true);
    // Selecting with the mouse and the keyboard stays possible, so the box still has a caret and a
    // selection for a reader to follow though it takes no typing.
    output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    output->setPlainText(".-. ..-");
    window.show();

    QAccessibleTextInterface* text = Of(edit)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "$00000000");
    // Values no selection can have, so a call that leaves them untouched fails the comparison.
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 5));
    EXPECT_EQ(text->cursorPosition(), 5);
    EXPECT_TRUE(Of(edit)->state().editable);

    QAccessibleTextInterface* memoText = Of(memo)->textInterface();
    ASSERT_NE(memoText, nullptr);
    EXPECT_EQ(memoText->text(0, memoText->characterCount()), "first\nsecond");
    EXPECT_TRUE(Of(memo)->state().editable);
    EXPECT_TRUE(Of(memo)->state().multiLine);
    EXPECT_FALSE(Of(output)->state().editable) << "the user cannot type into the translation";
    EXPECT_TRUE(Of(output)->state().readOnly);
    EXPECT_EQ(Of(output)->textInterface()->text(0, 7), ".-. ..-");
}

// Walks one grid through its life: a small table with a header row, a move of the current cell, a
// billion rows, and a shrink that leaves a held cell outside. The interface and table pointers are
// fetched once and must stay good through all these changes.
TEST_F(Accessible, AGridIsATableWhoseCellsAreMadeOnlyWhenAskedFor)
{
    auto* grid = new kit::StringGrid(&window);
    grid->setGeometry(0, 0, 217, 292);
    grid->setColCount(2);
    grid->setRowCount(257);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    // Mind the order of the arguments: the grid takes column then row, the accessible table row
    // then column. The cell written as (1, 65) is read below as cellAt(65, 1).
    grid->setCellText(0, 0, "k\u00f3d");
    grid->setCellText(1, 0, "znak");
    grid->setCellText(0, 65, "65");
    grid->setCellText(1, 65, "A");
    window.show();
    grid->setCurrentCell(1, 65);

    QAccessibleInterface* iface = Of(grid);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 257);
    EXPECT_EQ(table->columnCount(), 2);
    // The description comes from the text in the fixed row at the top, here "znak" in column 1.
    EXPECT_EQ(table->columnDescription(1), "znak");

    QAccessibleInterface* cell = table->cellAt(65, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), "A");
    EXPECT_TRUE(cell->state().selected) << "the current cell";
    // The current cell is in view, so among the children.
    ASSERT_GE(iface->indexOfChild(cell), 0);
    // The index is not the row or a running cell number, as the children cover the cells in view,
    // so it is asked for and fed back rather than computed.
    EXPECT_EQ(iface->child(iface->indexOfChild(cell)), cell);
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->rowIndex(), 65);
    EXPECT_EQ(place->columnIndex(), 1);
    ASSERT_EQ(place->columnHeaderCells().size(), 1);
    EXPECT_EQ(place->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(Name(place->columnHeaderCells()[0]), "znak");
    EXPECT_FALSE(cell->state().invisible) << "scrolled into view";
    EXPECT_TRUE(table->cellAt(250, 0)->state().invisible) << "out of view";
    EXPECT_EQ(table->selectedCellCount(), 1);
    ASSERT_EQ(table->selectedCells().size(), 1);
    EXPECT_EQ(table->selectedCells()[0], cell);
    // One step past each edge: rows run from 0 to 256 and columns from 0 to 1. Either null or an
    // invalid cell will do as the answer.
    for (auto [row, column] : {std::pair{257, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        QAccessibleInterface* outside = table->cellAt(row, column);
        EXPECT_TRUE(outside == nullptr || !outside->isValid()) << row << "," << column << " is outside";
    }

    // Moving the current cell tells a screen reader which cell has the focus.
    grid->setFocus();
    {
        // Lives in a block of its own, so that the recording ends before the large table below.
        Listener listener;
        QTest::keyClick(grid, Qt::Key_Down);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Listener::count(grid, QAccessible::Focus) > 0; }, 5000));
    }
    if (grid->hasFocus()) {  // the headless platform may give no window the focus
        ASSERT_NE(iface->focusChild(), nullptr);
        EXPECT_EQ(iface->focusChild()->tableCellInterface()->rowIndex(), 66);
        EXPECT_TRUE(iface->focusChild()->state().focused);
    }

    // A billion rows: counts that fit an int, cells from anywhere, and no more
    // than a small cache of them alive however many are asked for.
    grid->setRowCount(1 << 30);
    // That makes 32,212,254,720 cells, more than a 32-bit int can count, so rows and columns must
    // be kept apart and no cell identified by a single int.
    grid->setColCount(30);
    grid->setCellText(29, (1 << 30) - 1, "1");
    EXPECT_EQ(table->rowCount(), 1 << 30);
    EXPECT_EQ(table->columnCount(), 30);
    EXPECT_EQ(Name(table->cellAt((1 << 30) - 1, 29)), "1");
    // Ids are kept instead of pointers, because most of these cells are expected to be freed
    // before the loop ends; looking up the id of a freed cell gives null.
    std::vector<QAccessible::Id> ids;
    // The largest row asked for is 19999 * 50000 = 999,950,000, which is below 1 << 30 and fits an
    // int, so each request is for an existing cell.
    for (int row = 0; row < 20000; ++row)
        ids.push_back(QAccessible::uniqueId(table->cellAt(row * 50000, row % 30)));
    int alive = 0;
    for (QAccessible::Id id : ids)
        alive += QAccessible::accessibleInterface(id) != nullptr;
    EXPECT_LE(alive, 4096);
    // Guards the check above it, which would also pass if cells were freed as soon as they were
    // handed out.
    EXPECT_GT(alive, 0);
    // One asked for again after it was let go is made again, and reads the same.
    QAccessibleInterface* again = table->cellAt(0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tableCellInterface()->rowIndex(), 0);

    // Shrinking the table makes the cells beyond it invalid.
    QAccessibleInterface* far = table->cellAt(1000, 3);
    // Row 1000 is now outside the ten rows left. The pointer was taken before the change and must
    // still be there to answer that it is no longer valid.
    grid->setRowCount(10);
    EXPECT_FALSE(far->isValid());
}

// A combo box is named by its label, not by its text: the text is its value,
// and a screen reader says each once. The rest is read as Qt reads a combo box.
TEST_F(Accessible, AComboBoxIsNamedByItsLabelAndHoldsItsTextAsValue)
{
    auto* speed = new kit::ComboBox(&window);
    speed->setGeometry(100, 0, 235, 21);
    speed->addItems({"Pomal\u00e1", "Norm\u00e1ln\u00ed", "Rychl\u00e1"});
    speed->setText("Norm\u00e1ln\u00ed");
    auto* caption = new kit::Label(&window, "Rychlost");
    caption->setLabelFor(speed);
    auto* search = new kit::ComboBox(&window);
    search->setGeometry(100, 40, 217, 21);
    search->appendItems({"A", "B"});
    search->setText("Char Search - enter char to search");
    search->setAccessibleName("Char Search");
    // Has neither label nor accessible name, so its name must be empty: falling back to the text
    // would have the reader say the same words twice.
    auto* nameless = new kit::ComboBox(&window);
    nameless->setGeometry(100, 80, 217, 21);
    nameless->addItems({"Pomal\u00e1", "Norm\u00e1ln\u00ed"});
    nameless->setText("Norm\u00e1ln\u00ed");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case {
        kit::ComboBox* box;
        QString name;
        kit::Label* label;
    };
    const Case cases[] = {
        {speed, "Rychlost", caption},
        {search, "Char Search", nullptr},
        {nameless, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface* iface = Of(c.box);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::ComboBox);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(Name(iface).toStdString(), c.name.toStdString());
        EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), c.box->text().toStdString());
        // The search box lists just "A" and "B", so for it this is a text outside the list, which
        // must be reported as the value all the same.
        c.box->setText("Rychl\u00e1");
        EXPECT_EQ(Name(iface).toStdString(), c.name.toStdString()) << "the name stays when the text changes";
        EXPECT_EQ(iface->text(QAccessible::Value), "Rychl\u00e1");
        // It reads as the text it shows, as a whole when reviewed.
        QAccessibleTextInterface* shown = iface->textInterface();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(0, shown->characterCount()), "Rychl\u00e1");
        EXPECT_EQ(iface->editableTextInterface(), nullptr) << "typed into through its text part only";

        const QAccessible::State state = iface->state();
        EXPECT_TRUE(state.editable);
        EXPECT_TRUE(state.expandable);
        EXPECT_FALSE(state.expanded);
        EXPECT_TRUE(state.focusable);

        // Its list, then its text part.
        ASSERT_EQ(iface->childCount(), 2);
        EXPECT_EQ(iface->child(0)->role(), QAccessible::List);
        EXPECT_EQ(iface->child(1), Of(c.box->lineEdit()));
        EXPECT_EQ(iface->indexOfChild(iface->child(0)), 0);
        EXPECT_EQ(iface->indexOfChild(Of(c.box->lineEdit())), 1);
        EXPECT_EQ(Of(c.box->lineEdit())->parent(), iface);
        const QPoint onText = c.box->lineEdit()->mapToGlobal(c.box->lineEdit()->rect().center());
        EXPECT_EQ(iface->childAt(onText.x(), onText.y()), Of(c.box->lineEdit()));
        // Three pixels in from the right edge at half height, so at (232, 10) in a box of 235 by
        // 21, to the right of the text part.
        const QPoint onButton = c.box->mapToGlobal(QPoint(c.box->width() - 3, c.box->height() / 2));
        EXPECT_EQ(iface->childAt(onButton.x(), onButton.y()), nullptr) << "the button is the box itself";

        // Labelled by its caption, both ways.
        QList<QAccessibleInterface*> labels;
        for (const auto& [other, relation] : iface->relations(QAccessible::Label))
            labels << other;
        // Boxes without a label must give an empty list, not one holding a null.
        EXPECT_EQ(labels, c.label ? QList<QAccessibleInterface*>{Of(c.label)} : QList<QAccessibleInterface*>{});
        if (c.label) {
            const auto labelled = Of(c.label)->relations(QAccessible::Labelled);
            ASSERT_EQ(labelled.size(), 1);
            EXPECT_EQ(labelled[0].first, iface);
        }

        // Pressed or asked for its menu, it opens its list, and closes it again.
        QAccessibleActionInterface* actions = iface->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->actionNames(), QStringList({QAccessibleActionInterface::showMenuAction(),
                                                       QAccessibleActionInterface::pressAction()}));
        // Both actions work as a switch: the same call opens a closed list and closes an open one,
        // so each pass leaves the box closed for the next.
        for (const QString& action : actions->actionNames()) {
            SCOPED_TRACE(action.toStdString());
            actions->doAction(action);
            // The list opens and closes some time after the action returns, so its visibility is
            // waited for before the state is read.
            ASSERT_TRUE(QTest::qWaitFor([&] { return c.box->view()->isVisible(); }, 5000));
            EXPECT_TRUE(iface->state().expanded);
            actions->doAction(action);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !c.box->view()->isVisible(); }, 5000));
            EXPECT_FALSE(iface->state().expanded);
        }
    }
    window.activateWindow();
    // A widget gets the keyboard focus only in the active window, so the activation is waited for
    // before the focus is set and checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    speed->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return speed->hasFocus(); }, 5000));
    EXPECT_TRUE(Of(speed)->state().focused);
}

// Lines of a list show only while the list is on screen and the line in view;
// those of a combo box only while its list is dropped down.
TEST_F(Accessible, ListLinesShowOnlyOnScreen)
{
    // A page between the window and both lists lets the test hide them together while the window
    // itself stays on screen.
    auto* page = new QWidget(&window);
    page->setGeometry(0, 0, 400, 300);
    auto* list = new kit::ListBox(page);
    list->setGeometry(0, 0, 217, 60);
    for (int i = 0; i < 10; ++i)
        list->addLine(QString("line %1").arg(i));
    auto* combo = new kit::ComboBox(page);
    combo->setGeometry(0, 100, 235, 21);
    combo->addItems({"Pomal\u00e1", "Norm\u00e1ln\u00ed", "Rychl\u00e1", "Velmi rychl\u00e1", "\u0160\u00edlen\u00e1"});
    window.show();
    page->hide();

    // Gathers the lines first and lets the caller read them afterwards, so they must all stay
    // alive together.
    auto items = [](QAccessibleInterface* listIface) {
        std::vector<QAccessibleInterface*> all;
        for (int i = 0; i < listIface->childCount(); ++i)
            all.push_back(listIface->child(i));
        return all;
    };
    QAccessibleInterface* listIface = Of(list);
    ASSERT_EQ(listIface->childCount(), 10);
    EXPECT_EQ(Name(listIface->child(4)), "line 4");
    EXPECT_EQ(listIface->child(4)->role(), QAccessible::ListItem);
    for (QAccessibleInterface* item : items(listIface))
        EXPECT_TRUE(item->state().invisible) << "on a hidden page";

    QAccessibleInterface* comboIface = Of(combo);
    ASSERT_EQ(comboIface->role(), QAccessible::ComboBox);
    QAccessibleInterface* popup = nullptr;
    for (int i = 0; i < comboIface->childCount(); ++i)
        if (comboIface->child(i)->role() == QAccessible::List)
            popup = comboIface->child(i);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->childCount(), 5);
    EXPECT_EQ(Name(popup->child(1)), "Norm\u00e1ln\u00ed");
    for (QAccessibleInterface* item : items(popup))
        EXPECT_TRUE(item->state().invisible) << "closed list on a hidden page";

    page->show();
    // Showing the page is enough for the list box's lines in view, while the combo box's lines
    // need their popup open as well.
    EXPECT_FALSE(listIface->child(0)->state().invisible);
    EXPECT_TRUE(listIface->child(9)->state().invisible) << "scrolled out of the 60-pixel box";
    for (QAccessibleInterface* item : items(popup))
        EXPECT_TRUE(item->state().invisible) << "the list is closed";

    list->setCurrentRow(2);
    EXPECT_TRUE(listIface->child(2)->state().selected);
    EXPECT_EQ(listIface->indexOfChild(listIface->child(2)), 2);

    combo->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 5000));
    EXPECT_FALSE(popup->child(0)->state().invisible) << "dropped down";
    combo->hidePopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->view()->isVisible(); }, 5000));
    EXPECT_TRUE(popup->child(0)->state().invisible);
}

// A screen reader reviewing a list asks for every line first and reads them
// after: in a list of more lines than a table keeps cells, the first lines
// must still be there when read.
TEST_F(Accessible, ALongListKeepsEveryLineItGaveOut)
{
    auto* list = new kit::ListBox(&window);
    // The box shows only a few of the 1000 lines; the count must still cover the ones out of view.
    list->setGeometry(0, 0, 217, 60);
    for (int i = 0; i < 1000; ++i)
        list->addLine(QString("line %1").arg(i));
    window.show();
    QAccessibleInterface* iface = Of(list);
    ASSERT_EQ(iface->childCount(), 1000);
    std::vector<QAccessible::Id> ids;
    for (int i = 0; i < iface->childCount(); ++i)
        ids.push_back(QAccessible::uniqueId(iface->child(i)));
    // The lowest rows were asked for first, so they are the ones a cache of limited size would
    // have dropped by now.
    for (int i : {0, 1, 487, 999}) {
        QAccessibleInterface* line = QAccessible::accessibleInterface(ids[i]);
        ASSERT_NE(line, nullptr) << "line " << i << " is gone";
        EXPECT_EQ(Name(line), QString("line %1").arg(i));
    }
}

// Goes through three cases: a change made before anybody listens, a burst of changes that must end
// in one announcement, and a caption set to the text it already has.
TEST_F(Accessible, CaptionChangesAreAnnouncedAtAHumanRate)
{
    auto* reel = new kit::Label(&window, "x");
    auto* score = new kit::Label(&window, "0");
    window.show();

    // With nobody listening nothing is gathered or sent.
    reel->setText("1");
    {
        Listener listener;
        // Sends whatever is waiting without the delay. A count of 0 after it shows that the change
        // made before the listener came was not stored up.
        kit::AnnouncePendingNow();
        EXPECT_EQ(Listener::count(reel, QAccessible::NameChanged), 0);
    }

    Listener listener;
    // The last pass has i = 999, so the caption ends as 999 % 10 = 9, the text looked for in the
    // record below.
    for (int i = 0; i < 1000; ++i)
        reel->setText(QString::number(i % 10));
    score->setText("2500");
    EXPECT_EQ(Listener::count(reel, QAccessible::NameChanged), 0) << "nothing goes out inside the burst";
    // Only the first label is waited for; the second is then expected to have gone out in the same
    // round.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Listener::count(reel, QAccessible::NameChanged) > 0; }, 5000));
    EXPECT_EQ(Listener::count(reel, QAccessible::NameChanged), 1);
    EXPECT_EQ(Listener::count(score, QAccessible::NameChanged), 1);
    bool sawFinal = false;
    for (const auto& e : Listener::events())
        sawFinal |= e.object == reel && e.name == "9";
    EXPECT_TRUE(sawFinal) << "the final caption goes out";

    // A caption set again to what it shows is no change.
    Listener::events().clear();
    // The record was emptied just before and pending changes are pushed out just after, so even
    // one needless announcement would be counted.
    reel->setText("9");
    kit::AnnouncePendingNow();
    EXPECT_EQ(Listener::count(reel, QAccessible::NameChanged), 0);
}

// The program's message boxes are Qt's own: a dialog whose text and buttons read.
TEST_F(Accessible, MessageBoxesReadTheirTextAndButtons)
{
    QMessageBox box(QMessageBox::Question, "Orvex Tessaro", "Chcete pokra\u010dovat?",
                    QMessageBox::Yes | QMessageBox::No);
    // Shown with show and not exec, which would hold the test in the dialog's own loop until
    // somebody closed it.
    box.show();
    QAccessibleInterface* iface = Of(&box);
    ASSERT_NE(iface, nullptr);
    // Either role is accepted for the box; what matters is that its contents can be found beneath
    // it.
    EXPECT_TRUE(iface->role() == QAccessible::Dialog || iface->role() == QAccessible::AlertMessage) << iface->role();
    bool text = false;
    QStringList buttons;
    // A std::function, because the lambda calls itself by this name to go down the tree, however
    // deep the text and buttons lie.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            // The message may be held as a name or as a value, and one element carrying it is
            // enough.
            text |= child->text(QAccessible::Name).contains("pokra\u010dovat") ||
                    child->text(QAccessible::Value).contains("pokra\u010dovat");
            // Captions may hold an & marking the shortcut letter; it is taken out so that "&Yes"
            // compares as "Yes".
            if (child->role() == QAccessible::Button)
                buttons << child->text(QAccessible::Name).remove('&');
            walk(child);
        }
    };
    walk(iface);
    EXPECT_TRUE(text);
    EXPECT_TRUE(buttons.contains("Yes") && buttons.contains("No")) << buttons.join(",").toStdString();
}

// Typing goes out with its text at once; a box filled with megabytes of Morse
// tells only that what it shows changed, once, and the text stays readable.
TEST_F(Accessible, TextChangesGoOutWithTheirTextOnlyWhenSmall)
{
    auto* memo = new kit::Memo(&window);
    window.show();
    Listener listener;
    memo->insertPlainText("SOS");
    // Checked without turning the event loop, so a small insertion must be announced during the
    // call itself.
    EXPECT_EQ(Listener::count(memo, QAccessible::TextInserted), 1);

    Listener::events().clear();
    const QString line(1000, QChar('.'));
    {
        // The block ends the life of the Append object before the test starts to wait for the
        // announcement.
        kit::Memo::Append output(*memo);
        for (int i = 0; i < 200; ++i)
            output.add(line + '\n');
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Listener::count(memo, QAccessible::VisibleDataChanged) > 0; }, 5000));
    EXPECT_EQ(Listener::count(memo, QAccessible::TextInserted), 0);
    // One event stands for the 200 pieces added, and it carries no text.
    EXPECT_EQ(Listener::count(memo, QAccessible::VisibleDataChanged), 1);
    QAccessibleTextInterface* text = Of(memo)->textInterface();
    // The three letters typed first plus 200 lines of 1000 dots and a line break: 3 + 200,200 =
    // 200,203 characters, readable though no insertion was announced.
    EXPECT_EQ(text->characterCount(), 3 + 200 * 1001);

    Listener::events().clear();
    memo->clear();
    kit::AnnouncePendingNow();
    // Removing 200,203 characters follows the same rule as adding them: no event with the removed
    // text, one that the contents changed.
    EXPECT_EQ(Listener::count(memo, QAccessible::TextRemoved), 0);
    EXPECT_EQ(Listener::count(memo, QAccessible::VisibleDataChanged), 1);
}

}  // namespace
