#include "kit/pictures/icoreader.h"

#include <QPainter>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "core/errors.h"
#include "kit/pictures/bmpreader.h"

#include <png.h>

namespace kit {
namespace {

const char kInvalidIcon[] = "Icon image is not valid";

[[noreturn]] void Invalid() { throw core::Error(kInvalidIcon); }

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint32_t U32BigEndian(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]);
}

const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(std::span<const std::uint8_t> image)
{
    return image.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, image.begin());
}

// One image of the directory, described by its own header where it has one:
// directory entries are often wrong about depth and sometimes about size.
struct Entry {
    std::span<const std::uint8_t> data;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits = 0;
};

std::vector<Entry> ReadDirectory(std::span<const std::uint8_t> b)
{
    const std::size_t count = U16(b, 4);
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count && 6 + 16 * (i + 1) <= b.size(); ++i) {
        const std::size_t at = 6 + 16 * i;
        const std::uint32_t size = U32(b, at + 8), offset = U32(b, at + 12);
        if (offset >= b.size())
            continue;
        Entry e;
        // An image said to run past the end of the file keeps what is there.
        e.data = b.subspan(offset, std::min<std::size_t>(size, b.size() - offset));
        e.width = b[at] ? b[at] : 256;
        e.height = b[at + 1] ? b[at + 1] : 256;
        e.bits = U16(b, at + 6);
        if (IsPng(e.data) && e.data.size() >= 24) {
            e.width = U32BigEndian(e.data, 16);
            e.height = U32BigEndian(e.data, 20);
            e.bits = 32;
        } else if (e.data.size() >= 16 && U32(e.data, 0) >= 40) {
            e.width = static_cast<std::int32_t>(U32(e.data, 4));
            e.height = static_cast<std::int32_t>(U32(e.data, 8)) / 2;
            e.bits = U16(e.data, 14);
        }
        entries.push_back(e);
    }
    return entries;
}

// Nearest to 32 x 32 first; among equal sizes the deepest image the screen
// shows, and an image deeper than the screen only when nothing else is left.
const Entry* Choose(const std::vector<Entry>& entries, int screenDepth)
{
    // A true-colour screen shows 32-bit icons with their alpha channel.
    const int depth = screenDepth >= 24 ? 32 : screenDepth;
    const Entry* best = nullptr;
    std::int64_t bestDistance = 0, bestDepthCost = 0;
    for (const Entry& e : entries) {
        const std::int64_t distance = std::llabs(e.width - 32) + std::llabs(e.height - 32);
        const std::int64_t depthCost = e.bits <= depth ? depth - e.bits : 1000 + e.bits;
        if (!best || distance < bestDistance || (distance == bestDistance && depthCost < bestDepthCost)) {
            best = &e;
            bestDistance = distance;
            bestDepthCost = depthCost;
        }
    }
    return best;
}

// The largest PNG image an icon may hold: its rows are read into a buffer a
// row at a time, and an interlaced one is read whole to reach its first rows.
constexpr std::uint32_t kMaxPngSide = 1u << 16;
constexpr std::uint64_t kMaxInterlacedPngPixels = 1u << 22;

// A PNG image read through libpng. Each step returns false after a libpng
// error; the steps keep C++ objects with destructors out of the stretch
// between setjmp and the jump.
class PngDecoder {
public:
    explicit PngDecoder(std::span<const std::uint8_t> data) : data_(data)
    {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
        if (png_)
            info_ = png_create_info_struct(png_);
    }
    ~PngDecoder() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Reads the header and sets the output to 8-bit blue, green, red, alpha
    // in memory order, Qt's ARGB32 on a little-endian machine.
    bool Start()
    {
        if (!info_ || setjmp(png_jmpbuf(png_)) != 0)
            return false;
        png_set_read_fn(png_, this, OnRead);
        png_read_info(png_, info_);
        width_ = png_get_image_width(png_, info_);
        height_ = png_get_image_height(png_, info_);
        const bool interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
        if (width_ == 0 || height_ == 0 || width_ > kMaxPngSide || height_ > kMaxPngSide ||
            static_cast<std::uint64_t>(width_) * height_ > kMaxPicturePixels ||
            (interlaced && static_cast<std::uint64_t>(width_) * height_ > kMaxInterlacedPngPixels))
            return false;
        const int type = png_get_color_type(png_, info_);
        png_set_expand(png_);
        png_set_strip_16(png_);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png_);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png_);
        png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
#else
        png_set_swap_alpha(png_);
        png_set_add_alpha(png_, 0xFF, PNG_FILLER_BEFORE);
#endif
        passes_ = png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        return png_get_rowbytes(png_, info_) == static_cast<std::size_t>(width_) * 4;
    }

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    int passes() const { return passes_; }

    // The next row of the present pass into `row` (width() pixels); an
    // interlaced image's later passes fill in what `row` already holds.
    bool ReadRow(std::uint8_t* row)
    {
        if (setjmp(png_jmpbuf(png_)) != 0)
            return false;
        png_read_row(png_, row, nullptr);
        return true;
    }

private:
    static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void OnWarning(png_structp, png_const_charp) {}
    static void OnRead(png_structp png, png_bytep out, png_size_t length)
    {
        auto* self = static_cast<PngDecoder*>(png_get_io_ptr(png));
        if (self->data_.size() - self->at_ < length)
            png_error(png, "cut off");
        std::memcpy(out, self->data_.data() + self->at_, length);
        self->at_ += length;
    }

    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::uint32_t width_ = 0, height_ = 0;
    int passes_ = 1;
};

// Turns a decoded image into the premultiplied form it is drawn in; a
// conversion that cannot get its memory is an allocation failure.
QImage ForDrawing(const QImage& image)
{
    QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull())
        throw std::bad_alloc();
    return converted;
}

// Icons are drawn at their own size from the area's top-left corner: only
// the rows and columns inside `area` are decoded (an empty area: all). A
// plain PNG is read no further than its last shown row.
QImage DecodePng(std::span<const std::uint8_t> data, QSize area)
{
    PngDecoder png(data);
    if (!png.Start())
        Invalid();
    const int width = static_cast<int>(area.isEmpty() ? png.width() : std::min<std::uint32_t>(png.width(), area.width()));
    const int height =
        static_cast<int>(area.isEmpty() ? png.height() : std::min<std::uint32_t>(png.height(), area.height()));
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(png.width()) * 4);
    if (png.passes() == 1) {
        for (int y = 0; y < height; ++y) {
            if (!png.ReadRow(row.data()))
                Invalid();
            std::memcpy(image.scanLine(y), row.data(), static_cast<std::size_t>(width) * 4);
        }
        return ForDrawing(image);
    }
    // Each pass of an interlaced image adds pixels to every row, so the rows
    // are kept whole (their number is bounded above) until the last pass.
    std::vector<std::uint8_t> rows(row.size() * png.height());
    for (int pass = 0; pass < png.passes(); ++pass)
        for (std::uint32_t y = 0; y < png.height(); ++y)
            if (!png.ReadRow(rows.data() + row.size() * y))
                Invalid();
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rows.data() + row.size() * static_cast<std::size_t>(y),
                    static_cast<std::size_t>(width) * 4);
    return ForDrawing(image);
}

QImage DecodeDib(std::span<const std::uint8_t> data, QSize area)
{
    dib::Info info;
    std::vector<QRgb> palette;
    QImage image;
    std::size_t maskAt = 0;
    std::span<const std::uint8_t> pixels;
    try {
        info = dib::ReadInfo(data);
        // The header counts the rows of the colour image and of the mask.
        info.height /= 2;
        if (info.height == 0 || info.compression == dib::Rle4 || info.compression == dib::Rle8)
            Invalid();
        if (info.bitCount == 32)
            info.alphaMask = 0xFF000000;
        palette = dib::ReadPalette(info, data);
        pixels = data.subspan(info.PaletteEnd());
        image = dib::DecodeCorner(info, palette, pixels, area);
        maskAt = info.PaletteEnd() + info.Stride() * static_cast<std::uint64_t>(info.height);
    } catch (const core::Error&) {
        Invalid();
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc();

    // A 32-bit image carries its own alpha channel; older icons (and 32-bit
    // ones whose alpha is all zero in the whole image, shown or not) use the
    // mask: a set bit is transparent.
    if (info.bitCount == 32) {
        bool anyAlpha = false;
        const std::uint64_t stride = info.Stride();
        for (std::int64_t r = 0; r < info.height && !anyAlpha; ++r) {
            const std::uint8_t* row = pixels.data() + stride * static_cast<std::uint64_t>(r);
            for (std::int64_t x = 0; x < info.width && !anyAlpha; ++x)
                anyAlpha = row[4 * x + 3] != 0;
        }
        if (anyAlpha)
            return ForDrawing(image);
    }
    const std::uint64_t maskStride = ((static_cast<std::uint64_t>(info.width) + 31) / 32) * 4;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint64_t stored = info.topDown ? y : static_cast<std::uint64_t>(info.height) - 1 - y;
        const std::uint64_t rowAt = maskAt + maskStride * stored;
        for (int x = 0; x < image.width(); ++x) {
            const std::uint64_t at = rowAt + static_cast<std::uint64_t>(x >> 3);
            // A mask cut off at the end of the file leaves the rest opaque.
            const bool transparent = at < data.size() && (data[at] >> (7 - (x & 7)) & 1);
            row[x] = transparent ? qRgba(0, 0, 0, 0) : (row[x] | 0xFF000000u);
        }
    }
    return ForDrawing(image);
}

}  // namespace

Graphic IcoReader::Read(std::vector<std::uint8_t> bytes) const
{
    if (bytes.size() < 6)
        throw core::Error("Stream read error");
    const std::uint16_t type = U16(bytes, 2);
    if (type > 1)
        Invalid();
    if (type == 0)
        return Graphic::Decoded(StandardApplicationIcon(), Graphic::Fit::NaturalSize);
    auto data = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const int depth = screenDepth_;
    return Graphic::Pending([data, depth](QSize area) { return DecodeIcon(*data, depth, area); },
                            Graphic::Fit::NaturalSize);
}

QImage IcoReader::DecodeIcon(std::span<const std::uint8_t> bytes, int screenDepth, QSize area)
{
    if (bytes.size() < 6)
        Invalid();
    const std::vector<Entry> entries = ReadDirectory(bytes);
    const Entry* chosen = Choose(entries, screenDepth);
    if (!chosen)
        Invalid();
    return IsPng(chosen->data) ? DecodePng(chosen->data, area) : DecodeDib(chosen->data, area);
}

QImage IcoReader::StandardApplicationIcon()
{
    // A small window: dark frame, blue title bar, white client area.
    QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.fillRect(1, 3, 30, 26, QColor(0, 0, 0));
    p.fillRect(2, 4, 28, 24, QColor(255, 255, 255));
    p.fillRect(2, 4, 28, 5, QColor(0, 0, 128));
    p.fillRect(24, 5, 5, 3, QColor(192, 192, 192));
    p.fillRect(2, 9, 28, 1, QColor(128, 128, 128));
    return icon;
}

}  // namespace kit
