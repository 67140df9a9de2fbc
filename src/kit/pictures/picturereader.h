#pragma once
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/pictures/graphic.h"

namespace kit {

// Pictures come from files anyone may hand us: no reader trusts a size it
// reads, and a picture costs what its file holds and what its area shows, not
// what its header claims.
//
// Bitmaps and JPEG photos are read in bands and averaged or DCT-scaled down
// to their area as they come, so their width and height are limited only by
// their formats. What bounds the work is the file: every byte of it is read
// and decoded, so files longer than this are refused before they are read,
// with the reader's TooLargeMessage(). A 10000 x 8000 bitmap of 24 bits a
// pixel and an 8000 x 8000 one of 32 bits still fit.
inline constexpr std::uint64_t kMaxPictureFileBytes = 256ull << 20;
// Icons are decoded whole: a PNG image inside one may not hold more pixels.
inline constexpr std::uint64_t kMaxPicturePixels = 1ull << 27;  // 128 Mi: 16384 x 8192
// What one picture may hold at once while it is read and decoded, its file's
// bytes included.
inline constexpr std::uint64_t kPictureMemoryBudget = 288ull << 20;

// One reader per picture kind. Failures throw core::Error with the program's
// message (the error box adds the full stop).
class PictureReader {
public:
    virtual ~PictureReader() = default;

    // The picture in a file's bytes; a reader that decodes later keeps them.
    virtual Graphic Read(std::vector<std::uint8_t> bytes) const = 0;
    // The message for a picture too large to show: a file longer than
    // kMaxPictureFileBytes, or one whose decoding would cost more than a
    // reader allows. The file may well be valid, so it is not called invalid.
    virtual std::string TooLargeMessage() const { return "Out of memory"; }

    // Reads the file and then its picture. A file that cannot be opened, and
    // anything but a regular file (a pipe, a device, a socket), fails with
    // "Cannot open file "<path>". <system's reason>"; a file longer than
    // kMaxPictureFileBytes with TooLargeMessage().
    virtual Graphic Load(const QString& path) const;
};

// A regular file, open for reading until destroyed. Opening throws the
// "Cannot open file" failure when the file cannot be opened or is no regular
// file, and never waits for a writer or a device.
class PictureFile {
public:
    explicit PictureFile(const QString& path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    std::uint64_t size() const { return size_; }
    // Fills `into` from `offset` on; a file that ends before is a "Stream
    // read error".
    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const;
    // The whole file, at most `limit` bytes: nothing when it is longer.
    std::optional<std::vector<std::uint8_t>> ReadAll(std::uint64_t limit) const;

private:
    QString path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The whole of a regular file, at most `limit` bytes: nothing when it is
// longer. Throws as PictureFile does.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const QString& path, std::uint64_t limit);

}  // namespace kit
