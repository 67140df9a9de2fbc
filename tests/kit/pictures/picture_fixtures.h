#pragma once
// Small picture files built in memory, byte by byte, for the reader tests.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A bitmap's info header (40 bytes unless `core` asks for the 12-byte OS/2
// one), its colour table (0x00RRGGBB each) and its stored rows.
struct Dib {
    int width = 1;
    int height = 1;  // negative: top-down
    int bits = 24;
    std::uint32_t compression = 0;
    bool core = false;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint32_t> masks;  // written after the header (bit fields)
    std::uint32_t colorsUsed = 0;
    std::uint32_t sizeImage = 0;
    Bytes pixels;

    Bytes Header() const
    {
        Bytes b;
        if (core) {
            Put32(b, 12);
            Put16(b, static_cast<unsigned>(width));
            Put16(b, static_cast<unsigned>(height));
            Put16(b, 1);
            Put16(b, static_cast<unsigned>(bits));
        } else {
            Put32(b, 40);
            Put32(b, static_cast<std::uint32_t>(width));
            Put32(b, static_cast<std::uint32_t>(height));
            Put16(b, 1);
            Put16(b, static_cast<unsigned>(bits));
            Put32(b, compression);
            Put32(b, sizeImage);
            Put32(b, 2835);
            Put32(b, 2835);
            Put32(b, colorsUsed);
            Put32(b, 0);
            for (std::uint32_t m : masks)
                Put32(b, m);
        }
        for (std::uint32_t c : palette) {
            b.push_back(static_cast<std::uint8_t>(c));
            b.push_back(static_cast<std::uint8_t>(c >> 8));
            b.push_back(static_cast<std::uint8_t>(c >> 16));
            if (!core)
                b.push_back(0);
        }
        return b;
    }
};

// A bitmap file with a version-5 info header: the Dib's header (which must
// be the 40-byte one, without masks) grown to 124 bytes, with the colour
// space `csType` and `profile` after the pixels ("MBED": the profile's bytes;
// "LINK": a file name). `profileOffset`, when given, is written instead of
// the profile's true offset from the info header.
inline Bytes V5Bmp(const Dib& dib, std::uint32_t csType, const Bytes& profile, std::int64_t profileOffset = -1)
{
    Bytes header = dib.Header();
    Bytes v5(header.begin(), header.begin() + 40);
    v5[0] = 124;
    for (int i = 0; i < 4; ++i)  // the masks, unused without bit fields
        Put32(v5, 0);
    Put32(v5, csType);
    v5.resize(108, 0);  // end points and gamma
    Put32(v5, 4);       // intent: perceptual
    const std::size_t palette = header.size() - 40;
    const auto offset = static_cast<std::uint32_t>(profileOffset >= 0 ? profileOffset
                                                                     : 124 + palette + dib.pixels.size());
    Put32(v5, profile.empty() ? 0 : offset);
    Put32(v5, static_cast<std::uint32_t>(profile.size()));
    Put32(v5, 0);
    v5.insert(v5.end(), header.begin() + 40, header.end());
    Bytes b = {'B', 'M'};
    Put32(b, static_cast<std::uint32_t>(14 + v5.size() + dib.pixels.size() + profile.size()));
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(14 + v5.size()));
    Append(b, v5);
    Append(b, dib.pixels);
    Append(b, profile);
    return b;
}

inline constexpr std::uint32_t kProfileEmbedded = 0x4D424544, kProfileLinked = 0x4C494E4B;

// A whole bitmap file: "BM", sizes, and the pixels right after the colour table.
inline Bytes Bmp(const Dib& dib)
{
    const Bytes header = dib.Header();
    Bytes b = {'B', 'M'};
    Put32(b, static_cast<std::uint32_t>(14 + header.size() + dib.pixels.size()));
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(14 + header.size()));
    Append(b, header);
    Append(b, dib.pixels);
    return b;
}

// Rows padded to 4 bytes, given as lists of bytes.
inline Bytes Rows(const std::vector<Bytes>& rows)
{
    Bytes b;
    for (const Bytes& r : rows) {
        Append(b, r);
        for (std::size_t i = r.size(); i % 4 != 0; ++i)
            b.push_back(0);
    }
    return b;
}

struct IconImage {
    int width;   // as the directory says (256 is written as 0)
    int height;
    int bits;
    Bytes data;  // a DIB (header with doubled height, pixels, mask) or a PNG file
};

inline Bytes Ico(const std::vector<IconImage>& images, unsigned type = 1)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, type);
    Put16(b, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const IconImage& im : images) {
        b.push_back(static_cast<std::uint8_t>(im.width));
        b.push_back(static_cast<std::uint8_t>(im.height));
        b.push_back(0);
        b.push_back(0);
        Put16(b, 1);
        Put16(b, static_cast<unsigned>(im.bits));
        Put32(b, static_cast<std::uint32_t>(im.data.size()));
        Put32(b, offset);
        offset += static_cast<std::uint32_t>(im.data.size());
    }
    for (const IconImage& im : images)
        Append(b, im.data);
    return b;
}

// An icon image of one colour (0x00RRGGBB) as a 32-bit DIB with an opaque
// alpha channel, or with `bits` 4 as a two-colour 4-bit one whose mask makes
// the top-left pixel transparent.
inline IconImage SolidIconImage(int size, int bits, std::uint32_t color)
{
    Dib dib;
    dib.width = size;
    dib.height = 2 * size;
    dib.bits = bits;
    Bytes xorRows, andRows;
    const int xorStride = ((size * bits + 31) / 32) * 4;
    const int andStride = ((size + 31) / 32) * 4;
    for (int y = 0; y < size; ++y) {
        Bytes row(static_cast<std::size_t>(xorStride), 0);
        for (int x = 0; x < size; ++x) {
            if (bits == 32) {
                row[4 * x] = color & 0xFF;
                row[4 * x + 1] = (color >> 8) & 0xFF;
                row[4 * x + 2] = (color >> 16) & 0xFF;
                row[4 * x + 3] = 0xFF;
            } else {
                row[x / 2] |= static_cast<std::uint8_t>((x & 1) ? 1 : 0x10);
            }
        }
        Append(xorRows, row);
        Bytes mask(static_cast<std::size_t>(andStride), 0);
        if (y == size - 1)  // the stored last row is the top row
            mask[0] = 0x80;
        Append(andRows, mask);
    }
    if (bits == 4) {
        dib.palette = {0x000000, color};
        dib.colorsUsed = 2;
    }
    dib.pixels = xorRows;
    Append(dib.pixels, andRows);
    Bytes data = dib.Header();
    Append(data, dib.pixels);
    return {size, size, bits, data};
}

inline Bytes Png(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(png.begin(), png.end());
}

inline IconImage PngIconImage(int size, QRgb color)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return {size, size, 32, Png(image)};
}

// The colour of (x, y) in a picture of four quadrants: red top left, green
// top right, blue bottom left, white bottom right. A view that crops, tiles
// or flips the picture shows the wrong colour somewhere.
inline QRgb Quadrant(int x, int y, int width, int height)
{
    static const QRgb colors[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    return colors[(x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0)];
}

// A 24-bit bitmap of the four quadrants.
inline Dib QuadrantDib(int width, int height)
{
    Dib d;
    d.width = width;
    d.height = height;
    const int stride = ((width * 3 + 3) / 4) * 4;
    d.pixels.assign(static_cast<std::size_t>(stride * height), 0);
    for (int stored = 0; stored < height; ++stored) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = Quadrant(x, height - 1 - stored, width, height);
            std::uint8_t* p = &d.pixels[static_cast<std::size_t>(stored * stride + 3 * x)];
            p[0] = static_cast<std::uint8_t>(qBlue(c));
            p[1] = static_cast<std::uint8_t>(qGreen(c));
            p[2] = static_cast<std::uint8_t>(qRed(c));
        }
    }
    return d;
}

// A JPEG written by libjpeg. `pixel` gives the input components of (x, y):
// 1 for greyscale, 3 for RGB, 4 for CMYK (stored with an Adobe marker).
struct JpegRecipe {
    int width = 16;
    int height = 16;
    J_COLOR_SPACE space = JCS_RGB;
    bool progressive = false;
    std::function<std::vector<std::uint8_t>(int x, int y)> pixel;
    std::vector<jpeg_scan_info> scans;  // a scan script of its own, if any
    bool arithmetic = false;            // arithmetic coding instead of Huffman's
    unsigned restartInterval = 0;       // in MCUs; 0: no restart markers
    std::vector<std::pair<int, Bytes>> markers;  // written before the frame: marker code, payload
    Bytes icc;                                   // a colour profile, written as APP2 chunks
};

inline Bytes Jpeg(const JpegRecipe& recipe)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(recipe.width);
    cinfo.image_height = static_cast<JDIMENSION>(recipe.height);
    cinfo.in_color_space = recipe.space;
    cinfo.input_components = recipe.space == JCS_GRAYSCALE ? 1 : recipe.space == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (recipe.progressive)
        jpeg_simple_progression(&cinfo);
    if (!recipe.scans.empty()) {
        cinfo.scan_info = recipe.scans.data();
        cinfo.num_scans = static_cast<int>(recipe.scans.size());
    }
    cinfo.arith_code = recipe.arithmetic ? TRUE : FALSE;
    cinfo.restart_interval = recipe.restartInterval;
    jpeg_start_compress(&cinfo, TRUE);
    for (const auto& [marker, payload] : recipe.markers)
        jpeg_write_marker(&cinfo, marker, payload.data(), static_cast<unsigned>(payload.size()));
    if (!recipe.icc.empty())
        jpeg_write_icc_profile(&cinfo, recipe.icc.data(), static_cast<unsigned>(recipe.icc.size()));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(recipe.width * cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < recipe.width; ++x) {
            const auto p = recipe.pixel(x, y);
            std::copy(p.begin(), p.end(), row.begin() + x * cinfo.input_components);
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

// A large baseline JPEG written a row at a time: `row(y, into)` fills row y
// (one byte a pixel in greyscale, red, green and blue in JCS_RGB, four inks
// in JCS_CMYK). Quick
// enough for pictures of a hundred million pixels.
inline Bytes RowJpeg(int width, int height, J_COLOR_SPACE space,
                     const std::function<void(int y, std::uint8_t* into)>& row)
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
    cinfo.in_color_space = space;
    cinfo.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width) * static_cast<std::size_t>(cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        row(static_cast<int>(cinfo.next_scanline), line.data());
        JSAMPROW r = line.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

inline Bytes SolidJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.pixel = [=](int, int) { return std::vector<std::uint8_t>{r, g, b}; };
    return Jpeg(recipe);
}

inline Bytes QuadrantJpeg(int width, int height)
{
    JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.pixel = [=](int x, int y) {
        const QRgb c = Quadrant(x, y, width, height);
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                         static_cast<std::uint8_t>(qBlue(c))};
    };
    return Jpeg(recipe);
}

// An Exif block (the payload of an APP1 marker) whose first directory holds
// `entries` tags, each a short, in the given byte order: the orientation is
// tag 0x0112.
inline Bytes Exif(bool bigEndian, const std::vector<std::pair<unsigned, unsigned>>& entries)
{
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    auto put16 = [&](unsigned v) {
        if (bigEndian) {
            b.push_back(static_cast<std::uint8_t>(v >> 8));
            b.push_back(static_cast<std::uint8_t>(v));
        } else {
            Put16(b, v);
        }
    };
    auto put32 = [&](std::uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            Put32(b, v);
        }
    };
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);  // the first directory, right after this header
    put16(static_cast<unsigned>(entries.size()));
    for (const auto& [tag, value] : entries) {
        put16(tag);
        put16(3);  // a short
        put32(1);
        put16(value);
        put16(0);
    }
    put32(0);  // no next directory
    return b;
}

inline Bytes ExifOrientationBlock(unsigned orientation, bool bigEndian = false)
{
    // A few tags around it, as cameras write them: make, model, orientation, resolution unit.
    return Exif(bigEndian, {{0x010F, 0}, {0x0110, 0}, {0x0112, orientation}, {0x0128, 2}});
}

// The same JPEG with markers put right after its start: `marker` with each
// payload, in order.
inline Bytes WithMarkers(const Bytes& jpeg, int marker, const std::vector<Bytes>& payloads)
{
    Bytes b(jpeg.begin(), jpeg.begin() + 2);
    for (const Bytes& p : payloads) {
        b.push_back(0xFF);
        b.push_back(static_cast<std::uint8_t>(marker));
        b.push_back(static_cast<std::uint8_t>((p.size() + 2) >> 8));
        b.push_back(static_cast<std::uint8_t>(p.size() + 2));
        Append(b, p);
    }
    b.insert(b.end(), jpeg.begin() + 2, jpeg.end());
    return b;
}

// The same JPEG carrying `profile` in APP2 "ICC_PROFILE" chunks of at most
// 65519 bytes, numbered from 1.
inline Bytes WithIccProfile(const Bytes& jpeg, const Bytes& profile)
{
    constexpr std::size_t kChunk = 65519;
    const std::size_t count = (profile.size() + kChunk - 1) / kChunk;
    std::vector<Bytes> chunks;
    for (std::size_t i = 0; i < count; ++i) {
        const char tag[] = "ICC_PROFILE";
        Bytes c(tag, tag + sizeof tag);
        c.push_back(static_cast<std::uint8_t>(i + 1));
        c.push_back(static_cast<std::uint8_t>(count));
        const auto from = profile.begin() + static_cast<std::ptrdiff_t>(i * kChunk);
        c.insert(c.end(), from, from + static_cast<std::ptrdiff_t>(std::min(kChunk, profile.size() - i * kChunk)));
        chunks.push_back(std::move(c));
    }
    return WithMarkers(jpeg, 0xE2, chunks);
}

inline void WriteFile(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// The same JPEG with its frame header claiming another size: the data stay
// those of the small picture, so the file holds far fewer pixels than it says.
inline Bytes WithClaimedSize(Bytes jpeg, int width, int height)
{
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
        // The frame header: baseline, progressive or arithmetic-coded.
        const std::uint8_t m = jpeg[i + 1];
        if (jpeg[i] == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA)) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

inline void Put16Be(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

// A hand-made baseline JPEG of `components` components (sampled 1 x 1)
// whose Huffman tables hold one code each, of one bit: a difference of zero
// and an end of block, so every block takes two bits. Its data are four zero
// bytes, then a restart marker and the end of the image: the codec decodes
// 16 blocks and then nothing but filler, however many the frame claims.
// With `restartInterval` (in blocks) the file asks for restart markers.
// `ending` follows the four bytes of data instead.
inline Bytes RestartEndedJpeg(int width, int height, int components, unsigned restartInterval = 0,
                              const Bytes& ending = {0xFF, 0xD0, 0xFF, 0xD9})
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC0});
    Put16Be(b, static_cast<unsigned>(8 + 3 * components));
    b.push_back(8);
    Put16Be(b, static_cast<unsigned>(height));
    Put16Be(b, static_cast<unsigned>(width));
    b.push_back(static_cast<std::uint8_t>(components));
    for (int i = 0; i < components; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(i + 1), 0x11, 0});
    for (std::uint8_t table : {0x00, 0x10}) {  // DC 0, AC 0: one code of one bit, for symbol 0
        b.insert(b.end(), {0xFF, 0xC4, 0x00, 0x14, table, 1});
        b.insert(b.end(), 15, 0);
        b.push_back(0);
    }
    if (restartInterval) {
        b.insert(b.end(), {0xFF, 0xDD, 0x00, 0x04});
        Put16Be(b, restartInterval);
    }
    b.insert(b.end(), {0xFF, 0xDA});
    Put16Be(b, static_cast<unsigned>(6 + 2 * components));
    b.push_back(static_cast<std::uint8_t>(components));
    for (int i = 0; i < components; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(i + 1), 0x00});
    b.insert(b.end(), {0x00, 0x3F, 0x00, 0, 0, 0, 0});
    Append(b, ending);
    return b;
}

// A progressive JPEG of 512 x 512 pixels in `components` components (1 to
// 10), its first scan's header intact and its data three zero bytes,
// followed by copies of `header` up to about `bytes` bytes: scan headers
// of a length no codec accepts (`FF DA 00 00` claims 255 components).
inline Bytes ScanHeaderFlood(int components, std::size_t bytes, const Bytes& header = {0xFF, 0xDA, 0x00, 0x00})
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC2});
    Put16Be(b, static_cast<unsigned>(8 + 3 * components));
    b.insert(b.end(), {8, 2, 0, 2, 0, static_cast<std::uint8_t>(components)});
    for (int i = 0; i < components; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(i + 1), 0x11, 0});
    b.insert(b.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 1});  // DC 0: one code, for a difference of zero
    b.insert(b.end(), 15, 0);
    b.push_back(0);
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    while (b.size() < bytes)
        Append(b, header);
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// An arithmetic-coded JPEG (greyscale, or YCbCr sampled 4:4:4) whose every
// block holds 63 large AC coefficients, written as coefficients: the
// costliest data per block the arithmetic decoder meets.
inline Bytes BusyArithmeticJpeg(int width, int height, int components)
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
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    cinfo.arith_code = TRUE;
    const auto wide = static_cast<JDIMENSION>((width + 7) / 8), high = static_cast<JDIMENSION>((height + 7) / 8);
    std::vector<jvirt_barray_ptr> arrays(static_cast<std::size_t>(cinfo.num_components));
    for (auto& a : arrays)
        a = cinfo.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, TRUE, wide, high, 1);
    cinfo.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&cinfo));
    std::uint32_t seed = 1;
    for (auto& a : arrays)
        for (JDIMENSION y = 0; y < high; ++y) {
            JBLOCKARRAY row = cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), a, y, 1, TRUE);
            for (JDIMENSION x = 0; x < wide; ++x)
                for (int k = 1; k < DCTSIZE2; ++k) {
                    seed = seed * 1103515245u + 12345u;
                    row[0][x][k] = static_cast<JCOEF>((seed >> 16) % 2 ? 1000 - (seed >> 24) : -1000 + (seed >> 24));
                }
        }
    jpeg_write_coefficients(&cinfo, arrays.data());
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

// A run-length bitmap (RLE8 or RLE4 by `bits`) of `width` pixels whose rows
// are encoded runs of 255 pixels and one of the rest, each two bytes, as
// many rows as make about `bytes` bytes of data: every run two bytes, but
// up to 255 pixels. RLE4 runs alternate two colours.
inline Bytes RunFloodBmp(int bits, int width, std::size_t bytes)
{
    Bytes row;
    for (int left = width; left > 0; left -= 255)
        row.insert(row.end(), {static_cast<std::uint8_t>(std::min(left, 255)), static_cast<std::uint8_t>(bits == 4 ? 0x12 : 1)});
    row.insert(row.end(), {0, 0});
    const std::size_t rows = std::max<std::size_t>(1, bytes / row.size());
    Dib dib;
    dib.width = width;
    dib.height = static_cast<int>(rows);
    dib.bits = bits;
    dib.compression = bits == 4 ? 2 : 1;
    dib.palette = {0x000000, 0xFF8000, 0x0080FF};
    dib.colorsUsed = 3;
    dib.pixels.reserve(rows * row.size() + 2);
    for (std::size_t y = 0; y < rows; ++y)
        Append(dib.pixels, row);
    dib.pixels.insert(dib.pixels.end(), {0, 1});
    return Bmp(dib);
}

}  // namespace fixtures
