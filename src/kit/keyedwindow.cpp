#include "kit/keyedwindow.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>
#include <sys/mman.h>

namespace kit {

QPoint CenterOnDesktop(QSize window, QSize desktop)
{
    const int left = (desktop.width() - window.width()) / 2;
    const int top = (desktop.height() - window.height()) / 2;
    return QPoint(left < 0 ? 0 : left, top < 0 ? 0 : top);
}

namespace {

// An RGB32 picture in pages of its own, handed back to the system as soon as
// it goes. The heap would keep a whole window's worth of pixels for good once
// the picture is freed in its middle.
class ScratchPixels {
public:
    explicit ScratchPixels(QSize size) : size_(size), bytes_(std::size_t(size.width()) * 4 * std::size_t(size.height()))
    {
        if (bytes_ > 0) {
            void* pages = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            data_ = pages == MAP_FAILED ? nullptr : static_cast<uchar*>(pages);
        }
    }
    ~ScratchPixels()
    {
        if (data_)
            ::munmap(data_, bytes_);
    }
    ScratchPixels(const ScratchPixels&) = delete;
    ScratchPixels& operator=(const ScratchPixels&) = delete;

    // Shares the pages: it must not outlive them. Without pages, an image of its own.
    QImage image() const
    {
        if (!data_)
            return QImage(size_, QImage::Format_RGB32);
        return QImage(data_, size_.width(), size_.height(), size_.width() * 4, QImage::Format_RGB32);
    }

private:
    QSize size_;
    std::size_t bytes_;
    uchar* data_ = nullptr;
};

}  // namespace

KeyedWindow::KeyedWindow(QSize size, const QColor& key, QWidget* parent, Qt::WindowFlags extraFlags)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | extraFlags), key_(key)
{
    setFixedSize(size);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, key_);
    setPalette(pal);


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
    // The pixels are needed only until they are sorted into opaque_, so the
    // picture covers just the repainted area and lives no longer than this.
    // A window never shown holds neither.
    if (opaque_.isNull()) {
        opaque_ = QImage(size(), QImage::Format_Grayscale8);
        opaque_.fill(0);
    }
    const QRect bounds = area.boundingRect();
    const ScratchPixels pixels(bounds.size());
    QImage shot = pixels.image();
    rendering_ = true;
    // The region's top-left lands on the target offset; without IgnoreMask the
    // current shape would clip the region and shift it.
    render(&shot, QPoint(0, 0), area, DrawWindowBackground | DrawChildren | IgnoreMask);
    rendering_ = false;

    const QRgb key = key_.rgb() & 0x00FFFFFF;
    bool changed = shape_.isEmpty();
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(shot.constScanLine(y - bounds.top()));
            uchar* dst = opaque_.scanLine(y);
            for (int x = r.left(); x <= r.right(); ++x) {
                const uchar shows = (src[x - bounds.left()] & 0x00FFFFFF) != key;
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
