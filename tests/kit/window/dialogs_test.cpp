/*
 * Checks that an exception leaving a guarded handler ends up as an error box, using scripted
 * dialogs that record what they are shown, and that the Qt dialogs look and answer as expected,
 * using real modal windows. A modal call does not return until its window closes, so the QtDialogs
 * tests queue a zero-delay callback before making the call. The callback runs in the dialog's own
 * event loop, reads or drives the window and closes it, after which the test checks the answer.
 */
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "kit/window/qtdialogs.h"
#include "scripted_dialogs.h"

namespace {

using testing_support::ScriptedDialogs;

TEST(Guard, ShowsWhatLeavesAHandlerInTheErrorBox)
{
    struct Case {
        std::function<void()> handler;
        std::string shown;
    };
    // The box text gains a full stop unless it already ends a sentence: "Disk full" is shown as
    // "Disk full." but "Done!" stays as it is. For std::bad_alloc a fixed text is expected rather
    // than its what().
    const std::vector<Case> cases = {
        {[] { throw core::ConvertError("'x' is not a valid integer value"); }, "'x' is not a valid integer value."},
        {[] { throw core::Error("Disk full"); }, "Disk full."},
        {[] { throw core::Error("Done!"); }, "Done!"},
        {[] { throw std::bad_alloc(); }, "Out of memory."},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        kit::Guard(dialogs, c.handler);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, "error box");
        EXPECT_EQ(dialogs.shown[0].text, c.shown);
    }
}

TEST(Guard, StateReachedBeforeTheFailureStays)
{
    ScriptedDialogs dialogs;
    int steps = 0;
    // Guarded gives back a callable that can be run again after a failure. The count goes up
    // before the throw, so two calls leave steps at 2 and two boxes recorded.
    auto slot = kit::Guarded(dialogs, [&] {
        ++steps;
        throw core::Error("stop");
    });
    slot();
    slot();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// Runs `act` on the modal box once it is open.
void OnModalBox(std::function<void(QMessageBox*)> act)
{
    // The callback is captured by copy because this function returns before the timer fires.
    // Locals that it holds by reference stay alive, since the test is then still inside the dialog
    // call.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(box);
    });
}

TEST(QtDialogs, ConfirmDefaultsToYesAndEscapeMeansNo)
{
    kit::QtDialogs dialogs("Orvex Tessaro");
    QString title;
    OnModalBox([&](QMessageBox* box) {
        title = box->windowTitle();
        // Return presses the default button, so a true answer shows that this is Yes.
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_TRUE(dialogs.Confirm("Really?"));
    EXPECT_EQ(title, "Confirm");

    OnModalBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_FALSE(dialogs.Confirm("Really?"));

    OnModalBox([](QMessageBox* box) { box->close(); });
    EXPECT_FALSE(dialogs.Confirm("Really?"));
}

TEST(QtDialogs, TitlesIconsAndTexts)
{
    kit::QtDialogs dialogs("Orvex Tessaro");
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon;
    } seen;
    // The values are copied while the box still exists; accepting it then lets the blocked dialog
    // call return.
    auto record = [&](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
    };

    OnModalBox(record);
    dialogs.Message("File type not supported");
    EXPECT_EQ(seen.title, "Orvex Tessaro");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.text, "File type not supported");

    OnModalBox(record);
    dialogs.ErrorDialog("first\rsecond");
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text, "first\nsecond") << "a carriage return starts a new line";

    OnModalBox(record);
    // ErrorBox adds the closing full stop, while ErrorDialog above leaves "second" without one.
    dialogs.ErrorBox("Chyba \x9e");  // Windows-1250 ž
    EXPECT_EQ(seen.title, "Orvex Tessaro");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text, QString::fromUtf8("Chyba ž."));
}

TEST(QtDialogs, CtrlCCopiesTheMessage)
{
    kit::QtDialogs dialogs("Orvex Tessaro");
    // Emptied first, so that text left by something else cannot satisfy the check below.
    QApplication::clipboard()->clear();
    OnModalBox([](QMessageBox* box) {
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        box->accept();
    });
    dialogs.Message("Total count:  5");
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Total count:  5"))
        << QApplication::clipboard()->text().toStdString();
}

// The file dialog belongs to the window it is opened from, which is the
// active window again once the dialog is closed: a window manager keeps such
// a dialog above its window and returns to it.
TEST(QtDialogs, FileDialogBelongsToTheWindowItIsOpenedFrom)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    // The dialog is expected to take the active window as its parent, so this one must be active
    // before the dialog opens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    kit::QtDialogs dialogs("Orvex Tessaro");
    QWidget* parent = nullptr;
    bool found = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        found = dialog != nullptr;
        if (!dialog)
            return;
        parent = dialog->parentWidget();
        dialog->reject();
    });
    EXPECT_FALSE(dialogs.OpenFile(QString()).has_value());
    ASSERT_TRUE(found);
    EXPECT_EQ(parent, &window);
    // Activation comes back through window system events after the dialog closes, so it is waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

}  // namespace
