#pragma once
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kit {

class KeyPass;

// Call before the application object is made and before any thread starts. On
// an X server, painted areas then reach it through the connection itself
// rather than through shared memory: Qt waits for the server to finish reading
// a shared picture before painting over the same place again, a round trip at
// every frame for a window that repaints one small area at the screen's rate.
// Such a frame is a few kilobytes on the connection. A choice the user made
// (QT_XCB_NO_MITSHM set) stands; returns whether the choice was made here.
bool PreferImagesThroughConnection();

// Call once the application object is made (Qt has read the choice then),
// while no thread of the program's own runs and before anything can start a
// process, when PreferImagesThroughConnection made the choice: the choice
// stays this process's, and the processes it starts do not inherit it.
void KeepImageChoiceToThisProcess();

// Where a window of this size goes the first time it is shown: the centre of
// the desktop measured from (0, 0), fractions dropped, never negative.
QPoint CenterOnDesktop(QSize window, QSize desktop);

// The opacity map of a window at one device pixel ratio: one byte a device
// pixel, 1 where the window shows and 0 where it does not, and the region of
// the pixels that show.
struct OpacityMap {
    qreal ratio = 0;
    QImage marks;  // Format_Grayscale8
    QRegion region;
};

// The opacity map of a picture of a window's outline, drawn as alpha over
// nothing: every pixel the outline touches shows. Needs no window and no
// application object, so it can be made on any thread.
OpacityMap OpacityOfCoverage(QImage coverage, qreal ratio);

// The region of the pixels a Grayscale8 map marks nonzero, in the banded form
// a region keeps.
QRegion RegionOfMarks(const QImage& marks);

// A fixed-size top-level window with no frame whose pixels painted exactly in
// the key colour never reach the screen. After everything else has painted,
// the window looks at the freshly painted device pixels themselves, so it holds
// at any scale factor and a control that later paints in the key colour
// becomes see-through too:
// - on an X server the key-coloured pixels are cut out of the window's shape,
//   which needs no compositor;
// - where a window has no shape (Wayland) the window is translucent and its
//   key-coloured pixels are made fully transparent.
// Repaints are paced to the screen's refresh rate: a window that changes a
// thousand times a second is still painted only as often as it can be shown.
// The window centres itself on the desktop when first shown.
class KeyedWindow : public QWidget {
    Q_OBJECT
public:
    enum class Keying { Shape, Alpha };

    KeyedWindow(QSize size, const QColor& key, QWidget* parent = nullptr,
                Qt::WindowFlags extraFlags = {});
    ~KeyedWindow() override;

    QColor keyColor() const { return key_; }
    Keying keying() const { return keying_; }
    // The visible part of the window as last computed, in device pixels (the
    // window's own pixels at scale 1).
    QRegion visibleRegion() const { return shape_; }
    // Repaints the whole window off screen and recomputes the shape now.
    void refreshShape();
    // The control that draws the window's outline, where nothing else of the
    // window's own design paints in the key colour: the shape the window is
    // first mapped with is then taken from it alone, and the first real paint
    // checks everything, as every paint does.
    void setOutline(QWidget* outline) { outline_ = outline; }
    // The opacity map the outline gives at `ratio`, made ahead (on a thread
    // while the window is built): the window is first shown at that ratio with
    // the map `take` gives rather than rendering its outline then. At any other
    // ratio the outline is rendered, as without it. `take` is called once at
    // most, on the first showing.
    void setOutlineAhead(qreal ratio, std::function<OpacityMap()> take);
    // The opacity map the outline gives at the window's ratio, rendered now.
    OpacityMap outlineOpacity();
    void setVisible(bool visible) override;

signals:
    // Once, after the window's first paint has gone to the screen: work that
    // need not delay the window's first appearance can wait for it.
    void firstFrameShown();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class KeyPass;
    void keyOut(const QRegion& painted);
    void scan(QImage& image, const QRect& area);
    void applyShape(const QRegion* known = nullptr);
    void deliverFrame();
    void shapeFromOutline();

    QColor key_;
    Keying keying_;
    KeyPass* pass_ = nullptr;
    QWidget* outline_ = nullptr;
    qreal aheadRatio_ = 0;
    std::function<OpacityMap()> takeAhead_;
    QImage opaque_;  // one byte a device pixel: 1 where the window shows
    QRegion shape_;
    bool shapeChanged_ = false;
    WId shapedWindow_ = 0;  // the native window the shape was last given to
    bool placed_ = false;
    bool rendering_ = false;
    bool firstFrameShown_ = false;
    QElapsedTimer clock_;
    qint64 lastFrame_ = -1;  // nanoseconds on clock_
    QTimer frameTimer_;
};

}  // namespace kit
