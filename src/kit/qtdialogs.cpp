/*
 * Shows modal message boxes for text held in code page 1250. Each method builds its box on the
 * stack, and run() centres it on the primary screen and blocks until it is answered. Confirm and
 * ErrorDialog also unify line ends through DialogText; Message and ShowErrorBox only convert the
 * text.
 */
#include "kit/qtdialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "kit/text.h"

namespace kit {

QString DialogText(const std::string& cp1250)
{
    QString text = ToQt(cp1250);
    // Pairs go first: replacing single returns before them would turn each CR LF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QtDialogs::QtDialogs(const QString& programTitle) : title_(programTitle) {}

int QtDialogs::run(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    // Sized before the move, because the centring takes half of the box's width and height.
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
    }
    return box.exec();
}

void QtDialogs::Message(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, title_, ToQt(text), QMessageBox::Ok);
    run(box);
}

bool QtDialogs::Confirm(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), DialogText(text),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    // Escape counts as No, so dismissing the box that way returns false.
    return run(box) == QMessageBox::Yes;
}

void QtDialogs::ErrorDialog(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), DialogText(text), QMessageBox::Ok);
    run(box);
}

void QtDialogs::ShowErrorBox(const std::string& finishedText)
{
    QMessageBox box(QMessageBox::Critical, title_, ToQt(finishedText), QMessageBox::Ok);
    run(box);
}

}  // namespace kit
