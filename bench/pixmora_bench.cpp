// Pixmora: what opening a picture costs, from the dialog's return to the
// first painted picture area (or the error box's message).
//
// ratio_first_paint_vs_libjpeg_scaled: load and first paint of a 6000 x 4000
//   photo-like JPEG (noise on gradients, quality 90, 4:2:0) through the
//   viewer's readers and picture area, against the reference: the same file
//   read with read(2) into a reused buffer and decoded by libjpeg-turbo itself
//   at the DCT scale that still covers the area (1/8 here), with the library's
//   default settings, into a reused pixel buffer. Best of alternating runs in
//   this process.
// hostile_peak_mb, hostile_worst_ms_vs_good_photo: files made to cost far
//   more than their size (run-length bitmaps and progressive JPEGs claiming
//   huge frames, icons holding huge PNGs, /dev/zero, /dev/urandom, a named
//   pipe), each opened in a fresh child of this process: the largest growth
//   of peak resident memory, and the slowest time against the good photo
//   above opened the same way.
// big_bitmap_ms, big_bitmap_peak_mb: an 8000 x 8000 24-bit bitmap, which
//   must still show, opened the same way.
//   pixmora_bench        (every file is made here, in a temporary folder)
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "core/errors.h"
#include "kit/pictures/jpegreader.h"
#include "kit/pictures/picturereaders.h"
#include "picture_fixtures.h"
#include "kit/controls/pictureview.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using fixtures::WithClaimedSize;

const QSize kArea(577, 266);

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

bool Save(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void Put32Be(Bytes& b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A bitmap file: a 40-byte header, `colors` grey palette entries, then `data`.
Bytes Bitmap(int width, int height, int bits, std::uint32_t compression, int colors, const Bytes& data)
{
    fixtures::Dib dib;
    dib.width = width;
    dib.height = height;
    dib.bits = bits;
    dib.compression = compression;
    for (int i = 0; i < colors; ++i)
        dib.palette.push_back(static_cast<std::uint32_t>(i * 0x010101));
    dib.colorsUsed = static_cast<std::uint32_t>(colors);
    dib.pixels = data;
    return fixtures::Bmp(dib);
}

void PngChunk(Bytes& b, const char* type, const Bytes& data)
{
    Put32Be(b, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    b.insert(b.end(), body.begin(), body.end());
    Put32Be(b, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG of zero bytes, deflated a row at a time: a gigabyte of pixels in
// about a megabyte.
Bytes ZeroPng(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, int bytesPerPixelTimes8)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32Be(ihdr, width);
    Put32Be(ihdr, height);
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colorType), 0, 0, 0});
    PngChunk(b, "IHDR", ihdr);
    z_stream z{};
    deflateInit(&z, 9);
    Bytes row(1 + (static_cast<std::size_t>(width) * bytesPerPixelTimes8 + 7) / 8, 0), idat, out(1 << 16);
    for (std::uint32_t y = 0; y <= height; ++y) {
        z.next_in = row.data();
        z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    PngChunk(b, "IDAT", idat);
    PngChunk(b, "IEND", {});
    return b;
}

Bytes IconHolding(const Bytes& image)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 1);
    b.insert(b.end(), {0, 0, 0, 0});
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, static_cast<std::uint32_t>(image.size()));
    Put32(b, 22);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// A JPEG written by libjpeg: smooth gradients with noise on top, so the coded
// data look like a photo's (defaults: 4:2:0, Huffman tables of the standard).
Bytes PhotoJpeg(int width, int height, int quality, bool progressive)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 15);
            row[3 * x] = static_cast<JSAMPLE>((x * 255 / width + n) & 255);
            row[3 * x + 1] = static_cast<JSAMPLE>((y * 255 / height + n) & 255);
            row[3 * x + 2] = static_cast<JSAMPLE>(((x + y) / 40 * 16 + n) & 255);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

// The reference: the file read into a reused buffer and decoded by
// libjpeg-turbo at the scale that covers the area, into reused pixels.
class LibjpegScaled {
public:
    QSize Decode(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        ::fstat(fd, &st);
        file_.resize(static_cast<std::size_t>(st.st_size));
        std::size_t filled = 0;
        while (filled < file_.size()) {
            const ssize_t n = ::read(fd, file_.data() + filled, file_.size() - filled);
            if (n <= 0)
                break;
            filled += static_cast<std::size_t>(n);
        }
        ::close(fd);

        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file_.data(), static_cast<unsigned long>(filled));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.scale_num = static_cast<unsigned>(kit::JpegReader::ScaleFor(
            QSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)), kArea));
        cinfo.scale_denom = 8;
        cinfo.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&cinfo);
        const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 4;
        pixels_.resize(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[16];
            for (int i = 0; i < 16; ++i)
                rows[i] = pixels_.data() + stride * std::min<std::size_t>(cinfo.output_scanline + i, cinfo.output_height - 1);
            jpeg_read_scanlines(&cinfo, rows, 16);
        }
        const QSize size(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        return size;
    }

private:
    Bytes file_, pixels_;
};

// What the viewer does with a chosen file, up to the painted area: the box
// for a failure would follow at once.
struct Viewer {
    kit::PictureReaders readers{kArea, 32};
    kit::PictureView view;

    Viewer() { view.resize(kArea); }

    // True when a picture shows.
    bool Open(const QString& path)
    {
        try {
            view.setGraphic(readers.For(path)->Load(path));
        } catch (const core::Error&) {
            return false;
        }
        view.grab();
        QCoreApplication::processEvents();
        return view.graphic().state() == kit::Graphic::State::Decoded;
    }
};

long StatusKb(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            kb = std::atol(line + std::strlen(field));
    if (f)
        std::fclose(f);
    return kb;
}

struct Cost {
    double ms = 0;
    double peakMb = 0;
    bool shown = false;
};

// Runs `job` in a fresh child process: its time, and how far it raised the
// child's peak resident memory above what the child held before.
Cost InChild(const std::function<bool()>& job)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        malloc_trim(0);
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);  // resets the peak to what is resident now
            std::fclose(f);
        }
        const long before = StatusKb("VmRSS:");
        Cost c;
        const auto start = Clock::now();
        c.shown = job();
        c.ms = Ms(start);
        c.peakMb = static_cast<double>(StatusKb("VmHWM:") - before) / 1024.0;
        [[maybe_unused]] const ssize_t written = ::write(fds[1], &c, sizeof c);
        ::_exit(0);
    }
    ::close(fds[1]);
    Cost c;
    [[maybe_unused]] const ssize_t got = ::read(fds[0], &c, sizeof c);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return c;
}

Cost Best(const std::function<bool()>& job, int runs)
{
    Cost best;
    best.ms = 1e9;
    for (int i = 0; i < runs; ++i) {
        const Cost c = InChild(job);
        best.ms = std::min(best.ms, c.ms);
        best.peakMb = std::max(best.peakMb, c.peakMb);
        best.shown = c.shown;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pixmora_bench_XXXXXX")
                                                                  : QDir::tempPath() + "/pixmora_bench_XXXXXX");
    auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    const QString photo = path("photo.jpg");
    Save(photo, PhotoJpeg(6000, 4000, 90, false));

    // Files that claim much and hold little, as anyone could hand them over.
    struct Hostile {
        const char* name;
        Bytes bytes;  // empty: made otherwise below
    };
    const Bytes smallProgressive = PhotoJpeg(64, 64, 90, true);
    std::vector<Hostile> hostile = {
        {"rle8_16384x16384.bmp", Bitmap(16384, 16384, 8, 1, 2, {})},
        {"rle4_16384x16384.bmp", Bitmap(16384, 16384, 4, 2, 2, {})},
        {"rle8_1x268435456.bmp", Bitmap(1, 268435456, 8, 1, 2, {})},
        {"rle8_8192x8192_black.bmp", Bitmap(8192, 8192, 8, 1, 2, {0, 1})},
        {"png1bit_16384x16384.ico", IconHolding(ZeroPng(16384, 16384, 1, 0, 1))},
        {"pngrgba_16384x16384.ico", IconHolding(ZeroPng(16384, 16384, 8, 6, 32))},
        {"progressive_16384x16384.jpg", WithClaimedSize(smallProgressive, 16384, 16384)},
        {"progressive_16384x8192.jpg", WithClaimedSize(smallProgressive, 16384, 8192)},
        {"baseline_16384x8192.jpg", WithClaimedSize(PhotoJpeg(64, 64, 90, false), 16384, 8192)},
        {"zero.bmp", {}},
        {"random.jpg", {}},
        {"pipe.bmp", {}},
    };
    for (const Hostile& h : hostile)
        if (!h.bytes.empty())
            Save(path(h.name), h.bytes);
    QFile::link("/dev/zero", path("zero.bmp"));
    QFile::link("/dev/urandom", path("random.jpg"));
    ::mkfifo(QFile::encodeName(path("pipe.bmp")).constData(), 0600);

    // Everything that opens a picture in a child comes first: the children
    // must not inherit worker threads of Qt's image scaling.
    Viewer viewer;
    const Cost good = Best([&] { return viewer.Open(photo); }, 5);
    if (!good.shown) {
        std::fprintf(stderr, "the photo did not show\n");
        return 1;
    }
    double worstMs = 0, worstPeak = 0;
    for (const Hostile& h : hostile) {
        const Cost c = Best([&] { return viewer.Open(path(h.name)); }, 3);
        std::printf("hostile_ms.%s: %.1f\n", h.name, c.ms);
        std::printf("hostile_peak_mb.%s: %.1f\n", h.name, c.peakMb);
        worstMs = std::max(worstMs, c.ms);
        worstPeak = std::max(worstPeak, c.peakMb);
    }

    // A large real bitmap still shows, within the same budget.
    {
        const int side = 8000;
        const std::size_t stride = side * 3;
        Bytes pixels(stride * side);
        std::uint32_t noise = 1;
        for (std::size_t i = 0; i < pixels.size(); i += 61)
            pixels[i] = static_cast<std::uint8_t>((noise = noise * 1103515245u + 12345u) >> 24);
        Save(path("big.bmp"), Bitmap(side, side, 24, 0, 0, pixels));
    }
    const Cost big = Best([&] { return viewer.Open(path("big.bmp")); }, 3);
    QFile::remove(path("big.bmp"));

    // Load and first paint against libjpeg-turbo's own scaled decode.
    LibjpegScaled reference;
    double ours = 1e9, theirs = 1e9;
    for (int i = 0; i < 11; ++i) {
        viewer.view.setGraphic(kit::Graphic());
        auto start = Clock::now();
        if (!viewer.Open(photo))
            return 1;
        ours = std::min(ours, Ms(start));
        start = Clock::now();
        reference.Decode(photo);
        theirs = std::min(theirs, Ms(start));
    }

    std::printf("first_paint_ms: %.1f\n", ours);
    std::printf("libjpeg_scaled_ms: %.1f\n", theirs);
    std::printf("ratio_first_paint_vs_libjpeg_scaled: %.3f\n", ours / theirs);
    std::printf("good_photo_ms: %.1f\n", good.ms);
    std::printf("good_photo_peak_mb: %.1f\n", good.peakMb);
    std::printf("big_bitmap_shown: %d\n", big.shown ? 1 : 0);
    std::printf("big_bitmap_ms: %.1f\n", big.ms);
    std::printf("big_bitmap_peak_mb: %.1f\n", big.peakMb);
    std::printf("hostile_peak_mb: %.1f\n", worstPeak);
    std::printf("hostile_worst_ms_vs_good_photo: %.3f\n", worstMs / good.ms);
    return 0;
}
