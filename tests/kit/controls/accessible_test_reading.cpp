// What a screen reader hears of the kit's controls as they change: edit boxes
// entered by Tab, widgets coming into view and going out of it, a tab chosen;
// and how it reads a message box, built while it listens.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "kit/controls/accessible.h"
#include "kit/controls/combobox.h"
#include "kit/controls/edit.h"
#include "kit/controls/label.h"
#include "kit/controls/panel.h"
#include "kit/controls/sheetcontrol.h"
#include "kit/controls/tabstrip.h"
#include "accessible_press.h"

namespace {

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

using testing_support::Press;

struct Heard {
    QObject* object;
    QAccessibleInterface* iface;
    QAccessible::Event type;
    QString name;   // the object's name and value when the event went out,
    QString value;  // for a focus event
};

// Every accessibility event, Qt's own and the kit's, in the order it would
// reach a screen reader, taken from Qt before its bridge sees it. The bridge
// is on once the accessibility bus has answered.
class Bridge {
public:
    Bridge()
    {
        heard().clear();
        EXPECT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000)) << "no accessibility bus";
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            QAccessibleInterface* iface = event->accessibleInterface();
            Heard e{event->object(), iface, event->type(), {}, {}};
            if (iface && event->type() == QAccessible::Focus) {
                e.name = iface->text(QAccessible::Name);
                e.value = iface->text(QAccessible::Value);
            }
            heard().push_back(e);
        });
    }
    ~Bridge()
    {
        kit::AnnouncePendingNow();
        QAccessible::installUpdateHandler(nullptr);
        heard().clear();
    }
    static std::vector<Heard>& heard()
    {
        static std::vector<Heard> events;
        return events;
    }
    // The events about `object` of the given kinds, in order.
    static std::vector<QAccessible::Event> about(QObject* object, std::initializer_list<QAccessible::Event> kinds)
    {
        std::vector<QAccessible::Event> found;
        for (const Heard& e : heard())
            if (e.object == object && std::find(kinds.begin(), kinds.end(), e.type) != kinds.end())
                found.push_back(e.type);
        return found;
    }
};

class Reading : public ::testing::Test {
protected:
    Reading()
    {
        kit::InstallAccessibility();
        window.resize(640, 480);
    }
    QWidget window;
};

// The runs of text attributes, gathered as a screen reader gathers them: from
// each run's end to the next, up to the end of the text. Where a reader ends a
// line is where the last run ends.
int EndOfLastRun(QAccessibleTextInterface* text)
{
    int offset = 0, end = 0;
    while (offset < text->characterCount()) {
        int runStart = -1, runEnd = -1;
        text->attributes(offset, &runStart, &runEnd);
        end = std::max(runEnd, offset);
        offset = std::max(runEnd, offset + 1);
    }
    return end;
}

// The values the program's boxes hold, and a box with words in it.
const QString kValues[] = {"-16777201", "255", "$00000000", "4", "8", "", "Ahoj svete"};

TEST_F(Reading, AnEditBoxReadsItsWholeValue)
{
    auto* edit = new kit::Edit(&window);
    window.show();
    QAccessibleTextInterface* text = Of(edit)->textInterface();
    ASSERT_NE(text, nullptr);
    for (const QString& value : kValues) {
        SCOPED_TRACE(value.toStdString());
        edit->setText(value);
        EXPECT_EQ(EndOfLastRun(text), value.size()) << "the line read ends where the text does";
        for (int offset = 0; offset <= value.size(); ++offset) {
            int start = -1, end = -1;
            EXPECT_EQ(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), value) << offset;
            EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, int(value.size())));
        }
        edit->selectAll();
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(text->text(start, end), value);
    }
}

// Qt's own reading of a line edit never answers the word at an offset: the
// program froze. The same goes for the text part of a combo box.
TEST_F(Reading, AnEditBoxAnswersItsWordsAndCharacters)
{
    auto* box = new kit::Edit(&window);
    auto* combo = new kit::ComboBox(&window);
    window.show();
    for (QLineEdit* edit : {static_cast<QLineEdit*>(box), combo->lineEdit()}) {
        SCOPED_TRACE(edit->metaObject()->className());
        QAccessibleTextInterface* text = Of(edit)->textInterface();
        ASSERT_NE(text, nullptr);
        struct Case {
            QAccessible::TextBoundaryType kind;
            QString value;
            QStringList pieces;
        };
        const Case cases[] = {
            {QAccessible::WordBoundary, "Ahoj svete", {"Ahoj ", "svete"}},
            {QAccessible::WordBoundary, "-16777201", {"-", "16777201"}},
            {QAccessible::WordBoundary, "4", {"4"}},
            {QAccessible::CharBoundary, "255", {"2", "5", "5"}},
            {QAccessible::SentenceBoundary, "$00000000", {"$00000000"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.value.toStdString());
            edit->setText(c.value);
            QStringList pieces;
            int start = 0, end = 0;
            for (int offset = 0; offset < c.value.size(); offset = end) {
                pieces << text->textAtOffset(offset, c.kind, &start, &end);
                ASSERT_GT(end, offset);
            }
            EXPECT_EQ(pieces, c.pieces);
            // The last piece holds the end of the text; nothing comes after it.
            EXPECT_EQ(text->textAtOffset(int(c.value.size()), c.kind, &start, &end), c.pieces.last());
            EXPECT_EQ(text->textAfterOffset(int(c.value.size()), c.kind, &start, &end), QString());
            EXPECT_EQ(text->textBeforeOffset(int(c.value.size()), c.kind, &start, &end),
                      c.pieces.size() > 1 ? c.pieces[c.pieces.size() - 2] : QString());
        }
        edit->clear();
        int start = -1, end = -1;
        EXPECT_EQ(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end), QString());
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 0));
        EXPECT_EQ(EndOfLastRun(text), 0);
        edit->setText("255");
        EXPECT_EQ(EndOfLastRun(text), 3);
    }
}

// Tab into a box selects its text before Qt says the box has the focus; a
// screen reader that hears of the selection first never says the box's label.
// A combo box hands the focus on to its text part, which selects its text.
TEST_F(Reading, TabIntoABoxTellsTheFocusBeforeTheCaret)
{
    auto* first = new kit::Edit(&window);
    first->setGeometry(0, 0, 100, 20);
    auto* second = new kit::Edit(&window);
    second->setGeometry(0, 30, 100, 20);
    auto* combo = new kit::ComboBox(&window);
    combo->setGeometry(100, 60, 200, 21);
    combo->appendItems({QString::fromUtf8("Pomalá"), QString::fromUtf8("Normální")});
    auto* caption = new kit::Label(&window, "Rychlost");
    caption->setLabelFor(combo);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        const char* what;
        QWidget* from;     // Tab is pressed here
        QWidget* box;      // the box Tab brings the focus to
        QLineEdit* text;   // the box's text
        QString value;
        QString name;      // what the focus event names the box, by its label
    };
    const Case cases[] = {
        {"an edit box", first, second, second, "255", ""},
        {"an empty edit box", first, second, second, "", ""},
        {"a combo box", second, combo, combo->lineEdit(), QString::fromUtf8("Normální"), "Rychlost"},
        {"an empty combo box", second, combo, combo->lineEdit(), "", "Rychlost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.text->setText(c.value);
        c.from->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(c.from->hasFocus());
        Bridge bridge;
        QTest::keyClick(c.from, Qt::Key_Tab);
        ASSERT_TRUE(c.box->hasFocus());
        // The box's focus, and its text's caret and selection, in order.
        std::vector<QAccessible::Event> told;
        for (const Heard& e : Bridge::heard())
            if ((e.object == c.box && e.type == QAccessible::Focus) ||
                (e.object == c.text && (e.type == QAccessible::TextCaretMoved ||
                                        e.type == QAccessible::TextSelectionChanged)))
                told.push_back(e.type);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front(), QAccessible::Focus) << "heard " << told.size() << " events, first " << told.front();
        for (const Heard& e : Bridge::heard())
            if (e.object == c.box && e.type == QAccessible::Focus) {
                EXPECT_EQ(e.name.toStdString(), c.name.toStdString()) << "named by its label, not by its text";
                EXPECT_EQ(e.value.toStdString(), c.value.toStdString());
            }
        EXPECT_EQ(std::count(told.begin(), told.end(), QAccessible::Focus), 1);
        if (!c.value.isEmpty()) {
            EXPECT_NE(std::find(told.begin(), told.end(), QAccessible::TextSelectionChanged), told.end())
                << "the selection is still told, after the focus";
        }
        EXPECT_EQ(c.text->selectedText(), c.value) << "the box selects as it always did";
    }
}

// Qt tells a widget shown or hidden as showing or not; the kit adds its
// visible state, for the widget and each one it holds.
TEST_F(Reading, WhatComesIntoViewSaysItIsVisible)
{
    struct Listener {
        Listener()
        {
            seen().clear();
            kit::AnnounceToForTests([](QObject* object, QAccessible::Event type) {
                if (type == QAccessible::ObjectShow || type == QAccessible::ObjectHide)
                    seen().push_back({object, type});
            });
        }
        ~Listener() { kit::AnnounceToForTests({}); }
        static std::vector<std::pair<QObject*, QAccessible::Event>>& seen()
        {
            static std::vector<std::pair<QObject*, QAccessible::Event>> s;
            return s;
        }
        static int count(QObject* o, QAccessible::Event t)
        {
            return int(std::count(seen().begin(), seen().end(), std::make_pair(o, t)));
        }
    } listener;

    auto* page = new QWidget(&window);
    auto* caption = new kit::Label(page, "Body:");
    auto* box = new kit::Edit(page);
    auto* hidden = new kit::Panel(page, "kept hidden");
    hidden->hide();
    auto* sheets = new kit::SheetControl(&window);
    QWidget* colours = sheets->addSheet("Color Integer");
    QWidget* spinzo = sheets->addSheet("Spinzo");
    auto* score = new kit::Label(spinzo, "0");
    window.show();

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<QObject*, QAccessible::Event>> told;
        std::vector<QObject*> untold;
    };
    const Case cases[] = {
        {"the page hidden", [&] { page->hide(); },
         {{page, QAccessible::ObjectHide}, {caption, QAccessible::ObjectHide}, {box, QAccessible::ObjectHide}},
         {hidden}},
        {"the page shown", [&] { page->show(); },
         {{page, QAccessible::ObjectShow}, {caption, QAccessible::ObjectShow}, {box, QAccessible::ObjectShow}},
         {hidden}},
        {"the other sheet chosen", [&] { sheets->setCurrentIndex(1); },
         {{spinzo, QAccessible::ObjectShow}, {score, QAccessible::ObjectShow}, {colours, QAccessible::ObjectHide}},
         {page}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Listener::seen().clear();
        c.act();
        for (const auto& [object, type] : c.told)
            EXPECT_EQ(Listener::count(object, type), 1) << object->metaObject()->className() << " " << type;
        for (QObject* object : c.untold)
            EXPECT_EQ(Listener::count(object, QAccessible::ObjectShow) + Listener::count(object, QAccessible::ObjectHide), 0);
    }
}

// A tab chosen, by a press on it or by the program, says which: each tab's
// selected state, then the chosen tab as where the user is, though the row
// takes no keyboard focus and the focus stays where it was.
TEST_F(Reading, AChosenTabIsTold)
{
    auto* strip = new kit::TabStrip(&window);
    strip->setGeometry(0, 0, 616, 19);
    strip->setTabs({"Start", "Glyphon", "DotlinProccessing"});
    strip->setTabIndex(0);
    auto* sheets = new kit::SheetControl(&window);
    sheets->setGeometry(0, 40, 590, 303);
    sheets->addSheet("Color Integer");
    sheets->addSheet("Spinzo");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus();

    struct Case {
        const char* what;
        QWidget* row;
        std::function<void()> choose;
        int chosen;
    };
    const Case cases[] = {
        {"a tab pressed", strip, [&] { Press(Of(strip)->child(2)); }, 2},
        {"a tab set by the program", strip, [&] { strip->setTabIndex(1); }, 1},
        {"a sheet's tab pressed", sheets, [&] { Press(Of(sheets)->child(1)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bridge bridge;
        c.choose();
        kit::AnnouncePendingNow();
        QAccessibleInterface* row = Of(c.row);
        int selections = 0;
        QAccessibleInterface* focus = nullptr;
        for (const Heard& e : Bridge::heard()) {
            if (e.type == QAccessible::Selection && e.iface && e.iface->parent() == row)
                ++selections;
            if (e.type == QAccessible::Focus)
                focus = e.iface;
        }
        EXPECT_EQ(selections, row->childCount() - (c.row == sheets ? 2 : 0)) << "each tab tells its state";
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus, row->child(c.chosen));
        EXPECT_EQ(focus->text(QAccessible::Name), c.row == strip ? strip->tabs()[c.chosen] : sheets->caption(c.chosen));
        EXPECT_EQ(QApplication::focusWidget(), &window) << "no control took the focus";
    }

    // With a box holding the focus, Qt has told of it and the tab is not.
    auto* box = new kit::Edit(&window);
    box->setGeometry(0, 400, 100, 20);
    box->show();
    box->setFocus();
    Bridge bridge;
    strip->setTabIndex(0);
    kit::AnnouncePendingNow();
    for (const Heard& e : Bridge::heard())
        EXPECT_NE(e.type, QAccessible::Focus);
    EXPECT_TRUE(box->hasFocus());
}

// A message box's message labels the button the box opens on and nothing
// else: a screen reader that heard the box open says the box by its title and
// the message with the focused button, one that took the box in late says the
// focused button and the message; the message is said once either way. The
// boxes are built while the bridge is on, as the program's are while a screen
// reader runs.
TEST_F(Reading, AMessageBoxsMessageLabelsTheButtonItOpensOn)
{
    Bridge bridge;
    using Box = QMessageBox;
    struct Case {
        Box::Icon icon;
        Box::StandardButtons buttons;
        Box::StandardButton chosen;  // the default button set, if any
        Box::StandardButton opening;
    };
    const Case cases[] = {
        {Box::NoIcon, Box::Ok, Box::NoButton, Box::Ok},
        {Box::Critical, Box::Ok, Box::NoButton, Box::Ok},
        {Box::Question, Box::Yes | Box::No, Box::Yes, Box::Yes},
        {Box::Question, Box::Yes | Box::No, Box::No, Box::No},
    };
    const QString message = QString::fromUtf8("Operace může trvat více než 2 minuty.\nChcete pokračovat?");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        Box box(c.icon, "Orvex Tessaro", message, c.buttons);
        if (c.chosen != Box::NoButton)
            box.setDefaultButton(c.chosen);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        QAbstractButton* opening = box.button(c.opening);
        // The focus comes with the box's activation, which may come later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.focusWidget() == opening; }))
            << "the box opens on the button its message labels";

        // Every relation in the box, as "from -relation-> to".
        QStringList relations;
        QString buttonName;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            for (const auto& [other, relation] : node->relations(QAccessible::AllRelations))
                relations << node->text(QAccessible::Name) + (relation == QAccessible::Label ? " -labelled by-> "
                                                              : relation == QAccessible::Labelled ? " -labels-> "
                                                                                                  : " -other-> ") +
                                 other->text(QAccessible::Name);
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        walk(Of(&box));
        const QString name = Of(opening)->text(QAccessible::Name);
        EXPECT_EQ(name, opening->text().remove('&'));
        EXPECT_EQ(relations, QStringList({message + " -labels-> " + name, name + " -labelled by-> " + message}))
            << relations.join("\n").toStdString();
        EXPECT_EQ(Of(opening)->role(), QAccessible::Button);
        EXPECT_TRUE(Of(opening)->state().focused);
        EXPECT_TRUE(Of(opening)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        EXPECT_TRUE(Of(opening)->text(QAccessible::Description).isEmpty()) << "the message is not said again";
    }
}

}  // namespace
