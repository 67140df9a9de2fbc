#include "kit/window/keyedwindow.h"

#include <QApplication>
#include <QBackingStore>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace kit {

bool PreferImagesThroughConnection()
{
    if (std::getenv("QT_XCB_NO_MITSHM"))
        return false;
    return setenv("QT_XCB_NO_MITSHM", "1", 1) == 0;
}

// Qt's own threads read the environment under Qt's lock, which qunsetenv takes.
void KeepImageChoiceToThisProcess() { qunsetenv("QT_XCB_NO_MITSHM"); }

QPoint CenterOnDesktop(QSize window, QSize desktop)
{
    const int left = (desktop.width() - window.width()) / 2;
    const int top = (desktop.height() - window.height()) / 2;
    return QPoint(left < 0 ? 0 : left, top < 0 ? 0 : top);
}

// The window's top-most child, over its whole area and deaf to the mouse. It
// paints nothing itself; since it paints after every other widget of a
// repaint, its turn is where the freshly painted pixels are looked at.
class KeyPass : public QWidget {
public:
    explicit KeyPass(KeyedWindow* window) : QWidget(window), window_(window)
    {
        setObjectName("KeyPass");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
    }

protected:
    void paintEvent(QPaintEvent* event) override { window_->keyOut(event->region()); }

private:
    KeyedWindow* window_;
};

namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The device pixels a region of window coordinates touches, with a pixel to
// spare: at a fractional scale an edge may land either side of a device pixel.
QRect DeviceArea(const QRect& logical, qreal dpr, const QRect& bounds)
{
    const int left = static_cast<int>(std::floor(logical.left() * dpr)) - 1;
    const int top = static_cast<int>(std::floor(logical.top() * dpr)) - 1;
    const int right = static_cast<int>(std::ceil((logical.right() + 1) * dpr)) + 1;
    const int bottom = static_cast<int>(std::ceil((logical.bottom() + 1) * dpr)) + 1;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & bounds;
}

// The shape in device pixels straight to the X server: QWindow::setMask takes
// window coordinates and scales them, which at scale 1.5 or 2 cannot follow a
// rounded outline pixel for pixel.
void SetXShape(WId window, const QRegion& shape)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<std::size_t>(shape.rectCount()));
    for (const QRect& r : shape)
        rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                         static_cast<uint16_t>(r.height())});
    // An empty shape would leave nothing to expose, and so nothing would ever be
    // painted; one pixel of a corner stands in for it.
    if (rects.empty())
        rects.push_back({0, 0, 1, 1});
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                         static_cast<xcb_window_t>(window), 0, 0, static_cast<uint32_t>(rects.size()), rects.data());
}

// An RGB32 picture in pages of its own, handed back to the system as soon as
// it goes. The heap would keep a whole window's worth of pixels for good once
// the picture is freed in its middle.
class ScratchPixels {
public:
    explicit ScratchPixels(QSize size) : size_(size), bytes_(std::size_t(size.width()) * 4 * std::size_t(size.height()))
    {
        if (bytes_ > 0) {
            void* pages =
                ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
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
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | extraFlags),
      key_(key),
      keying_(QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? Keying::Alpha : Keying::Shape)
{
    setFixedSize(size);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, key_);
    setPalette(pal);
    // A translucent window gets a backing store with alpha, cleared to
    // transparent before each repaint.
    if (keying_ == Keying::Alpha)
        setAttribute(Qt::WA_TranslucentBackground);
    pass_ = new KeyPass(this);

    clock_.start();
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &KeyedWindow::deliverFrame);
}

KeyedWindow::~KeyedWindow() = default;

bool KeyedWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Controls added later would stack above the key pass and paint after it.
        if (pass_ && static_cast<QChildEvent*>(event)->child() != pass_)
            QMetaObject::invokeMethod(pass_, &QWidget::raise, Qt::QueuedConnection);
        break;
    case QEvent::UpdateRequest: {
        // One repaint a frame: an update request that comes sooner waits for
        // the frame's time, and the dirty areas gathered meanwhile paint together.
        const qreal hz = screen() ? screen()->refreshRate() : 60.0;
        const qint64 frame = static_cast<qint64>(1e9 / qBound(24.0, hz, 240.0));
        const qint64 now = clock_.nsecsElapsed();
        if (lastFrame_ >= 0 && now - lastFrame_ < frame) {
            if (!frameTimer_.isActive())
                frameTimer_.start(static_cast<int>((lastFrame_ + frame - now + 999999) / 1000000));
            return true;
        }
        lastFrame_ = now;
        frameTimer_.stop();
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void KeyedWindow::deliverFrame()
{
    QEvent request(QEvent::UpdateRequest);
    lastFrame_ = -1;
    QCoreApplication::sendEvent(this, &request);
}

void KeyedWindow::setVisible(bool visible)
{
    // The place is set before the native window exists, so the window is made
    // there and mapped there, and never moves. Moved in its show event (the
    // native window made, not yet mapped), it asked the window manager to
    // move it, and Qt learned where it went from the answer: a configure
    // event whose position Qt looks up when it handles the event. Handled
    // while the manager is putting the window into its frame, before it
    // has moved the frame, the lookup gives (0, 0); nothing moves after that
    // as far as the manager can tell, so nothing tells Qt again, and every
    // position the program gives out, a screen reader's included, stays off
    // by the window's place.
    if (visible && !placed_) {
        placed_ = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize desktop = screen ? screen->virtualGeometry().size() : QSize();
        move(CenterOnDesktop(size(), desktop));
    }
    QWidget::setVisible(visible);
}

void KeyedWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    pass_->raise();
    // The shape must be in place before the window is first mapped, so the
    // key-coloured corners never flash on screen. A translucent window needs
    // nothing before its first frame.
    if (keying_ == Keying::Shape) {
        if (outline_)
            shapeFromOutline();
        else
            refreshShape();
    }
    takeAhead_ = nullptr;
}

void KeyedWindow::setOutlineAhead(qreal ratio, std::function<OpacityMap()> take)
{
    aheadRatio_ = ratio;
    takeAhead_ = std::move(take);
}

void KeyedWindow::refreshShape()
{
    // The picture is needed only until it is sorted into the opacity map, so
    // it lives no longer than this. A window never shown holds neither.
    const qreal dpr = devicePixelRatioF();
    const ScratchPixels pixels((QSizeF(size()) * dpr).toSize());
    QImage shot = pixels.image();
    shot.setDevicePixelRatio(dpr);
    rendering_ = true;
    render(&shot, QPoint(), QRegion(), DrawWindowBackground | DrawChildren | IgnoreMask);
    rendering_ = false;
    scan(shot, shot.rect());
    applyShape();
}

OpacityMap OpacityOfCoverage(QImage coverage, qreal ratio)
{
    const int width = coverage.width();
    for (int y = 0; y < coverage.height(); ++y) {
        uchar* line = coverage.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = line[x] != 0;
    }
    coverage.setDevicePixelRatio(1);
    coverage.reinterpretAsFormat(QImage::Format_Grayscale8);
    OpacityMap map;
    map.ratio = ratio;
    map.region = RegionOfMarks(coverage);
    map.marks = std::move(coverage);
    return map;
}

OpacityMap KeyedWindow::outlineOpacity()
{
    // Only coverage matters here: the outline is drawn into the opacity map
    // itself, as alpha over nothing, and every pixel it touches shows.
    const qreal dpr = devicePixelRatioF();
    QImage coverage((QSizeF(size()) * dpr).toSize(), QImage::Format_Alpha8);
    coverage.fill(0);
    coverage.setDevicePixelRatio(dpr);
    rendering_ = true;
    outline_->render(&coverage, outline_->mapTo(this, QPoint()), QRegion(), IgnoreMask);
    rendering_ = false;
    return OpacityOfCoverage(std::move(coverage), dpr);
}

void KeyedWindow::shapeFromOutline()
{
    // The map made ahead, where it was made for this ratio; the outline
    // rendered now otherwise.
    OpacityMap map = takeAhead_ && aheadRatio_ == devicePixelRatioF() ? takeAhead_() : outlineOpacity();
    opaque_ = std::move(map.marks);
    shapeChanged_ = true;
    applyShape(&map.region);
}

// What a repaint just put into the backing store, before it goes to the screen.
void KeyedWindow::keyOut(const QRegion& painted)
{
    if (rendering_)
        return;
    QBackingStore* store = backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(device);
    const qreal dpr = image->devicePixelRatio();
    for (const QRect& r : painted)
        scan(*image, DeviceArea(r, dpr, image->rect()));
    applyShape();
    // The paint is flushed to the screen before queued calls run.
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        QMetaObject::invokeMethod(this, &KeyedWindow::firstFrameShown, Qt::QueuedConnection);
    }
}

namespace {

// Marks each pixel of a row 1 where it is not the key colour and 0 where it is,
// and tells whether any mark changed (nonzero). Sixteen pixels a step where
// the processor has SSE2 (every x86-64 does): a repaint at the screen's rate
// passes every painted pixel through here.
uchar SortRow(const QRgb* pixels, uchar* marks, int count, QRgb key)
{
    uchar changed = 0;
    int x = 0;
#ifdef __SSE2__
    if (count >= 16) {
        const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
        const __m128i keyed = _mm_set1_epi32(static_cast<int>(key));
        const __m128i one = _mm_set1_epi8(1);
        __m128i differ = _mm_setzero_si128();
        auto step = [&](int at) {
            __m128i eq[4];
            for (int i = 0; i < 4; ++i) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at + 4 * i));
                eq[i] = _mm_cmpeq_epi32(_mm_and_si128(p, rgb), keyed);
            }
            // -1 where the pixel is the key, 0 elsewhere; one more gives the marks.
            const __m128i isKey = _mm_packs_epi16(_mm_packs_epi32(eq[0], eq[1]), _mm_packs_epi32(eq[2], eq[3]));
            const __m128i shows = _mm_add_epi8(isKey, one);
            auto* to = reinterpret_cast<__m128i*>(marks + at);
            differ = _mm_or_si128(differ, _mm_xor_si128(_mm_loadu_si128(to), shows));
            _mm_storeu_si128(to, shows);
        };
        for (; x + 16 <= count; x += 16)
            step(x);
        // The last few pixels as the last sixteen: those done twice come out the same.
        if (x < count)
            step(count - 16);
        return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) != 0xFFFF;
    }
#endif
    for (; x < count; ++x) {
        const uchar shows = (pixels[x] & 0x00FFFFFF) != key;
        changed |= marks[x] ^ shows;
        marks[x] = shows;
    }
    return changed;
}

}  // namespace

// Brings the opacity map up to date over an area of device pixels; in a
// translucent image the key-coloured pixels are made transparent as well.
void KeyedWindow::scan(QImage& image, const QRect& area)
{
    if (opaque_.size() != image.size()) {
        opaque_ = QImage(image.size(), QImage::Format_Grayscale8);
        opaque_.fill(0);
        shapeChanged_ = true;
    }
    const QRgb key = key_.rgb() & 0x00FFFFFF;
    const bool clear = keying_ == Keying::Alpha && image.hasAlphaChannel() &&
                       image.format() == QImage::Format_ARGB32_Premultiplied;
    uchar changed = 0;
    // Written in place: detaching would leave the platform's buffer as it was.
    auto* pixels = const_cast<uchar*>(image.constBits());
    uchar* marks = opaque_.bits();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels + std::size_t(y) * std::size_t(image.bytesPerLine()));
        uchar* dst = marks + std::size_t(y) * std::size_t(opaque_.bytesPerLine());
        if (!clear) {
            changed |= SortRow(line + area.left(), dst + area.left(), area.width(), key);
            continue;
        }
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = line[x];
            uchar shows = (pixel & 0x00FFFFFF) != key;
            if (!shows && qAlpha(pixel) == 255)
                line[x] = 0;
            shows = shows && qAlpha(pixel) != 0;
            changed |= dst[x] ^ shows;
            dst[x] = shows;
        }
    }
    shapeChanged_ |= changed != 0;
}

QRegion RegionOfMarks(const QImage& marks)
{
    // Region of the opaque pixels, built row by row from runs; rows of runs
    // in order are already the banded form a region keeps, and a row with the
    // same runs as the one above only makes that band taller.
    std::vector<QRect> runs;
    std::size_t bandStart = 0;  // the first run of the band above
    const int w = marks.width();
    const uchar* above = nullptr;
    for (int y = 0; y < marks.height(); ++y) {
        const uchar* line = marks.constScanLine(y);
        // Most rows repeat the row above: their runs need not be looked for.
        if (above && std::memcmp(line, above, static_cast<std::size_t>(w)) == 0) {
            for (std::size_t i = bandStart; i < runs.size(); ++i)
                runs[i].setBottom(y);
            continue;
        }
        above = line;
        const std::size_t rowStart = runs.size();
        int x = 0;
        while (x < w) {
            while (x < w && !line[x])
                ++x;
            const int start = x;
            while (x < w && line[x])
                ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
        const std::size_t count = runs.size() - rowStart;
        const bool sameAsAbove = rowStart > bandStart && count == rowStart - bandStart &&
                                 runs[bandStart].bottom() == y - 1 &&
                                 std::equal(runs.begin() + std::ptrdiff_t(rowStart), runs.end(),
                                            runs.begin() + std::ptrdiff_t(bandStart), [](const QRect& a, const QRect& b) {
                                                return a.left() == b.left() && a.right() == b.right();
                                            });
        if (sameAsAbove) {
            runs.resize(rowStart);
            for (std::size_t i = bandStart; i < rowStart; ++i)
                runs[i].setBottom(y);
        } else {
            bandStart = rowStart;
        }
    }
    QRegion shape;
    shape.setRects(runs.data(), static_cast<int>(runs.size()));
    return shape;
}

void KeyedWindow::applyShape(const QRegion* known)
{
    // A window shown again after it was closed may have a fresh native window,
    // which has no shape yet.
    const WId native = keying_ == Keying::Shape ? winId() : 0;
    if (!shapeChanged_ && native == shapedWindow_)
        return;
    shapeChanged_ = false;
    shapedWindow_ = native;

    shape_ = known ? *known : RegionOfMarks(opaque_);
    if (keying_ == Keying::Alpha)
        return;
    // The shape goes to the native window only. A widget mask would also clip
    // Qt's painting, and an area outside it would then never repaint - so a
    // control that stops painting in the key colour could never show again.
    if (OnX11()) {
        SetXShape(winId(), shape_);
    } else if (QWindow* native = windowHandle()) {
        native->setMask(shape_.isEmpty() ? QRegion(0, 0, 1, 1) : shape_);
    }
}

}  // namespace kit
