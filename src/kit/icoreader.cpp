#include "kit/icoreader.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "core/errors.h"
#include "kit/bmpreader.h"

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

QImage DecodePng(std::span<const std::uint8_t> data)
{
    if (data.size() < 24)
        Invalid();
    const std::uint64_t w = U32BigEndian(data, 16), h = U32BigEndian(data, 20);
    if (w == 0 || h == 0 || w * h > kMaxPicturePixels)
        Invalid();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                                     static_cast<qsizetype>(data.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Qt refuses on its own what exceeds its allocation limit; our pixel limit
    // may allow more, so the limit follows the picture (8 bytes a pixel at most).
    reader.setAllocationLimit(static_cast<int>(std::min<std::uint64_t>(w * h * 8 / (1024 * 1024) + 1, 1u << 30)));
    QImage image = reader.read();
    if (image.isNull())
        Invalid();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage DecodeDib(std::span<const std::uint8_t> data)
{
    dib::Info info;
    std::vector<QRgb> palette;
    QImage image;
    std::size_t maskAt = 0;
    try {
        info = dib::ReadInfo(data);
        // The header counts the rows of the colour image and of the mask.
        info.height /= 2;
        if (info.height == 0 || info.compression == dib::Rle4 || info.compression == dib::Rle8)
            Invalid();
        if (info.bitCount == 32)
            info.alphaMask = 0xFF000000;
        palette = dib::ReadPalette(info, data);
        const auto pixels = data.subspan(info.PaletteEnd());
        image = dib::DecodePixels(info, palette, pixels);
        maskAt = info.PaletteEnd() + info.Stride() * static_cast<std::uint64_t>(info.height);
    } catch (const core::Error&) {
        Invalid();
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc();

    // A 32-bit image carries its own alpha channel; older icons (and 32-bit
    // ones whose alpha is all zero) use the mask: a set bit is transparent.
    if (info.bitCount == 32) {
        bool anyAlpha = false;
        for (int y = 0; y < image.height() && !anyAlpha; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width() && !anyAlpha; ++x)
                anyAlpha = qAlpha(row[x]) != 0;
        }
        if (anyAlpha)
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const std::uint64_t maskStride = ((static_cast<std::uint64_t>(info.width) + 31) / 32) * 4;
    for (std::int64_t r = 0; r < info.height; ++r) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(info.topDown ? r : info.height - 1 - r)));
        const std::uint64_t rowAt = maskAt + maskStride * static_cast<std::uint64_t>(r);
        for (std::int64_t x = 0; x < info.width; ++x) {
            const std::uint64_t at = rowAt + static_cast<std::uint64_t>(x >> 3);
            // A mask cut off at the end of the file leaves the rest opaque.
            const bool transparent = at < data.size() && (data[at] >> (7 - (x & 7)) & 1);
            row[x] = transparent ? qRgba(0, 0, 0, 0) : (row[x] | 0xFF000000u);
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::string IcoReader::InvalidMessage() const { return kInvalidIcon; }

Graphic IcoReader::Read(std::span<const std::uint8_t> bytes) const
{
    if (bytes.size() < 6)
        throw core::Error("Stream read error");
    const std::uint16_t type = U16(bytes, 2);
    if (type > 1)
        Invalid();
    if (type == 0)
        return Graphic::Decoded(StandardApplicationIcon(), Graphic::Fit::NaturalSize);
    auto data = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    const int depth = screenDepth_;
    return Graphic::Pending([data, depth](QSize) { return DecodeIcon(*data, depth); }, Graphic::Fit::NaturalSize);
}

QImage IcoReader::DecodeIcon(std::span<const std::uint8_t> bytes, int screenDepth)
{
    if (bytes.size() < 6)
        Invalid();
    const std::vector<Entry> entries = ReadDirectory(bytes);
    const Entry* chosen = Choose(entries, screenDepth);
    if (!chosen)
        Invalid();
    return IsPng(chosen->data) ? DecodePng(chosen->data) : DecodeDib(chosen->data);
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
