#include <gtest/gtest.h>

#include <QBackingStore>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include "kit/text/fonts.h"
#include "kit/controls/label.h"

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

// What reaches the window: a label asks for one repaint however often its text
// changes before it comes, and one hidden meanwhile still shows its latest text
// when shown again.
TEST(Label, TheWindowShowsTheLatestText)
{
    QWidget window;
    window.resize(200, 120);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::black));
    kit::Label reel(&window, "x");
    reel.setFont(kit::Font("Arial", 64, true));
    reel.setBackground(Qt::black);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* store = window.backingStore();
    ASSERT_TRUE(store && store->paintDevice()->devType() == QInternal::Image);
    auto onWindow = [&] {
        QTest::qWait(50);
        const auto* image = static_cast<const QImage*>(store->paintDevice());
        return image->copy(QRect(reel.pos(), reel.size())).convertToFormat(QImage::Format_RGB32);
    };

    for (const char* text : {"1", "7", "4"})
        reel.setText(text);
    EXPECT_EQ(onWindow(), Shown(reel)) << "three texts before a repaint";

    reel.hide();
    reel.setText("8");
    reel.show();
    EXPECT_EQ(onWindow(), Shown(reel)) << "a text set while hidden";
    reel.setText("2");
    EXPECT_EQ(onWindow(), Shown(reel)) << "the next text after that";

    // Single characters are measured once per font.
    reel.setText("1");
    reel.setFont(kit::Font("Arial", 20, false));
    EXPECT_EQ(reel.width(), QFontMetrics(reel.font()).horizontalAdvance("1")) << "a new font";
}

}  // namespace
