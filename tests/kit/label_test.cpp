#include <gtest/gtest.h>

#include <QImage>

#include "kit/fonts.h"
#include "kit/label.h"

namespace {

QImage Shown(kit::Label& label) { return label.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A label on an opaque background copies a kept picture of its text; what it
// shows must still follow every change of text and look.
TEST(Label, OnAnOpaqueBackgroundShowsWhatItWouldDraw)
{
    kit::Label reel(nullptr, "1");
    reel.setFont(kit::Font("Arial", 64, true));
    reel.setBackground(Qt::black);
    // Its twin draws straight away: a background that lets the page through
    // is never kept as a picture.
    kit::Label twin(nullptr, "1");
    twin.setFont(kit::Font("Arial", 64, true));

    auto expectSame = [&](const char* what) {
        QImage drawn(twin.size(), QImage::Format_RGB32);
        drawn.fill(Qt::black);
        twin.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(Shown(reel), drawn) << what;
    };
    auto both = [&](auto change) {
        change(reel);
        change(twin);
    };
    expectSame("first text");
    const QImage one = Shown(reel);
    both([](kit::Label& l) { l.setText("2"); });
    expectSame("a new text");
    EXPECT_NE(Shown(reel), one);
    both([](kit::Label& l) { l.setText("1"); });
    EXPECT_EQ(Shown(reel), one) << "a text shown before";
    both([](kit::Label& l) { l.setTextColor(Qt::yellow); });
    expectSame("a new colour");
    both([](kit::Label& l) { l.setFont(kit::Font("Arial", 40, true)); });
    expectSame("a new font");
    reel.setBackground(QColor(0, 128, 0));
    EXPECT_EQ(Shown(reel).pixel(0, 0), QColor(0, 128, 0).rgb()) << "a new background";
}

}  // namespace
