#include "kit/keyedwindow.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

namespace kit {

QPoint CenterOnDesktop(QSize window, QSize desktop)
{
    const int left = (desktop.width() - window.width()) / 2;
    const int top = (desktop.height() - window.height()) / 2;
    return QPoint(left < 0 ? 0 : left, top < 0 ? 0 : top);
}

KeyedWindow::KeyedWindow(QSize size, const QColor& key, QWidget* parent, Qt::WindowFlags extraFlags)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | extraFlags), key_(key)
{
    setFixedSize(size);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, key_);
    setPalette(pal);

    shot_ = QImage(size, QImage::Format_RGB32);
    opaque_ = QImage(size, QImage::Format_Grayscale8);
    opaque_.fill(0);

    // Shape updates are coalesced: many paints in one pass of the event loop
    // cost one off-screen render of their union.
    shapeTimer_.setSingleShot(true);
    shapeTimer_.setInterval(0);
    connect(&shapeTimer_, &QTimer::timeout, this, [this] {
        const QRegion dirty = dirty_;
        dirty_ = QRegion();
        updateShape(dirty);
    });
    qApp->installEventFilter(this);
}

KeyedWindow::~KeyedWindow()
{
    qApp->removeEventFilter(this);
}

void KeyedWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!placed_) {
        placed_ = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize desktop = screen ? screen->virtualGeometry().size() : QSize();
        move(CenterOnDesktop(size(), desktop));
    }
    // The shape must be in place before the window is first mapped, so the
    // key-coloured corners never flash on screen.
    refreshShape();
}

void KeyedWindow::refreshShape()
{
    dirty_ = QRegion();
    shapeTimer_.stop();
    updateShape(QRegion(rect()));
}

bool KeyedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !rendering_ && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || (widget->window() == this && isAncestorOf(widget))) {
            const QRegion painted = static_cast<QPaintEvent*>(event)->region();
            dirty_ += widget == this ? painted : painted.translated(widget->mapTo(this, QPoint(0, 0)));
            if (!shapeTimer_.isActive())
                shapeTimer_.start();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KeyedWindow::updateShape(const QRegion& dirty)
{
    const QRegion area = dirty & QRegion(rect());
    if (area.isEmpty())
        return;
    rendering_ = true;
    // The region's top-left lands on the target offset; without IgnoreMask the
    // current shape would clip the region and shift it.
    render(&shot_, area.boundingRect().topLeft(), area, DrawWindowBackground | DrawChildren | IgnoreMask);
    rendering_ = false;

    const QRgb key = key_.rgb() & 0x00FFFFFF;
    bool changed = shape_.isEmpty();
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(shot_.constScanLine(y));
            uchar* dst = opaque_.scanLine(y);
            for (int x = r.left(); x <= r.right(); ++x) {
                const uchar shows = (src[x] & 0x00FFFFFF) != key;
                changed |= dst[x] != shows;
                dst[x] = shows;
            }
        }
    }
    if (!changed)
        return;

    // Region of the opaque pixels, built row by row from runs.
    QRegion shape;
    for (int y = 0; y < opaque_.height(); ++y) {
        const uchar* line = opaque_.constScanLine(y);
        int x = 0;
        const int w = opaque_.width();
        while (x < w) {
            while (x < w && !line[x])
                ++x;
            const int start = x;
            while (x < w && line[x])
                ++x;
            if (x > start)
                shape += QRect(start, y, x - start, 1);
        }
    }
    // What the old shape hid was never put on screen; after the shape grows it
    // must be drawn again.
    const QRegion uncovered = shape - shape_;
    shape_ = shape;
    // The shape goes to the native window only. A widget mask would also clip
    // Qt's painting, and an area outside it would then never repaint - so a
    // control that stops painting in the key colour could never show again.
    if (QWindow* native = windowHandle())
        native->setMask(shape_.isEmpty() ? QRegion(0, 0, 1, 1) : shape_);
    if (!uncovered.isEmpty())
        update(uncovered);
}

}  // namespace kit
