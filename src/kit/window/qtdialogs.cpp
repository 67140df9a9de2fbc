#include "kit/window/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "kit/window/colors.h"
#include "kit/text/text.h"

namespace kit {

// The pair is replaced before the lone carriage return; in the other order one CR LF would turn
// into two line breaks.
QString DialogText(const std::string& cp1250)
{
    QString text = ToQt(cp1250);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

namespace {

// Ctrl+C copies the whole box as text, the way desktop message boxes do; Qt's
// box does that on some platforms only.
class Box : public QMessageBox {
public:
    Box(Icon icon, const QString& title, const QString& text, StandardButtons buttons)
        : QMessageBox(icon, title, text, buttons)
    {
        // With the format left to Qt's detection, a message that happens to contain HTML tags
        // could be rendered as rich text instead of shown literally.
        setTextFormat(Qt::PlainText);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event != QKeySequence::Copy) {
            QMessageBox::keyPressEvent(event);
            return;
        }
        const QString rule = QStringLiteral("---------------------------\n");
        QString buttonsText;
        // The ampersand that marks a button's shortcut letter is taken out of a copy of the
        // caption, so "&Yes" is copied as "Yes" and the button keeps its shortcut.
        for (QAbstractButton* b : buttons())
            buttonsText += b->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(rule + windowTitle() + u'\n' + rule + text() + u'\n' + rule +
                                              buttonsText + u'\n' + rule);
    }
};

// The program's window the user works in: the active one, or, while none is
// active (a click made by assistive technology activates nothing), the shown
// window the focus was last in, or the first one shown.
QWidget* Opener()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window()->isVisible())
        return focus->window();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::Window)
            return top;
    return nullptr;
}

// A window manager may hand the focus back to the window a dialog was opened
// from while the dialog is still going: Qt's windows then have that window as
// their focus window, but the widgets, which find it blocked by the dialog,
// take none for active once the dialog is gone. No further focus event comes
// to set that right, so the window would never be told active again, nor would
// a screen reader, which then has no window to read. The window that has the
// focus is made the active one.
void ActivateFocusWindow()
{
    if (QApplication::activeWindow() || QApplication::activeModalWidget())
        return;
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!focus)
        return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowHandle() == focus) {
            QApplication::setActiveWindow(top);
            return;
        }
    }
}

void KeepActiveWindowWithFocus()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, &ActivateFocusWindow, Qt::QueuedConnection);
}

// The window a dialog is opened from gets the activation back when the dialog
// closes. A window manager does that for a dialog that belongs to the window;
// where none runs, nobody would, and the keyboard, and a screen reader with it,
// would be left with no window at all.
class ReturnTo {
public:
    ReturnTo() : window_(Opener()) { KeepActiveWindowWithFocus(); }
    ~ReturnTo()
    {
        if (window_ && window_->isVisible())
            window_->activateWindow();
        ActivateFocusWindow();
    }
    ReturnTo(const ReturnTo&) = delete;
    ReturnTo& operator=(const ReturnTo&) = delete;

    QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
};

}  // namespace

QtDialogs::QtDialogs(const QString& programTitle) : title_(programTitle) {}

int QtDialogs::run(QMessageBox& box)
{
    const ReturnTo opener;
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
    }
    return box.exec();
}

void QtDialogs::Message(const std::string& text)
{
    Box box(QMessageBox::NoIcon, title_, ToQt(text), QMessageBox::Ok);
    run(box);
}

bool QtDialogs::Confirm(const std::string& text)
{
    Box box(QMessageBox::Question, QStringLiteral("Confirm"), DialogText(text),
                    QMessageBox::Yes | QMessageBox::No);
    // Enter answers Yes, while Escape or closing the box answers No, so dismissing the question
    // never confirms it.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return run(box) == QMessageBox::Yes;
}

void QtDialogs::ErrorDialog(const std::string& text)
{
    Box box(QMessageBox::Critical, QStringLiteral("Error"), DialogText(text), QMessageBox::Ok);
    run(box);
}

std::optional<std::int32_t> QtDialogs::ChooseColor(std::int32_t initial)
{
    const ReturnTo opener;
    const QColor chosen = QColorDialog::getColor(ColorFromValue(initial), opener.window());
    if (!chosen.isValid())
        return std::nullopt;
    return ValueFromColor(chosen);
}

std::optional<QString> QtDialogs::OpenFile(const QString& initialPath)
{
    // The dialog belongs to the window it is opened from, so that the window
    // manager keeps it above that window and returns to it.
    const ReturnTo opener;
    QFileDialog dialog(opener.window());
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!initialPath.isEmpty())
        dialog.selectFile(initialPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void QtDialogs::ShowErrorBox(const std::string& finishedText)
{
    Box box(QMessageBox::Critical, title_, ToQt(finishedText), QMessageBox::Ok);
    run(box);
}

}  // namespace kit
