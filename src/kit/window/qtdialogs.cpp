#include "kit/window/qtdialogs.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "kit/window/colors.h"
#include "kit/text/text.h"

namespace kit {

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
        for (QAbstractButton* b : buttons())
            buttonsText += b->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(rule + windowTitle() + u'\n' + rule + text() + u'\n' + rule +
                                              buttonsText + u'\n' + rule);
    }
};

}  // namespace

QtDialogs::QtDialogs(const QString& programTitle) : title_(programTitle) {}

int QtDialogs::run(QMessageBox& box)
{
    box.adjustSize();
    // The button that takes the focus when the box opens carries the message
    // as its description, so a screen reader speaks the message with it.
    // Reading the box's own text relies on the reader learning of the box
    // before the focus reaches the button; one that is behind (handling a
    // click of its own late, say) takes the box in silently and says only
    // the button.
    QAbstractButton* focused = box.defaultButton();
    if (!focused)
        focused = box.buttons().value(0);
    if (focused)
        focused->setAccessibleDescription(box.text());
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
    const QColor chosen = QColorDialog::getColor(ColorFromValue(initial), nullptr);
    if (!chosen.isValid())
        return std::nullopt;
    return ValueFromColor(chosen);
}

std::optional<QString> QtDialogs::OpenFile(const QString& initialPath)
{
    QFileDialog dialog(nullptr);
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
