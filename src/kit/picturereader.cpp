/*
 * Reads a file into memory under a byte limit and hands the bytes to the reader's own Read. System
 * failures become the "Cannot open file" error with the system's reason. A file that is too long
 * comes back as an empty optional instead, which Load turns into the reader's InvalidMessage.
 */
#include "kit/picturereader.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "kit/text.h"

namespace kit {
namespace {

[[noreturn]] void ThrowCannotOpen(const QString& path, int error)
{
    std::string reason = std::strerror(error);
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    throw core::Error("Cannot open file \"" + FromQt(path) + "\". " + reason);
}

// Closes the descriptor however the read ends.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const QString& path, std::uint64_t limit)
{
    Fd file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        ThrowCannotOpen(path, errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        ThrowCannotOpen(path, errno);
    // A directory opens for reading without error, so it is refused here with the reason a read
    // would give.
    if (S_ISDIR(st.st_mode))
        ThrowCannotOpen(path, EISDIR);
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit)
        return std::nullopt;

    std::vector<std::uint8_t> bytes;
    // The size is a hint that saves regrowth; the loop still counts what really arrives, since the
    // file may change meanwhile.
    if (S_ISREG(st.st_mode))
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal that interrupts the read is no failure; the read is tried again.
            if (errno == EINTR)
                continue;
            ThrowCannotOpen(path, errno);
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > limit)
            return std::nullopt;  // a file that grew, or a pipe without end
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

Graphic PictureReader::Load(const QString& path) const
{
    const auto bytes = ReadFileBytes(path, kMaxPictureFileBytes);
    if (!bytes)
        throw core::Error(InvalidMessage());
    return Read(*bytes);
}

}  // namespace kit
