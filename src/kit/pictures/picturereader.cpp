#include "kit/pictures/picturereader.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "kit/text/text.h"

namespace kit {
namespace {

[[noreturn]] void ThrowCannotOpen(const QString& path, int error)
{
    std::string reason = std::strerror(error);
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    throw core::Error("Cannot open file \"" + FromQt(path) + "\". " + reason);
}

// A pipe, device or socket has no picture to read: /dev/zero never ends and
// a named pipe waits for a writer. They are refused as "Operation not
// supported", in the same words as a folder ("Is a directory").
[[noreturn]] void ThrowNotRegular(const QString& path, mode_t mode)
{
    ThrowCannotOpen(path, S_ISDIR(mode) ? EISDIR : ENOTSUP);
}

}  // namespace

PictureFile::PictureFile(const QString& path) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a socket fails with a misleading
    // reason, and opening some devices has effects of its own.
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        ThrowNotRegular(path, st.st_mode);
    // Non-blocking, so that a file swapped for a pipe meanwhile cannot make
    // the open wait; the descriptor's own kind is what counts.
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0)
        ThrowCannotOpen(path, errno);
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        ::close(fd_);
        ThrowCannotOpen(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        ThrowNotRegular(path, st.st_mode);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
}

PictureFile::~PictureFile() { ::close(fd_); }

void PictureFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const
{
    std::size_t filled = 0;
    while (filled < into.size()) {
        const ssize_t n = ::pread(fd_, into.data() + filled, into.size() - filled, static_cast<off_t>(offset + filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowCannotOpen(path_, errno);
        }
        if (n == 0)
            throw core::Error("Stream read error");
        filled += static_cast<std::size_t>(n);
    }
}

std::optional<std::vector<std::uint8_t>> PictureFile::ReadAll(std::uint64_t limit) const
{
    if (size_ > limit)
        return std::nullopt;
    // Sized by the file; one byte more tells a file that grew meanwhile.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > limit)
                return std::nullopt;
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, static_cast<std::size_t>(limit) + 1));
        }
        const ssize_t n = ::pread(fd_, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowCannotOpen(path_, errno);
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > limit)
        return std::nullopt;
    bytes.resize(filled);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const QString& path, std::uint64_t limit)
{
    return PictureFile(path).ReadAll(limit);
}

Graphic PictureReader::Load(const QString& path) const
{
    auto bytes = ReadFileBytes(path, kMaxPictureFileBytes);
    if (!bytes)
        throw core::Error(TooLargeMessage());
    return Read(std::move(*bytes));
}

}  // namespace kit
