// Pixmora: what opening a picture costs, from the dialog's return to the
// first painted picture area (or the error box's message).
//
// ratio_first_paint_vs_libjpeg_scaled: load and first paint of a 6000 x 4000
//   photo-like JPEG (noise on gradients, quality 90, 4:2:0) through the
//   viewer's readers and picture area, against the reference: the same file
//   read with read(2) into a reused buffer and decoded by libjpeg-turbo itself
//   at the DCT scale that still covers the area, which the reference works out
//   from the area on its own (1/8 for this photo), with the library's default
//   settings, into a reused pixel buffer. Best of alternating runs in this
//   process. Both must agree on the picture: the mean colour of the viewer's
//   decoded picture and of the reference's pixels, within 2 levels.
// x_copy_area_ms, x_copy_vs_first_paint: painting on an X server goes over
//   the connection (no shared memory), so a shown area costs one more copy
//   that the figures above leave out: 577 x 266 pixels of 32 bits sent with
//   XPutImage to a window on a private Xvfb and waited for (XSync), best of
//   runs, and its share of the first paint. Only printed when Xvfb starts.
// ratio_profiled_vs_plain_photo: load and first paint of the same photo
//   carrying a colour profile (an RGB one of wider primaries, made with
//   Little CMS) against the photo as it is; best of alternating runs. The
//   profiled photo must show in other colours than the plain one.
// ratio_profiled_first_paint_vs_libjpeg_lcms: the profiled photo's load and
//   first paint against the reference above with the profile applied the
//   plain way: read by libjpeg-turbo's jpeg_read_icc_profile and converted
//   to sRGB by Little CMS over the whole decoded picture, in place. Both
//   must agree on the mean colour within 2 levels.
// ratio_turned_vs_upright_photo: the same for the photo carrying an Exif
//   orientation that turns it a quarter, against a 4000 x 6000 photo stored
//   upright, which shows at the same size. Both must show at that size.
// hostile_peak_mb, hostile_worst_ms_vs_good_photo: files made to cost far
//   more than their size (run-length bitmaps and progressive or
//   arithmetic-coded JPEGs claiming huge frames, among them greyscale
//   progressive ones of a few KB with 6 and 100 scans over 16384 x 8192
//   pixels, icons holding huge PNGs, JPEGs whose 255 APP2 chunks hold a
//   16 MB colour profile, valid or not, /dev/zero, /dev/urandom, a named pipe,
//   baseline frames of 65500 x 65500 whose few bytes of data end in a
//   restart marker, progressive files followed by 4 and 64 MB of scan
//   headers no codec accepts, 64 MB run-length bitmaps of two-byte runs of
//   255 pixels, arithmetic-coded frames whose every block holds 63 large
//   coefficients), each opened in a fresh child of this process: the largest
//   growth of peak resident memory, and the slowest time against the good
//   photo above opened the same way. The progressive and arithmetic bombs
//   must be refused; the budget_edge_ files are the costliest the JPEG
//   reader's work budget still decodes, and must show, as must the restart,
//   run-length and profiled files.
// hostile_worst_cpu_ms: the most processor time any of them took, which is
//   to stay within 1000.
// large_ms.*, large_peak_mb.*: real, valid large pictures that must show,
//   opened the same way: an 8000 x 8000 and a 10000 x 8000 24-bit bitmap
//   (240 MB), a 20000 x 8000 baseline panorama, a 16384 x 16384 photo, a
//   CMYK baseline photo (58 MB), 255 MB bitmaps of 1, 4 and 8 bits a pixel
//   (wide, and 1024 pixels narrow) and 255 MB run-length bitmaps of two-byte
//   runs.
// large_worst_ms: the slowest of them, which is to stay within 4000.
// hostile_cpu_ms.*, large_cpu_ms.*: the processor time of the same opens,
//   which a machine busy with other work inflates less than the time.
//
// The program exits 1 when one of its own checks fails: a picture that must
// show does not, a bomb shows, or the reference disagrees with the viewer.
//   pixmora_bench        (every file is made here, in a temporary folder)
#include <QApplication>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "core/errors.h"
#include "kit/pictures/picturereaders.h"
#include "picture_fixtures.h"
#include "profile_fixtures.h"
#include "private_xserver.h"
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

// A 24-bit bitmap of noise on gradients, written a band of rows at a time,
// so that a 240 MB picture never sits in this process's memory; with `bits`
// 1, 4 or 8, one of noise over a grey colour table.
bool SaveBitmap24(const QString& path, int width, int height, int bits = 24)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    Bytes head = Bitmap(width, height, bits, 0, bits == 24 ? 0 : 1 << bits, {});
    const std::uint64_t fileSize = head.size() + stride * static_cast<std::uint64_t>(height);
    for (int i = 0; i < 4; ++i)
        head[static_cast<std::size_t>(2 + i)] = static_cast<std::uint8_t>(fileSize >> (8 * i));
    bool ok = f.write(reinterpret_cast<const char*>(head.data()), static_cast<qint64>(head.size())) ==
              static_cast<qint64>(head.size());
    Bytes band(static_cast<std::size_t>(stride) * 64);
    std::uint32_t noise = 1;
    for (int y = 0; y < height && ok; y += 64) {
        const int rows = std::min(64, height - y);
        for (int r = 0; r < rows; ++r) {
            std::uint8_t* row = band.data() + stride * static_cast<std::size_t>(r);
            if (bits != 24) {
                for (std::uint64_t i = 0; i < stride; ++i) {
                    noise = noise * 1103515245u + 12345u;
                    row[i] = static_cast<std::uint8_t>(noise >> 24);
                }
                continue;
            }
            for (int x = 0; x < width; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int n = static_cast<int>((noise >> 16) & 15);
                row[3 * x] = static_cast<std::uint8_t>(((x + y + r) / 40 * 16 + n) & 255);
                row[3 * x + 1] = static_cast<std::uint8_t>(((y + r) * 255 / height + n) & 255);
                row[3 * x + 2] = static_cast<std::uint8_t>((x * 255 / width + n) & 255);
            }
        }
        const auto bytes = static_cast<qint64>(stride) * rows;
        ok = f.write(reinterpret_cast<const char*>(band.data()), bytes) == bytes;
    }
    return ok;
}

// A CMYK baseline JPEG of noise on gradients (the codec's defaults, with
// Adobe's marker), written a row at a time.
Bytes CmykJpeg(int width, int height)
{
    std::uint32_t noise = 5;
    return fixtures::RowJpeg(width, height, JCS_CMYK, [&](int y, std::uint8_t* row) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 31);
            row[4 * x] = static_cast<std::uint8_t>((x * 255 / width + n) & 255);
            row[4 * x + 1] = static_cast<std::uint8_t>((y * 255 / height + n) & 255);
            row[4 * x + 2] = static_cast<std::uint8_t>(((x + y) / 40 * 16 + n) & 255);
            row[4 * x + 3] = static_cast<std::uint8_t>((noise >> 24) & 255);
        }
    });
}

// A greyscale progressive JPEG of 64 x 64 pixels with the given scan script
// (the codec's own, six scans, when empty).
Bytes GreyProgressive(const std::vector<jpeg_scan_info>& scans)
{
    fixtures::JpegRecipe recipe;
    recipe.width = recipe.height = 64;
    recipe.space = JCS_GRAYSCALE;
    recipe.progressive = scans.empty();
    recipe.scans = scans;
    recipe.pixel = [](int x, int y) { return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * y)}; };
    return fixtures::Jpeg(recipe);
}

// A scan script of one scan: the DC coefficients at full precision.
jpeg_scan_info DcScan() { return jpeg_scan_info{1, {0, 0, 0, 0}, 0, 0, 0, 0}; }

// DC and each AC coefficient alone at half precision, then refinements:
// 100 scans, the most a file may carry.
std::vector<jpeg_scan_info> HundredScans()
{
    auto scan = [](int ss, int se, int ah, int al) { return jpeg_scan_info{1, {0, 0, 0, 0}, ss, se, ah, al}; };
    std::vector<jpeg_scan_info> scans = {scan(0, 0, 0, 1)};
    for (int k = 1; k < 64; ++k)
        scans.push_back(scan(k, k, 0, 1));
    scans.push_back(scan(0, 0, 1, 0));
    for (int k = 1; k <= 35; ++k)
        scans.push_back(scan(k, k, 1, 0));
    return scans;
}

// An arithmetic-coded greyscale JPEG of 64 x 64 pixels.
Bytes GreyArithmetic()
{
    fixtures::JpegRecipe recipe;
    recipe.width = recipe.height = 64;
    recipe.space = JCS_GRAYSCALE;
    recipe.arithmetic = true;
    recipe.pixel = [](int x, int y) { return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * y)}; };
    return fixtures::Jpeg(recipe);
}

// The numerator M of the smallest DCT scale M/8 at which libjpeg's output,
// ceil(side * M / 8) on each axis, still covers the area; 8 when none does.
int CoveringScale(int width, int height, QSize area)
{
    for (int m = 1; m < 8; ++m)
        if ((width * m + 7) / 8 >= area.width() && (height * m + 7) / 8 >= area.height())
            return m;
    return 8;
}

// The reference: the file read into a reused buffer and decoded by
// libjpeg-turbo at the scale that covers the area, into reused pixels; with
// `profiles`, the file's colour profile applied by Little CMS.
class LibjpegScaled {
public:
    QSize Decode(const QString& path, bool profiles = false)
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
        if (profiles)
            jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
        jpeg_read_header(&cinfo, TRUE);
        cmsHTRANSFORM transform = nullptr;
        JOCTET* icc = nullptr;
        unsigned int iccLength = 0;
        if (profiles && jpeg_read_icc_profile(&cinfo, &icc, &iccLength)) {
            cmsHPROFILE embedded = cmsOpenProfileFromMem(icc, iccLength);
            cmsHPROFILE srgb = cmsCreate_sRGBProfile();
            transform = cmsCreateTransform(embedded, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
            cmsCloseProfile(embedded);
            cmsCloseProfile(srgb);
            std::free(icc);
        }
        cinfo.scale_num = static_cast<unsigned>(
            CoveringScale(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), kArea));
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
        if (transform) {
            cmsDoTransform(transform, pixels_.data(), pixels_.data(), cinfo.output_width * cinfo.output_height);
            cmsDeleteTransform(transform);
        }
        size_ = QSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
        scale_ = static_cast<int>(cinfo.scale_num);
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        return size_;
    }

    int scale() const { return scale_; }

    // The mean of each channel of the last pixels decoded, red first.
    std::array<double, 3> MeanColour() const
    {
        std::array<double, 3> sum{};
        const std::size_t n = static_cast<std::size_t>(size_.width()) * static_cast<std::size_t>(size_.height());
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                sum[c] += pixels_[4 * i + 2 - c];
        for (double& v : sum)
            v /= static_cast<double>(n);
        return sum;
    }

private:
    Bytes file_, pixels_;
    QSize size_;
    int scale_ = 0;
};

std::array<double, 3> MeanColour(const QImage& image)
{
    std::array<double, 3> sum{};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            sum[0] += qRed(row[x]);
            sum[1] += qGreen(row[x]);
            sum[2] += qBlue(row[x]);
        }
    }
    for (double& v : sum)
        v /= static_cast<double>(image.width()) * image.height();
    return sum;
}

// The copy of a shown area to an X server without shared memory: 577 x 266
// pixels of 32 bits through XPutImage, waited for; the best of `runs` in ms,
// or a negative figure when the server cannot be reached.
double XCopyAreaMs(const std::string& display, int runs)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return -1;
    const int screen = DefaultScreen(x);
    const Window window = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, static_cast<unsigned>(kArea.width()),
                                              static_cast<unsigned>(kArea.height()), 0, 0, 0);
    XSelectInput(x, window, ExposureMask);
    XMapWindow(x, window);
    XEvent event;
    XWindowEvent(x, window, ExposureMask, &event);
    QImage pixels(kArea, QImage::Format_RGB32);
    pixels.fill(qRgb(40, 120, 200));
    XImage* image = XCreateImage(x, DefaultVisual(x, screen), static_cast<unsigned>(DefaultDepth(x, screen)), ZPixmap,
                                 0, reinterpret_cast<char*>(pixels.bits()), static_cast<unsigned>(kArea.width()),
                                 static_cast<unsigned>(kArea.height()), 32, static_cast<int>(pixels.bytesPerLine()));
    const GC gc = DefaultGC(x, screen);
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        XPutImage(x, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(kArea.width()),
                  static_cast<unsigned>(kArea.height()));
        XSync(x, False);
        best = std::min(best, Ms(start));
    }
    image->data = nullptr;  // the pixels are the QImage's
    XDestroyImage(image);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
    return best;
}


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

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Cost {
    double ms = 0;
    double cpuMs = 0;  // the child's processor time, which a busy machine inflates less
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
        const double cpuStart = CpuMs();
        c.shown = job();
        c.ms = Ms(start);
        c.cpuMs = CpuMs() - cpuStart;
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
        best.cpuMs = i == 0 ? c.cpuMs : std::min(best.cpuMs, c.cpuMs);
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

    const QString photo = path("photo.jpg"), profiledPhoto = path("photo_profiled.jpg"),
                  turnedPhoto = path("photo_turned.jpg"), uprightPhoto = path("photo_upright.jpg");
    const Bytes photoBytes = PhotoJpeg(6000, 4000, 90, false);
    Save(photo, photoBytes);
    // Primaries about those of the wide-gamut spaces photos are kept in.
    const Bytes wideProfile = fixtures::RgbProfile(0.64, 0.33, 0.21, 0.71);
    Save(profiledPhoto, fixtures::WithIccProfile(photoBytes, wideProfile));
    Save(turnedPhoto, fixtures::WithMarkers(photoBytes, 0xE1, {fixtures::ExifOrientationBlock(6)}));
    Save(uprightPhoto, PhotoJpeg(4000, 6000, 90, false));
    Bytes garbageProfile(kit::kMaxColourProfileBytes);
    for (std::size_t i = 0; i < garbageProfile.size(); ++i)
        garbageProfile[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);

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
        {"baseline_65500x65500.jpg", WithClaimedSize(PhotoJpeg(64, 64, 90, false), 65500, 65500)},
        {"progressive_grey_6scans_16384x8192.jpg", WithClaimedSize(GreyProgressive({}), 16384, 8192)},
        {"progressive_grey_100scans_16384x8192.jpg", WithClaimedSize(GreyProgressive(HundredScans()), 16384, 8192)},
        {"progressive_grey_6scans_8192x8192.jpg", WithClaimedSize(GreyProgressive({}), 8192, 8192)},
        {"arithmetic_grey_16384x8192.jpg", WithClaimedSize(GreyArithmetic(), 16384, 8192)},
        // Data ending in a restart marker: filler to the frame's end.
        {"restart_end_1comp_65500x65500.jpg", fixtures::RestartEndedJpeg(65500, 65500, 1)},
        {"restart_end_3comp_65500x65500.jpg", fixtures::RestartEndedJpeg(65500, 65500, 3)},
        {"restart_end_4comp_65500x65500.jpg", fixtures::RestartEndedJpeg(65500, 65500, 4)},
        {"restart_end_interval_3comp_65500x65500.jpg", fixtures::RestartEndedJpeg(65500, 65500, 3, 1)},
        // Scan headers no codec accepts, after a progressive file's first.
        {"scan_header_flood_3comp_4mb.jpg", fixtures::ScanHeaderFlood(3, 4 << 20)},
        {"scan_header_flood_10comp_4mb.jpg", fixtures::ScanHeaderFlood(10, 4 << 20)},
        {"scan_header_flood_3comp_64mb.jpg", fixtures::ScanHeaderFlood(3, 64 << 20)},
        // Two-byte runs of 255 pixels.
        {"rle8_runs_1153_64mb.bmp", fixtures::RunFloodBmp(8, 1153, 64 << 20)},
        {"rle4_runs_1153_64mb.bmp", fixtures::RunFloodBmp(4, 1153, 64 << 20)},
        // Arithmetic-coded blocks of 63 large coefficients each.
        {"arithmetic_busy_grey_4096x4096.jpg", fixtures::BusyArithmeticJpeg(4096, 4096, 1)},
        {"arithmetic_busy_colour_2048x2048.jpg", fixtures::BusyArithmeticJpeg(2048, 2048, 3)},
        // The costliest files the JPEG reader's work budget still decodes.
        {"budget_edge_progressive_grey_1scan_8960x8960.jpg", WithClaimedSize(GreyProgressive({DcScan()}), 8960, 8960)},
        {"budget_edge_arithmetic_grey_2048x2048.jpg", WithClaimedSize(GreyArithmetic(), 2048, 2048)},
        {"budget_edge_arithmetic_busy_grey_2048x2048.jpg", fixtures::BusyArithmeticJpeg(2048, 2048, 1)},
        // The largest colour profile a JPEG holds, in 255 chunks: valid, and not.
        {"icc_255_chunks_valid_16mb.jpg",
         fixtures::WithIccProfile(PhotoJpeg(640, 480, 90, false),
                                  fixtures::GrownProfile(wideProfile, kit::kMaxColourProfileBytes))},
        {"icc_255_chunks_garbage_16mb.jpg", fixtures::WithIccProfile(PhotoJpeg(640, 480, 90, false), garbageProfile)},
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
    bool checksHold = true;
    double worstMs = 0, worstCpuMs = 0, worstPeak = 0;
    for (const Hostile& h : hostile) {
        const Cost c = Best([&] { return viewer.Open(path(h.name)); }, 3);
        std::printf("hostile_ms.%s: %.1f\n", h.name, c.ms);
        std::printf("hostile_cpu_ms.%s: %.1f\n", h.name, c.cpuMs);
        std::printf("hostile_peak_mb.%s: %.1f\n", h.name, c.peakMb);
        worstMs = std::max(worstMs, c.ms);
        worstCpuMs = std::max(worstCpuMs, c.cpuMs);
        worstPeak = std::max(worstPeak, c.peakMb);
        const std::string name = h.name;
        const bool bomb = name.rfind("progressive_grey_", 0) == 0 || name.rfind("arithmetic_", 0) == 0;
        const bool mustShow = name.rfind("budget_edge_", 0) == 0 || name.rfind("restart_end_", 0) == 0 ||
                              name.find("_runs_") != std::string::npos;
        if (mustShow && !c.shown) {
            std::fprintf(stderr, "%s did not show\n", h.name);
            checksHold = false;
        }
        if (bomb && c.shown) {
            std::fprintf(stderr, "%s showed: its work is beyond any budget\n", h.name);
            checksHold = false;
        }
        if (name.rfind("icc_", 0) == 0 && !c.shown) {
            std::fprintf(stderr, "%s did not show: a profile never stops a picture\n", h.name);
            checksHold = false;
        }
    }

    // Large real pictures show, within the same budget; each file is made
    // just before it is opened and removed after, so only one is kept at once.
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
    } large[] = {
        {"bitmap_8000x8000.bmp", [](const QString& p) { return SaveBitmap24(p, 8000, 8000); }},
        {"bitmap_10000x8000.bmp", [](const QString& p) { return SaveBitmap24(p, 10000, 8000); }},
        {"panorama_20000x8000.jpg", [](const QString& p) { return Save(p, PhotoJpeg(20000, 8000, 90, false)); }},
        {"photo_16384x16384.jpg", [](const QString& p) { return Save(p, PhotoJpeg(16384, 16384, 90, false)); }},
        {"cmyk_8192x6144.jpg", [](const QString& p) { return Save(p, CmykJpeg(8192, 6144)); }},
        {"bitmap_1bit_32768x65280.bmp", [](const QString& p) { return SaveBitmap24(p, 32768, 65280, 1); }},
        {"bitmap_1bit_1024x2088960.bmp", [](const QString& p) { return SaveBitmap24(p, 1024, 2088960, 1); }},
        {"bitmap_4bit_16384x32640.bmp", [](const QString& p) { return SaveBitmap24(p, 16384, 32640, 4); }},
        {"bitmap_4bit_1024x522240.bmp", [](const QString& p) { return SaveBitmap24(p, 1024, 522240, 4); }},
        {"bitmap_8bit_16384x16320.bmp", [](const QString& p) { return SaveBitmap24(p, 16384, 16320, 8); }},
        {"rle8_runs_1153_256mb.bmp", [](const QString& p) { return Save(p, fixtures::RunFloodBmp(8, 1153, 255 << 20)); }},
        {"rle4_runs_1153_256mb.bmp", [](const QString& p) { return Save(p, fixtures::RunFloodBmp(4, 1153, 255 << 20)); }},
    };
    double largeWorstMs = 0;
    for (const auto& l : large) {
        const QString file = path(l.name);
        if (!l.make(file)) {
            std::fprintf(stderr, "%s could not be written\n", l.name);
            return 1;
        }
        const Cost c = Best([&] { return viewer.Open(file); }, 2);
        std::printf("large_file_mb.%s: %.1f\n", l.name, static_cast<double>(QFileInfo(file).size()) / (1 << 20));
        std::printf("large_ms.%s: %.1f\n", l.name, c.ms);
        std::printf("large_cpu_ms.%s: %.1f\n", l.name, c.cpuMs);
        std::printf("large_peak_mb.%s: %.1f\n", l.name, c.peakMb);
        largeWorstMs = std::max(largeWorstMs, c.ms);
        QFile::remove(file);
        if (!c.shown) {
            std::fprintf(stderr, "%s did not show\n", l.name);
            checksHold = false;
        }
    }

    // Load and first paint against libjpeg-turbo's own scaled decode.
    LibjpegScaled reference;
    double ours = 1e9, theirs = 1e9;
    for (int i = 0; i < 11; ++i) {
        viewer.view.setGraphic(kit::Graphic());
        auto start = Clock::now();
        if (!viewer.Open(photo)) {
            std::fprintf(stderr, "the photo did not show\n");
            return 1;
        }
        ours = std::min(ours, Ms(start));
        start = Clock::now();
        reference.Decode(photo);
        theirs = std::min(theirs, Ms(start));
    }
    // The same picture on both sides: the reference at an eighth, and the
    // viewer's decoded picture of the same mean colour.
    const auto mine = MeanColour(viewer.view.graphic().image()), codec = reference.MeanColour();
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(mine[c] - codec[c]) > 2) {
            std::fprintf(stderr, "the reference's picture differs from the viewer's (channel %zu: %.1f, %.1f)\n", c,
                         codec[c], mine[c]);
            checksHold = false;
        }
    if (reference.scale() != 1) {
        std::fprintf(stderr, "the reference decoded the photo at %d/8, not 1/8\n", reference.scale());
        checksHold = false;
    }

    // The same photo with a profile, and turned, against it as it is.
    double plain = 1e9, profiled = 1e9, turned = 1e9, upright = 1e9;
    std::array<double, 3> plainMean{}, profiledMean{};
    QSize turnedSize, uprightSize;
    for (int i = 0; i < 11; ++i) {
        for (const auto& [file, best] : {std::pair{&photo, &plain}, {&profiledPhoto, &profiled}, {&turnedPhoto, &turned},
                                         {&uprightPhoto, &upright}}) {
            viewer.view.setGraphic(kit::Graphic());
            const auto start = Clock::now();
            if (!viewer.Open(*file)) {
                std::fprintf(stderr, "%s did not show\n", qPrintable(*file));
                return 1;
            }
            *best = std::min(*best, Ms(start));
            if (file == &photo)
                plainMean = MeanColour(viewer.view.graphic().image());
            else if (file == &profiledPhoto)
                profiledMean = MeanColour(viewer.view.graphic().image());
            else if (file == &turnedPhoto)
                turnedSize = viewer.view.graphic().image().size();
            else
                uprightSize = viewer.view.graphic().image().size();
        }
    }
    // The profiled photo against the plain reference with the profile applied.
    double profiledOurs = 1e9, profiledTheirs = 1e9;
    for (int i = 0; i < 11; ++i) {
        viewer.view.setGraphic(kit::Graphic());
        auto start = Clock::now();
        viewer.Open(profiledPhoto);
        profiledOurs = std::min(profiledOurs, Ms(start));
        start = Clock::now();
        reference.Decode(profiledPhoto, true);
        profiledTheirs = std::min(profiledTheirs, Ms(start));
    }
    const auto profiledMine = MeanColour(viewer.view.graphic().image()), profiledCodec = reference.MeanColour();
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(profiledMine[c] - profiledCodec[c]) > 2) {
            std::fprintf(stderr, "the profiled reference's picture differs from the viewer's (channel %zu: %.1f, %.1f)\n",
                         c, profiledCodec[c], profiledMine[c]);
            checksHold = false;
        }
    double moved = 0;
    for (std::size_t c = 0; c < 3; ++c)
        moved = std::max(moved, std::abs(profiledMean[c] - plainMean[c]));
    if (moved < 1) {
        std::fprintf(stderr, "the profiled photo shows in the plain photo's colours\n");
        checksHold = false;
    }
    if (turnedSize != uprightSize) {
        std::fprintf(stderr, "the turned photo shows at %dx%d, not as the upright one at %dx%d\n", turnedSize.width(),
                     turnedSize.height(), uprightSize.width(), uprightSize.height());
        checksHold = false;
    }

    std::printf("first_paint_ms: %.1f\n", ours);
    std::printf("libjpeg_scaled_ms: %.1f\n", theirs);
    std::printf("ratio_first_paint_vs_libjpeg_scaled: %.3f\n", ours / theirs);
    std::printf("profiled_first_paint_ms: %.1f\n", profiled);
    std::printf("ratio_profiled_vs_plain_photo: %.3f\n", profiled / plain);
    std::printf("libjpeg_lcms_ms: %.1f\n", profiledTheirs);
    std::printf("ratio_profiled_first_paint_vs_libjpeg_lcms: %.3f\n", profiledOurs / profiledTheirs);
    std::printf("ratio_turned_vs_upright_photo: %.3f\n", turned / upright);
    {
        const PrivateXServer server;
        const double copy = server.display().empty() ? -1 : XCopyAreaMs(server.display(), 21);
        if (copy >= 0) {
            std::printf("x_copy_area_ms: %.2f\n", copy);
            std::printf("x_copy_vs_first_paint: %.3f\n", copy / ours);
        } else {
            std::fprintf(stderr, "no private X server: the copy to it is not measured\n");
        }
    }
    std::printf("good_photo_ms: %.1f\n", good.ms);
    std::printf("good_photo_peak_mb: %.1f\n", good.peakMb);
    std::printf("hostile_peak_mb: %.1f\n", worstPeak);
    std::printf("hostile_worst_ms_vs_good_photo: %.3f\n", worstMs / good.ms);
    std::printf("hostile_worst_cpu_ms: %.1f\n", worstCpuMs);
    std::printf("large_worst_ms: %.1f\n", largeWorstMs);
    return checksHold ? 0 : 1;
}
