/*
 * Drives a TForm8 window with synthetic mouse clicks and checks which page shows, which tab is
 * selected and which entry actions ran, in what order. The tool pages come from a factory passed
 * to the form, so the tests put in pages that append to a log shared with the fixture. One group
 * of tests works on a window whose pages exist from the start. The last test runs the same clicks
 * on two windows, one building its pages at once and one on first use, and compares what can be
 * seen after each step.
 */
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "app/tform8.h"
#include "core/errors.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/label.h"
#include "kit/controls/tabstrip.h"
#include "scripted_dialogs.h"
#include "ui/page.h"

namespace {

using testing_support::ScriptedDialogs;

// A page that logs its entry actions, so the runs per user action can be read off.
class LoggingPage : public ui::Page {
public:
    LoggingPage(QWidget* parent, std::string name, std::vector<std::string>& log)
        : Page(parent), name_(std::move(name)), log_(log)
    {
    }
    void EnterBeforeSwitch() override
    {
        // Logged before the throw, so a refused entry still leaves its "before" line.
        log_.push_back("before " + name_);
        if (throwBefore)
            throw core::Error("cannot enter");
    }
    void EnterAfterIndex() override { log_.push_back("after " + name_); }
    bool throwBefore = false;

private:
    std::string name_;
    // A reference to the owner's vector, which must therefore outlive the page.
    std::vector<std::string>& log_;
};

// Gives each test a fresh, shown window with five logging tool pages and scripted dialogs in place
// of real ones.
class MainWindow : public ::testing::Test {
protected:
    MainWindow()
        : form(dialogs, [this](QWidget* parent, kit::Dialogs&) {
              auto make = [&](const char* name) { return new LoggingPage(parent, name, log); };
              return ToolPages{make("Char"), make("Dotlin"), make("Pixmora"), make("Utils"), make("Bitrune")};
          })
    {
        // Connected after the window's own handler, so it logs when TabSet1Click has ended.
        QObject::connect(form.TabSet1, &kit::TabStrip::clicked, [this] { log.push_back("tab notified"); });
        // Needed by the page checks: isVisible() is false for a child as long as its window is
        // hidden.
        form.show();
    }

    // Listed in tab order, so the position in this vector is the tab index, with the start page at
    // 0. Callers dereference the entries unchecked, which relies on the tool pages being built
    // together with the window.
    std::vector<ui::Page*> pages() const
    {
        return {form.Start, form.PNChar, form.PNDotlin, form.PNPixmora, form.PNUtils, form.PNBitrune};
    }
    void clickTab(int index, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(form.TabSet1, button, {}, form.TabSet1->tabRect(index).center());
    }
    // SpeedButton2 is 105 by 105 pixels, so (52, 52) is its middle pixel.
    void clickLauncher(kit::FlatButton* launcher) { QTest::mouseClick(launcher, Qt::LeftButton, {}, QPoint(52, 52)); }
    // Exactly one page shows, and it is the page of the selected tab.
    void expectOnePageOf(int index)
    {
        int visible = 0;
        // Each true adds 1, so two pages left showing give 2 and none gives 0; both fail the
        // check.
        for (ui::Page* page : pages())
            visible += page->isVisible();
        EXPECT_EQ(visible, 1);
        EXPECT_TRUE(pages()[index]->isVisible()) << "index " << index;
        EXPECT_EQ(form.TabSet1->tabIndex(), index);
    }

    // The log and the dialogs are declared ahead of the form because its constructor already uses
    // them. Members are destroyed in reverse, so the form and its pages go first, while both still
    // exist.
    std::vector<std::string> log;
    ScriptedDialogs dialogs;
    TForm8 form;
};

TEST(TForm8Outline, MadeAheadIsWhatTheWindowRenders)
{
    ScriptedDialogs dialogs;
    TForm8 form(dialogs, MakeToolPages, PageBuild::OnFirstUse);
    const kit::OpacityMap rendered = form.outlineOpacity();
    // Computed without a window, so it has to be given the same pixel ratio as the rendered one
    // for the two maps to be comparable.
    const kit::OpacityMap ahead = TForm8::OutlineOpacity(form.devicePixelRatioF());
    EXPECT_EQ(ahead.marks, rendered.marks);
    EXPECT_EQ(ahead.region, rendered.region);
}

TEST_F(MainWindow, FirstShownWithTheStartPageAndEveryPageBlackInPlace)
{
    expectOnePageOf(0);
    EXPECT_EQ(form.size(), QSize(632, 497));
    // In the order of pages(): the start and Char pages are 616 wide, the next three 590 and the
    // last 606.
    const QSize sizes[] = {{616, 303}, {616, 303}, {590, 303}, {590, 303}, {590, 303}, {606, 303}};
    for (size_t i = 0; i < pages().size(); ++i) {
        EXPECT_EQ(pages()[i]->pos(), QPoint(8, 154));
        EXPECT_EQ(pages()[i]->size(), sizes[i]);
        EXPECT_EQ(pages()[i]->palette().color(QPalette::Window), QColor(Qt::black));
    }
    EXPECT_EQ(form.windowTitle(), "Orvex Tessaro");
    EXPECT_TRUE(log.empty()) << "showing the window runs no page's entry action";
}

TEST_F(MainWindow, HeaderWordsFollowEachOtherBySixPixels)
{
    EXPECT_EQ(form.Label1->pos(), QPoint(96, 20));
    EXPECT_EQ(form.Label1->width(), form.Label1->fontMetrics().horizontalAdvance("Orvex"));
    EXPECT_TRUE(form.Label2->font().bold());
    // Positions are derived from measured widths, so the test holds with any font: were Label1 60
    // wide, Label2 would start at 96 + 60 + 6 = 162.
    EXPECT_EQ(form.Label2->x(), form.Label1->x() + form.Label1->width() + 6);
    EXPECT_EQ(form.Label6->x(), form.Label2->x() + form.Label2->width() + 6);
    EXPECT_EQ(form.Label6->y(), 20);
    EXPECT_EQ(form.Label9->text(),
              "This program include programs: Glyphon, DotlinProcessing,  Pixmora,  Spinzo (game), Bitrune. ");
    EXPECT_EQ(form.Label9->size(), QSize(385, 46));
}

TEST_F(MainWindow, LauncherRunsEntryActionsTwiceNestedInsideItself)
{
    clickLauncher(form.SpeedButton3);
    // The first "before" is the launcher's own run. The second begins the run nested in it, which
    // ends with the tab strip's signal, and only then does the launcher's run log its "after".
    EXPECT_EQ(log, (std::vector<std::string>{"before Char", "before Char", "after Char", "tab notified",
                                             "after Char"}));
    expectOnePageOf(1);

    clickTab(0);
    // Going back to the start page logs "tab notified", which must not count towards the second
    // launcher.
    log.clear();
    clickLauncher(form.SpeedButton1);
    // The nested run's after-action comes first, then the outer one's.
    EXPECT_EQ(log, (std::vector<std::string>{"before Utils", "before Utils", "after Utils", "tab notified",
                                             "after Utils"}));
    expectOnePageOf(4);
}

TEST_F(MainWindow, TabRunsEntryActionsOnceAndTheSelectedTabNever)
{
    clickTab(1);
    EXPECT_EQ(log, (std::vector<std::string>{"before Char", "after Char", "tab notified"}));
    log.clear();
    // Clicking the selected tab, double-clicking it and right-clicking another one must not even
    // emit the strip's signal, or "tab notified" would be in the log.
    clickTab(1);
    QTest::mouseDClick(form.TabSet1, Qt::LeftButton, {}, form.TabSet1->tabRect(1).center());
    clickTab(4, Qt::RightButton);
    EXPECT_TRUE(log.empty());
    expectOnePageOf(1);

    clickTab(0);
    // The start page is not a logging page, so only the signal leaves a trace.
    EXPECT_EQ(log, std::vector<std::string>{"tab notified"});
    expectOnePageOf(0);
}

TEST_F(MainWindow, EveryLauncherAndTabShowsItsPage)
{
    const std::pair<kit::FlatButton*, int> launchers[] = {
        {form.SpeedButton3, 1}, {form.SpeedButton5, 2}, {form.SpeedButton4, 3},
        {form.SpeedButton1, 4}, {form.SpeedButton2, 5}};
    for (auto [launcher, index] : launchers) {
        clickTab(0);
        clickLauncher(launcher);
        expectOnePageOf(index);
    }
    EXPECT_EQ(form.SpeedButton3->toolTip(), "Glyphon 2008");
    EXPECT_EQ(form.SpeedButton5->toolTip(), "Dotlin Processing 2008");
    EXPECT_EQ(form.SpeedButton2->geometry(), QRect(169, 183, 105, 105));
}

TEST_F(MainWindow, AnySequenceOfClicksLeavesOnePageMatchingTheTab)
{
    // A fixed seed repeats the same 300 steps on each run, so a reported step number can be
    // reproduced.
    QRandomGenerator random(2008);
    kit::FlatButton* launchers[] = {form.SpeedButton1, form.SpeedButton2, form.SpeedButton3, form.SpeedButton4,
                                    form.SpeedButton5};
    for (int step = 0; step < 300; ++step) {
        // 0 is a launcher, 1 a double click, 2 a right click and 3 a left click. Launchers are
        // clicked only while the start page shows; otherwise a 0 falls through to a left click on
        // a random tab.
        const int what = random.bounded(4);
        if (what == 0 && form.Start->isVisible())
            clickLauncher(launchers[random.bounded(5)]);
        else if (what == 1)
            QTest::mouseDClick(form.TabSet1, Qt::LeftButton, {}, form.TabSet1->tabRect(random.bounded(6)).center());
        else
            clickTab(random.bounded(6), what == 2 ? Qt::RightButton : Qt::LeftButton);
        // The expected index is read from the strip itself, so this checks that the page agrees
        // with the tab, not that the click chose a particular tab.
        expectOnePageOf(form.TabSet1->tabIndex());
        if (HasFailure())
            FAIL() << "after step " << step;
    }
}

TEST_F(MainWindow, FailingEntryActionIsShownAndTheProgramGoesOn)
{
    // The cast is valid because the fixture's factory made this page as a LoggingPage.
    static_cast<LoggingPage*>(form.PNDotlin)->throwBefore = true;
    clickTab(2);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "error box");
    // The thrown text has no full stop; the one shown here is added on the way to the dialog.
    EXPECT_EQ(dialogs.shown[0].text, "cannot enter.");
    EXPECT_EQ(form.TabSet1->tabIndex(), 2) << "the index was stored before the handler ran";
    clickTab(0);
    expectOnePageOf(0);
}

TEST_F(MainWindow, CloseEndsTheEventLoopWithCodeZero)
{
    // Queued with no delay, so the click happens only once exec() below is running and there is a
    // loop to end.
    QTimer::singleShot(0, &form, [this] { QTest::mouseClick(form.TtaT, Qt::LeftButton, {}, QPoint(38, 11)); });
    QTimer stuck;  // ends a loop that "Close" failed to end, with a code of its own
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    stuck.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace

namespace {

// What a user can see of the pages and the tab strip, and what the pages logged.
struct Seen {
    int tab;
    std::vector<bool> visible;
    std::vector<QRect> places;
    std::vector<QColor> colors;
    std::vector<std::string> log;
    // Compares the members one by one, the log included, so a difference in entry actions fails
    // even if the windows look alike.
    bool operator==(const Seen&) const = default;
};

// The same window, with its tool pages built with it or when first opened.
struct Form {
    explicit Form(PageBuild build)
        : form(
              dialogs,
              [this](QWidget* parent, kit::Dialogs&) {
                  // Counts calls of the factory, not pages: one call makes all five.
                  ++built;
                  auto make = [&](const char* name) { return new LoggingPage(parent, name, log); };
                  return ToolPages{make("Char"), make("Dotlin"), make("Pixmora"), make("Utils"), make("Bitrune")};
              },
              build)
    {
        form.show();
    }
    Seen seen() const
    {
        Seen s{form.TabSet1->tabIndex(), {}, {}, {}, log};
        for (ui::Page* page : {form.Start, form.PNChar, form.PNDotlin, form.PNPixmora, form.PNUtils, form.PNBitrune}) {
            // A page pointer is null until the pages are built; such a page counts as hidden, so
            // this list has six entries either way.
            s.visible.push_back(page && page->isVisible());
            // A page not built yet has no place or colour to compare.
            if (built || page == form.Start) {
                s.places.push_back(page->geometry());
                s.colors.push_back(page->palette().color(QPalette::Window));
            }
        }
        return s;
    }

    std::vector<std::string> log;
    // Must stay ahead of the form: its constructor may call the factory, and a later
    // initialisation would set the count back to 0.
    int built = 0;
    ScriptedDialogs dialogs;
    TForm8 form;
};

TEST(MainWindowPagesOnFirstUse, NoneIsBuiltUntilOpenedThenAllBehaveAsIfBuiltWithTheWindow)
{
    Form lazy(PageBuild::OnFirstUse);
    EXPECT_EQ(lazy.built, 0);
    EXPECT_EQ(lazy.form.PNChar, nullptr);
    EXPECT_TRUE(lazy.form.Start->isVisible());
    EXPECT_EQ(lazy.form.Start->pos(), QPoint(8, 154));

    // Each step a user may take first: the start tab again, a tab, a launcher.
    using Step = std::function<void(TForm8&)>;
    auto tab = [](int index) {
        return Step([index](TForm8& f) {
            QTest::mouseClick(f.TabSet1, Qt::LeftButton, {}, f.TabSet1->tabRect(index).center());
        });
    };
    // Takes a pointer to member rather than a button, so one step can be played on both windows.
    auto launcher = [](kit::FlatButton* TForm8::*button) {
        return Step([button](TForm8& f) { QTest::mouseClick(f.*button, Qt::LeftButton, {}, QPoint(52, 52)); });
    };
    // A launcher step comes first in its run or right after tab(0), since the start page has to be
    // showing for it.
    const std::vector<std::vector<Step>> runs = {
        {tab(0), tab(3), tab(0), launcher(&TForm8::SpeedButton1), tab(5)},
        {launcher(&TForm8::SpeedButton3), tab(2), tab(0), launcher(&TForm8::SpeedButton2)},
        {tab(5), tab(1), tab(4)},
    };
    for (const std::vector<Step>& run : runs) {
        Form eager(PageBuild::WithWindow);
        Form onUse(PageBuild::OnFirstUse);
        for (std::size_t i = 0; i < run.size(); ++i) {
            run[i](eager.form);
            run[i](onUse.form);
            Seen want = eager.seen();
            // Before the pages are built, the lazy window reports a place and colour for the start
            // page alone. That page is first in the list, so cutting the eager window's six
            // entries to one leaves the matching one.
            if (!onUse.built) {
                want.places.resize(1);
                want.colors.resize(1);
            }
            EXPECT_EQ(onUse.seen(), want) << "after step " << i;
        }
        EXPECT_EQ(onUse.built, 1) << "the pages are built once";
    }
}

}  // namespace
