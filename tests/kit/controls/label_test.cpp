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

    // Drawn at the screen's scale, as the grab is: the kept picture is used at
    // whole scales, the letters are drawn where they fall at fractional ones.
    auto expectSame = [&](const char* what) {
        const qreal dpr = twin.devicePixelRatioF();
        QImage drawn((QSizeF(twin.size()) * dpr).toSize(), QImage::Format_RGB32);
        drawn.setDevicePixelRatio(dpr);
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
    // The label's place in the window's device pixels, as a grab of it measures them.
    auto onWindow = [&] {
        const auto* image = static_cast<const QImage*>(store->paintDevice());
        const qreal dpr = image->devicePixelRatio();
        const QRect area((QPointF(reel.pos()) * dpr).toPoint(), (QSizeF(reel.size()) * dpr).toSize());
        return image->copy(area).convertToFormat(QImage::Format_RGB32);
    };
    // The window shows the label's latest text once the repaint it asked for has come.
    auto showsLatest = [&] { return QTest::qWaitFor([&] { return onWindow() == Shown(reel); }, 5000); };

    for (const char* text : {"1", "7", "4"})
        reel.setText(text);
    EXPECT_TRUE(showsLatest()) << "three texts before a repaint";

    reel.hide();
    reel.setText("8");
    reel.show();
    EXPECT_TRUE(showsLatest()) << "a text set while hidden";
    reel.setText("2");
    EXPECT_TRUE(showsLatest()) << "the next text after that";

    // Single characters are measured once per font.
    reel.setText("1");
    reel.setFont(kit::Font("Arial", 20, false));
    EXPECT_EQ(reel.width(), QFontMetrics(reel.font()).horizontalAdvance("1")) << "a new font";
}

}  // namespace
