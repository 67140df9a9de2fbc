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
#include "kit/pictures/codecs.h"
#include "kit/pictures/photolook.h"
#include "kit/pictures/reducer.h"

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
// Running out of data is noted where the codec will decode nothing but
// filler for the rest of the scan: past the file's end, or at a marker met
// inside a scan's data that it will never read past. Without a restart
// interval that is any marker. With one, the codec reads on at the next
// restart: past a restart marker, and past a marker below SOF0, which it
// takes for damage and skips to the next marker; any other marker stops it.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0 || !cinfo->is_decompressor)
        return;
    const auto* info = reinterpret_cast<j_decompress_ptr>(cinfo);
    const int code = cinfo->err->msg_code;
    const int marker = info->unread_marker;
    constexpr int kSof0 = 0xC0;
    const bool restart = marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7;
    const bool readsOn = info->restart_interval != 0 && (restart || marker < kSof0);
    if (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && marker != 0 && !readsOn))
        reinterpret_cast<ErrorManager*>(cinfo->err)->dataEnded = true;
}

// Where restart markers are out of order, the codec skips ahead to a marker
// it can use. Stopped at one that is no restart marker, it stays there for
// the rest of the scan, each restart after decoding an empty interval: all
// filler, though no warning says so once the data have run out before.
boolean OnResync(j_decompress_ptr cinfo, int desired)
{
    const boolean resynced = Jpeg().resync_to_restart(cinfo, desired);
    const int marker = cinfo->unread_marker;
    if (marker != 0 && !(marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7))
        reinterpret_cast<ErrorManager*>(cinfo->err)->dataEnded = true;
    return resynced;
}

// What a block costs to decode, in the units of kMaxJpegWorkBlocks (about
// 0.15 us of a loaded machine's time, a photo block's worth of a Huffman-
// coded scan). Measured through this reader: a Huffman-coded scan's block
// costs from 5 ns (an end-of-band run) to 0.15 us (a photo's), an
// arithmetic-coded one up to 13 us (63 large coefficients; 3 us fed the
// zeros of a file cut short), a block of the coefficient buffer of a file
// of several scans, made, zeroed and read back, 0.6 us.
constexpr std::uint64_t kArithmeticScanBlock = 96, kBufferedBlock = 4;

std::uint64_t Blocks(const jpeg_component_info& c)
{
    return static_cast<std::uint64_t>(c.width_in_blocks) * c.height_in_blocks;
}

// The blocks of one row of the frame's blocks (an iMCU row) of a component.
std::uint64_t RowBlocks(const jpeg_component_info& c)
{
    return static_cast<std::uint64_t>(c.width_in_blocks) * static_cast<std::uint64_t>(c.v_samp_factor);
}

// The work a decoding does, counted as the codec goes: it calls the monitor
// before each row of blocks it takes in from a scan of a multi-scan file,
// and before each row it hands out. What a file's headers let us predict is
// checked before (see DecodingWork); this holds whatever the file does that
// the prediction missed.
struct Progress {
    jpeg_progress_mgr pub;
    bool multiScan = false, arithmetic = false;
    bool reading = false;  // the rows are handed out: any input passes are over
    long chargedRow = -1;  // the last row of blocks handed out that was counted
    std::uint64_t work = 0;
};

void OnProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    const auto* info = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (info->input_scan_number > kMaxJpegScans) {
        // The codec's own code for a progression it will not follow.
        cinfo->err->msg_code = JERR_BAD_PROGRESSION;
        cinfo->err->error_exit(cinfo);
    }
    auto* p = reinterpret_cast<Progress*>(cinfo->progress);
    if (!p->reading) {
        // A multi-scan file's scans go into the coefficient buffer a row of
        // blocks of the components they cover at a time.
        if (!p->multiScan)
            return;
        std::uint64_t row = 0;
        for (int i = 0; i < info->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
            if (info->cur_comp_info[i])
                row += RowBlocks(*info->cur_comp_info[i]);
        p->work += row * (p->arithmetic ? kArithmeticScanBlock : 1);
    } else {
        // Each row of blocks handed out is read back from the buffer, or, in
        // an arithmetic-coded file of one scan, decoded then. A Huffman-coded
        // one's work follows its data, of which every block takes a bit or two.
        const std::uint64_t weight = p->multiScan ? kBufferedBlock : p->arithmetic ? kArithmeticScanBlock : 0;
        const long rows = std::max(1, info->max_v_samp_factor * info->min_DCT_scaled_size);
        const long row = static_cast<long>(info->output_scanline) / rows;
        if (weight == 0 || row == p->chargedRow)
            return;
        p->chargedRow = row;
        std::uint64_t blocks = 0;
        for (int i = 0; i < info->num_components; ++i)
            blocks += RowBlocks(info->comp_info[i]);
        p->work += blocks * weight;
    }
    if (p->work > kMaxJpegWorkBlocks) {
        cinfo->err->msg_code = JERR_IMAGE_TOO_BIG;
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
        cinfo_.err = Jpeg().std_error(&err_.pub);
        err_.pub.error_exit = OnError;
        err_.pub.emit_message = OnMessage;
        progress_.pub.progress_monitor = OnProgress;
        if (setjmp(err_.jump) == 0) {
            Jpeg().CreateDecompress(&cinfo_, JPEG_LIB_VERSION, sizeof cinfo_);
            created_ = true;
            cinfo_.progress = &progress_.pub;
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
            Jpeg().destroy_decompress(&cinfo_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    int code() const { return err_.pub.msg_code; }
    bool dataEnded() const { return err_.dataEnded; }
    std::uint64_t work() const { return progress_.work; }
    jpeg_decompress_struct& info() { return cinfo_; }

    bool ReadHeader()
    {
        if (!created_)
            return false;
        if (setjmp(err_.jump) != 0)
            return false;
        // An empty buffer is the codec's JERR_INPUT_EMPTY.
        Jpeg().mem_src(&cinfo_, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
        cinfo_.src->resync_to_restart = OnResync;
        PhotoLook::KeepMarkers(cinfo_);
        // The codec itself refuses a side beyond its JPEG_MAX_DIMENSION.
        Jpeg().read_header(&cinfo_, TRUE);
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
        progress_.multiScan = Jpeg().has_multiple_scans(&cinfo_);
        progress_.arithmetic = cinfo_.arith_code;
        Jpeg().start_decompress(&cinfo_);
        progress_.reading = true;
        return true;
    }

    // Reads one row; false after an error or when the data stop coming.
    bool ReadRow(JSAMPROW row)
    {
        if (setjmp(err_.jump) != 0)
            return false;
        if (Jpeg().read_scanlines(&cinfo_, &row, 1) != 1) {
            cinfo_.err->msg_code = JERR_INPUT_EOF;
            return false;
        }
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    jpeg_decompress_struct cinfo_{};
    ErrorManager err_{};
    Progress progress_{};
    bool created_ = false;
};

// Adobe's writers store CMYK inverted; every other writer stores it plainly.
// The colours come out as the codec's BGRX rows.
void CmykToBgrx(const std::uint8_t* src, std::uint8_t* dst, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        int c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        dst[0] = static_cast<std::uint8_t>(y * k / 255);
        dst[1] = static_cast<std::uint8_t>(m * k / 255);
        dst[2] = static_cast<std::uint8_t>(c * k / 255);
        dst[3] = 255;
    }
}

std::uint16_t Be16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

// What decoding a file whose header has been read costs, in the units of
// kMaxJpegWorkBlocks: each scan the file holds over the blocks of the
// components it covers, an arithmetic-coded one weighing more, and for a
// file of several scans the frame's coefficient buffer, whose every block is
// made, touched and read back whatever the scans hold. A progressive or
// arithmetic-coded scan can cover a whole frame's blocks in a few bytes, so
// this, unlike the file's length, is what such a file's decoding time
// follows. Scans past the end of the data are never read by the codec and
// are not counted; a scan cut off is counted whole. Counting stops where the
// codec would stop: at a scan header it refuses (of another length than
// 6 + 2 Ns, or of more than 4 components) and past kMaxJpegScans scans, so
// this is one pass over the bytes, whatever they hold.
std::uint64_t DecodingWork(std::span<const std::uint8_t> b, jpeg_decompress_struct& info)
{
    std::uint64_t work = 0;
    if (Jpeg().has_multiple_scans(&info))
        for (int i = 0; i < info.num_components; ++i)
            work += kBufferedBlock * Blocks(info.comp_info[i]);
    const std::uint64_t scanBlock = info.arith_code ? kArithmeticScanBlock : 1;
    int scans = 0;
    std::size_t at = 2;  // past the start of image
    while (at + 1 < b.size()) {
        // The next marker: a 0xFF not followed by a stuffed zero, a fill byte
        // or a restart marker, which all sit inside entropy-coded data.
        const auto* ff = static_cast<const std::uint8_t*>(std::memchr(b.data() + at, 0xFF, b.size() - at));
        if (!ff)
            break;
        at = static_cast<std::size_t>(ff - b.data()) + 1;
        if (at >= b.size())
            break;
        const std::uint8_t marker = b[at];
        if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        if (marker == 0xD9 || at + 3 > b.size())  // end of image, or of the file
            break;
        if (marker == 0xDA) {  // start of scan: the components it covers
            if (at + 4 > b.size())
                break;
            const std::size_t count = b[at + 3];
            if (count < 1 || count > MAX_COMPS_IN_SCAN || Be16(b, at + 1) != 6 + 2 * count || ++scans > kMaxJpegScans)
                break;
            for (std::size_t k = 0; k < count && at + 4 + 2 * k < b.size(); ++k) {
                const int id = b[at + 4 + 2 * k];
                for (int i = 0; i < info.num_components; ++i)
                    if (info.comp_info[i].component_id == id)
                        work += scanBlock * Blocks(info.comp_info[i]);
            }
        }
        at += 1 + Be16(b, at + 1);
    }
    return work;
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

QImage JpegReader::Decode(std::span<const std::uint8_t> bytes, QSize area, DecodeCost* cost)
{
    return Decode(bytes, area, *ColourTarget::Srgb(), cost);
}

QImage JpegReader::Decode(std::span<const std::uint8_t> bytes, QSize area, const ColourTarget& colours,
                          DecodeCost* cost)
{
    Decompressor d(bytes);
    if (!d.ReadHeader())
        Fail(d.code());
    jpeg_decompress_struct& info = d.info();
    // Turned and converted once reduced, so both cost what the area costs.
    const PhotoLook look = PhotoLook::Read(info, colours);
    area = look.StoredArea(area);
    // A sequential Huffman-coded file costs at least a bit or two a block, so
    // its work follows its length; any other can ask for far more.
    const bool oneScan = !Jpeg().has_multiple_scans(&info);
    if ((!oneScan || info.arith_code) && DecodingWork(bytes, info) > kMaxJpegWorkBlocks)
        Fail(JERR_IMAGE_TOO_BIG);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const int scale = ScaleFor(QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height)), area);
    if (!d.Start(scale, cmyk ? JCS_CMYK : JCS_EXT_BGRX))
        Fail(d.code());

    // The rows are averaged into the picture as they come, so a picture
    // larger than its area, even after the codec's scaling, never sits in
    // memory whole; one that fits keeps the codec's very pixels.
    const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    Reducer out(width, height, area);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4), cmykRow(cmyk ? row.size() : 0);
    // A single-scan Huffman-coded file decodes as its data come. Once they
    // have run out, the codec decodes no more and every block after is
    // filler (all coefficients zero, also past a restart marker), so every
    // row after is the same: the rows are decoded to the end of the next
    // band of blocks, which is filler throughout, and its last row stands for
    // the rest. A file that claims far more rows than it holds then costs what
    // it holds. The arithmetic decoder goes on decoding the zero bytes it is
    // then fed, which is no filler: such a file is decoded to its end.
    const bool filler = oneScan && !info.arith_code;
    const int band = info.max_v_samp_factor * info.min_DCT_scaled_size;
    int fillerRow = -1;
    for (int y = 0; y < height; ++y) {
        if (!d.ReadRow(cmyk ? cmykRow.data() : row.data()))
            Fail(d.code());
        if (cost) {
            cost->codecRows = y + 1;
            cost->work = d.work();
        }
        if (cmyk)
            CmykToBgrx(cmykRow.data(), row.data(), width, info.saw_Adobe_marker);
        if (cmyk && look.colour())
            look.colour().CmykToBgrx(cmykRow.data(), row.data(), width);
        if (filler && fillerRow < 0 && d.dataEnded())
            fillerRow = (y / band + 3) * band - 1;
        if (y == fillerRow) {
            out.AddBgrRows(y, height - y, 0, row.data(), width, 4);
            break;
        }
        out.AddBgr(y, 0, row.data(), width, 4);
    }
    return look.Shown(out.Finish());
}

std::string JpegReader::TooLargeMessage() const { return "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG); }

Graphic JpegReader::Read(std::vector<std::uint8_t> bytes) const
{
    // An empty file has no header to read: its error comes when it is drawn.
    if (!bytes.empty()) {
        Decompressor d(bytes);
        if (!d.ReadHeader())
            Fail(d.code());
    }
    auto data = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return Graphic::Pending([data, colours = colours_](QSize area) { return Decode(*data, area, *colours); },
                            Graphic::Fit::Stretch);
}

}  // namespace kit
