#include "kit/pictures/jpegreader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "core/errors.h"

namespace kit {
namespace {

// libjpeg reports errors by calling error_exit, which must not return; we
// jump back to the call that started the step. Every step below keeps C++
// objects with destructors out of the stretch between setjmp and the jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool dataEnded = false;  // the codec asked for bytes past the file's end
};

void OnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are damage the codec tolerates: the picture shows as it comes.
// Running out of data is noted: from there on the codec only makes filler.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->dataEnded = true;
}

void OnProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
        // The codec's own code for a progression it will not follow.
        cinfo->err->msg_code = JERR_BAD_PROGRESSION;
        cinfo->err->error_exit(cinfo);
    }
}

[[noreturn]] void Fail(int code)
{
    throw core::Error("JPEG error #" + std::to_string(code));
}

// One decompression of one file's bytes, step by step; each step returns
// false after a codec error, whose code is then in code().
class Decompressor {
public:
    explicit Decompressor(std::span<const std::uint8_t> bytes) : bytes_(bytes)
    {
        cinfo_.err = jpeg_std_error(&err_.pub);
        err_.pub.error_exit = OnError;
        err_.pub.emit_message = OnMessage;
        progress_.progress_monitor = OnProgress;
        if (setjmp(err_.jump) == 0) {
            jpeg_create_decompress(&cinfo_);
            created_ = true;
            cinfo_.progress = &progress_;
            // Bounds the coefficient buffers of progressive and multi-scan
            // files, which follow the size the frame claims rather than the
            // data: beyond it the codec fails, as it has no backing store.
            const std::uint64_t budget = kPictureMemoryBudget - std::min<std::uint64_t>(bytes.size(), kMaxPictureFileBytes);
            cinfo_.mem->max_memory_to_use = static_cast<long>(budget);
        }
    }
    ~Decompressor()
    {
        if (created_)
            jpeg_destroy_decompress(&cinfo_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    int code() const { return err_.pub.msg_code; }
    bool dataEnded() const { return err_.dataEnded; }
    jpeg_decompress_struct& info() { return cinfo_; }

    bool ReadHeader()
    {
        if (!created_)
            return false;
        if (setjmp(err_.jump) != 0)
            return false;
        // An empty buffer is the codec's JERR_INPUT_EMPTY.
        jpeg_mem_src(&cinfo_, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
        jpeg_read_header(&cinfo_, TRUE);
        if (static_cast<std::uint64_t>(cinfo_.image_width) * cinfo_.image_height > kMaxPicturePixels) {
            cinfo_.err->msg_code = JERR_IMAGE_TOO_BIG;
            return false;
        }
        return true;
    }

    bool Start(int scale, J_COLOR_SPACE out)
    {
        if (setjmp(err_.jump) != 0)
            return false;
        cinfo_.scale_num = static_cast<unsigned>(scale);
        cinfo_.scale_denom = 8;
        cinfo_.out_color_space = out;
        cinfo_.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&cinfo_);
        return true;
    }

    // Reads one row; false after an error or when the data stop coming.
    bool ReadRow(JSAMPROW row)
    {
        if (setjmp(err_.jump) != 0)
            return false;
        if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1) {
            cinfo_.err->msg_code = JERR_INPUT_EOF;
            return false;
        }
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    jpeg_decompress_struct cinfo_{};
    ErrorManager err_{};
    jpeg_progress_mgr progress_{};
    bool created_ = false;
};

// Adobe's writers store CMYK inverted; every other writer stores it plainly.
void CmykToRgb(const std::uint8_t* src, QRgb* dst, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, src += 4) {
        int c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        dst[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

}  // namespace

int JpegReader::ScaleFor(QSize picture, QSize area)
{
    if (area.isEmpty())
        return 8;
    for (int m = 1; m < 8; ++m) {
        const long long w = (static_cast<long long>(picture.width()) * m + 7) / 8;
        const long long h = (static_cast<long long>(picture.height()) * m + 7) / 8;
        if (w >= area.width() && h >= area.height())
            return m;
    }
    return 8;
}

QImage JpegReader::Decode(std::span<const std::uint8_t> bytes, QSize area)
{
    Decompressor d(bytes);
    if (!d.ReadHeader())
        Fail(d.code());
    jpeg_decompress_struct& info = d.info();
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const J_COLOR_SPACE out = cmyk ? JCS_CMYK : Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    const int scale = ScaleFor(QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height)), area);
    if (!d.Start(scale, out))
        Fail(d.code());

    const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw std::bad_alloc();
    std::vector<std::uint8_t> cmykRow(cmyk ? static_cast<std::size_t>(width) * 4 : 0);
    // A single-scan file decodes as its data come. Once they have run out,
    // every block after is the codec's filler (all coefficients zero), so
    // every row after is the same: the rows are decoded to the end of the
    // next band of blocks, which is filler throughout, and its last row is
    // copied down. A file that claims far more rows than it holds then costs
    // what it holds.
    const bool oneScan = !jpeg_has_multiple_scans(&info);
    const int band = info.max_v_samp_factor * info.min_DCT_scaled_size;
    int fillerRow = -1;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (!d.ReadRow(cmyk ? cmykRow.data() : reinterpret_cast<JSAMPROW>(row)))
            Fail(d.code());
        if (cmyk)
            CmykToRgb(cmykRow.data(), row, width, info.saw_Adobe_marker);
        if (oneScan && fillerRow < 0 && d.dataEnded())
            fillerRow = (y / band + 3) * band - 1;
        if (y == fillerRow) {
            for (int below = y + 1; below < height; ++below)
                std::memcpy(image.scanLine(below), row, static_cast<std::size_t>(width) * 4);
            break;
        }
    }
    return image;
}

std::string JpegReader::InvalidMessage() const { return "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG); }

Graphic JpegReader::Read(std::vector<std::uint8_t> bytes) const
{
    // An empty file has no header to read: its error comes when it is drawn.
    if (!bytes.empty()) {
        Decompressor d(bytes);
        if (!d.ReadHeader())
            Fail(d.code());
    }
    auto data = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return Graphic::Pending([data](QSize area) { return Decode(*data, area); }, Graphic::Fit::Stretch);
}

}  // namespace kit
